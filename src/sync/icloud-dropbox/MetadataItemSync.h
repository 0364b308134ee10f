#pragma once

#include <filesystem>
#include <optional>

#include "sync/icloud-dropbox/ConflictsFolder.h"
#include "sync/icloud-dropbox/StoreCopyPass.h"
#include "sync/icloud-dropbox/iCloudFileVersions.h"
#include "sync/icloud-dropbox/iCloudMetadataItem.h"

namespace kestrin {

// The work done on one metadata query result: its download state (asking
// for the download where needed), the resolution of its conflicts (the
// current version wins; each losing version is kept aside in the device's
// conflicts folder first) and the copy of the container file into a store.
// Blocks the calling thread while files are copied.
class MetadataItemSync {
public:
    // Holds the versions service; it must outlive this object.
    MetadataItemSync(iCloudFileVersions& versions, ConflictsFolder conflicts);

    // Whether the latest version of the file is local. A file not
    // downloaded, or whose local copy is not the latest, answers NO, writes
    // its console line and asks for the download (a refusal is ignored).
    bool fileExistAndIsDownloaded(const iCloudMetadataItem& item) const;
    // Resolves the file's unresolved conflicts in favour of the current
    // version: each losing version is first kept in the conflicts folder,
    // then marked resolved, then every other version is removed. When a
    // losing version cannot be kept, nothing is resolved or removed.
    void solveConflictIfNecessary(const iCloudMetadataItem& item) const;
    // Copies the container file into the store whose folder is given; the
    // store file, or nothing when the file has no safe place in the store,
    // is not downloaded yet, or the store's copy stays. A store's "file" or
    // "file2" is replaced only when the container's copy is newer, or the
    // container's "item-info.plist" names another device or file name than
    // the store's; every other file is replaced. A file over the bound of
    // its kind is refused, the store's copy kept (OversizeArrival). A
    // property list that does not read as a dictionary is never copied (see
    // RefusedContainerVersion): nothing, and `refused` says so. The copy is
    // one of `pass`: durable once the pass is finished.
    std::optional<std::filesystem::path> syncFile(const iCloudMetadataItem& item,
                                                  const std::filesystem::path& storeDirectory,
                                                  StoreCopyPass& pass, bool* refused = nullptr) const;

private:
    iCloudFileVersions& versions_;
    ConflictsFolder conflicts_;
};

}  // namespace kestrin
