/*
 * Derives one status for an item from the transfer statuses recorded for its files, and announces
 * changes to those records. Transfers write a status under a file's path string through the path
 * service; a status query builds the paths of the item's files and looks them up under the same
 * strings. The two sides meet only if both spell the path alike.
 */
#include "sync/icloud-dropbox/DropboxItemStatusManager.h"

#include "items/ItemInterationController.h"
#include "items/ItemStatusManager.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "store/ContextObject+FileChanges.h"
#include "store/ZMFileType.h"
#include "sync/icloud-dropbox/DbxPathService.h"
#include "sync/icloud-dropbox/iCloudItemStatus.h"

namespace kestrin {

namespace {

void postStatusChanged(const std::filesystem::path& file) {
    const auto folder = file.parent_path().filename().string();
    // The item ID is the folder name without its first two characters: "ab123" gives "123". A
    // shorter name is skipped, since substr(2) would throw on it.
    if (folder.size() < 2) return;
    const auto itemID = folder.substr(2);
    platform::DispatchQueue::main()->async([itemID] {
        platform::NSNotificationCenter::defaultCenter().postNotificationName(
            ItemStatusManager::kStatusItemChangedNotification, nullptr,
            platform::Value(platform::Value::Dictionary{{"itemID", platform::Value(itemID)}}));
    });
}

}  // namespace

uint32_t DropboxItemStatusManager::dropboxStatusForItem(ItemInterationController& item,
                                                        const DbxPathService& pathService, bool accountLinked) {
    // The order is the priority: an item with one file uploading and another waiting for download
    // is reported as needing download.
    for (int status : {iCloudItemStatusNeedToBeDownloaded, iCloudItemStatusDownloading, iCloudItemStatusToBeUploaded,
                       iCloudItemStatusUploading})
        if (isItemInStatus(status, item, pathService, accountLinked)) return static_cast<uint32_t>(status);
    return iCloudItemStatusOK;
}

bool DropboxItemStatusManager::isItemInStatus(int status, ItemInterationController& item,
                                              const DbxPathService& pathService, bool accountLinked) {
    if (!accountLinked) return false;
    std::vector<int> types{FileTypeItemInfo};
    if (item.hasCustomCardBackground()) types.push_back(FileTypeItemIcon);
    if (item.hasFileDocument()) types.push_back(FileTypeFileDocument);
    if (item.hasFileDocument2()) types.push_back(FileTypeFileDocument2);
    for (int type : types) {
        auto url = item.urlForFileType(type);
        if (!url) continue;
        // A file without a record counts as 0, so asking for status 0 would match it.
        if (pathService.getStatusValueForKey(url->string()).value_or(0) == status) return true;
    }
    return false;
}

void DropboxItemStatusManager::markTransfer(DbxPathService& pathService, const std::filesystem::path& file, int status) {
    if (!FileChanges::isURLanItemDocument(file)) return;
    // Stored before the notification goes out, so that a listener who asks again sees the new
    // status.
    pathService.setStatusValue(status, file.string());
    postStatusChanged(file);
}

void DropboxItemStatusManager::clearTransfer(DbxPathService& pathService, const std::filesystem::path& file) {
    // A file with no recorded status ends here, so clearing twice posts only one notification.
    if (!FileChanges::isURLanItemDocument(file) || !pathService.getStatusValueForKey(file.string())) return;
    pathService.removeStatusValueForKey(file.string());
    postStatusChanged(file);
}

}  // namespace kestrin
