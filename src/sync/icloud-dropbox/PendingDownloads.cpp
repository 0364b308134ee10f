/*
 * Tracks by path the files still to become local; the set is filled at construction and afterwards
 * only shrinks.
 */
#include "sync/icloud-dropbox/PendingDownloads.h"

#include "sync/icloud-dropbox/NSMetadataItem+iCloud.h"

namespace kestrin {

PendingDownloads::PendingDownloads(const std::vector<const iCloudMetadataItem*>& files) {
    for (const iCloudMetadataItem* item : files)
        if (!isLocal(*item)) paths_.insert(iCloudMetadata::itemUniqueID(*item));
}

// Rebuilds the set from files both waited for and still not local. The result is a subset of the
// old set, so comparing sizes is enough to detect a change: from {a, b, c}, with a pending, b
// local and c absent, it becomes {a} and returns true.
bool PendingDownloads::update(const std::vector<iCloudMetadataItem>& results) {
    std::set<std::string> stillPending;
    for (const auto& item : results) {
        const auto path = iCloudMetadata::itemUniqueID(item);
        if (paths_.count(path) && !isLocal(item)) stillPending.insert(path);
    }
    const bool changed = stillPending.size() != paths_.size();
    paths_ = std::move(stillPending);
    return changed;
}

// Here a file that neither list mentions stays waited for, unlike with complete results.
bool PendingDownloads::update(const std::vector<iCloudMetadataItem>& changed,
                              const std::vector<iCloudMetadataItem>& removed) {
    const size_t before = paths_.size();
    for (const auto& item : changed)
        if (isLocal(item)) paths_.erase(iCloudMetadata::itemUniqueID(item));
    for (const auto& item : removed) paths_.erase(iCloudMetadata::itemUniqueID(item));
    return paths_.size() != before;
}

bool PendingDownloads::isLocal(const iCloudMetadataItem& item) {
    const auto& status = item.downloadingStatus;
    return status != iCloudMetadataItem::kDownloadingStatusNotDownloaded &&
           status != iCloudMetadataItem::kDownloadingStatusDownloaded;
}

}  // namespace kestrin
