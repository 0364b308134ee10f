#pragma once

#include <filesystem>

#include "platform/foundation/Error.h"
#include "sync/icloud-dropbox/ConflictsFolder.h"

namespace platform {
class DropboxOpenFile;
}

namespace kestrin {

// Brings a revision of the app folder into the store, unless it must not
// replace the store's file: a revision over the bound of its kind
// (OversizeArrival), or a property list that does not read as a dictionary
// (RefusedContainerVersion), written damaged or hostile by another device.
// A refused revision never reaches the store, whose file stays as it was: it
// is kept in the conflicts folder and reported once; the same revision is
// refused again quietly, without being read, at later passes and launches.
// Blocks while the revision is read. Safe on any thread.
class DbxRevisionReader {
public:
    explicit DbxRevisionReader(ConflictsFolder conflicts) : conflicts_(std::move(conflicts)) {}

    // Puts the revision that `file` holds into `storeFile` (its folder made,
    // the file replaced atomically once the revision is read whole and
    // checked). Answers NO with the error when the store file was left as it
    // was: the revision could not be read, or it was refused.
    bool readInto(platform::DropboxOpenFile& file, const std::filesystem::path& storeFile,
                  platform::Error* error) const;

private:
    ConflictsFolder conflicts_;
};

}  // namespace kestrin
