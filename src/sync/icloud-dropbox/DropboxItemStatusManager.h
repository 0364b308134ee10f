#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

namespace kestrin {

class DbxPathService;
class ItemInterationController;

// An item's synchronisation status in a Dropbox store, from the transfer
// status of its files: the first of the transfer statuses of
// iCloudItemStatus (31 to 34) that one of its files is in, otherwise
// iCloudItemStatusOK. The transfers mark and clear their files here.
class DropboxItemStatusManager {
public:

    // The item's status (100 when no account is linked).
    static uint32_t dropboxStatusForItem(ItemInterationController& item, const DbxPathService& pathService,
                                         bool accountLinked);
    static bool isItemInStatus(int status, ItemInterationController& item, const DbxPathService& pathService,
                               bool accountLinked);

    // A transfer of an item document starts / ends: the status of its path
    // is set / removed and "StatusItemChanged" with {"itemID": ...} is posted
    // on the main queue. Nothing for a file that is not an item document.
    static void markTransfer(DbxPathService& pathService, const std::filesystem::path& file, int status);
    static void clearTransfer(DbxPathService& pathService, const std::filesystem::path& file);
};

}  // namespace kestrin
