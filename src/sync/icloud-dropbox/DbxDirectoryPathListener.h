#pragma once

#include "sync/icloud-dropbox/DbxPathListener.h"

namespace kestrin {

// The listener of an app-folder folder and everything below it: entries
// that appeared are brought into the store (each then gets its own
// listener), a deleted folder is removed from the store.
class DbxDirectoryPathListener : public DbxPathListener {
public:
    using DbxPathListener::DbxPathListener;
    void processOnPathChange(const platform::DropboxPath& path) override;
    // The entries of the folder without a local counterpart.
    void processDirectoryWithDropboxFileSystem(const platform::DropboxPath& path);
};

}  // namespace kestrin
