#pragma once

#include <set>
#include <string>
#include <vector>

#include "sync/icloud-dropbox/iCloudMetadataItem.h"

namespace kestrin {

// The container files a start waits for: those of its first gathering whose
// latest version was not local yet. A file stops being waited for once a
// pass has seen it local (and so handled it) or once it has left the
// container. A plain value.
class PendingDownloads {
public:
    PendingDownloads() = default;
    // The files of `files` whose latest version is not local.
    explicit PendingDownloads(const std::vector<const iCloudMetadataItem*>& files);

    // Forgets the files that `results` (a pass's complete results) reports
    // local or no longer holds; whether any was forgotten.
    bool update(const std::vector<iCloudMetadataItem>& results);
    // The same from what an update reports instead of the complete results:
    // the files it added or changed, and those that left the container.
    bool update(const std::vector<iCloudMetadataItem>& changed, const std::vector<iCloudMetadataItem>& removed);
    bool empty() const { return paths_.empty(); }
    size_t size() const { return paths_.size(); }

    // Whether the query reports the file's latest version as local; a file
    // reported without a status is local.
    static bool isLocal(const iCloudMetadataItem& item);

private:
    std::set<std::string> paths_;
};

}  // namespace kestrin
