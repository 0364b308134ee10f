#pragma once

#include "sync/icloud-dropbox/DbxPathListener.h"

namespace kestrin {

// The listener of one app-folder file: a newer or different copy is
// brought into the store, a deletion removes the local file, a file in
// step does nothing. A listener that is no longer the one recorded for its
// path unregisters itself.
class DbxFilePathListener : public DbxPathListener {
public:
    using DbxPathListener::DbxPathListener;
    void processOnPathChange(const platform::DropboxPath& path) override;
};

}  // namespace kestrin
