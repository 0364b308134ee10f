#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace kestrin {

class ITEM;
class ItemInterationController;

// Whether an item's content can be shown and how its thumbnail stands.
enum ItemStatus : uint32_t {
    UnknownAsNotAuthenticated = 1,  // the data key is missing and the vault is locked
    MissingKey = 2,                 // the data key is missing although the vault is unlocked
    CacheThumbnailNeedToBeGenerated = 60,
    CacheThumbnailGenerating = 61,
    CacheThumbnailErrorInGeneration = 62,
    OK = 100,
};

// The shared record of which item's thumbnail is being drawn and which items'
// drawing failed: the two facts an item's status is computed from. The queue
// that feeds the drawing one item at a time builds on this record. Main
// thread, like the items it names.
class ItemStatusManager {
public:
    static constexpr const char* kStatusItemChangedNotification = "StatusItemChanged";

    static std::shared_ptr<ItemStatusManager> sharedInstance();
    // For tests: forgets everything.
    static void resetSharedInstance();

    // The name of a status code ("MissingKey" ...); the empty string for another code.
    static std::string descriptionForStatus(uint32_t status);

    // Whether the item being drawn has the same ITEM_ID as `item`.
    static bool isGeneratingThumbnail(const ITEM& item);
    // The outcome registered for the identifier: YES when its last drawing failed.
    static bool isInError(const std::string& itemID);

    // The item whose drawing runs now, or none.
    std::shared_ptr<ItemInterationController> thumbnailItemICBeeingGenerated() const;
    void setThumbnailItemICBeeingGenerated(std::shared_ptr<ItemInterationController> itemIC);
    // Registers the outcome of a drawing (YES: failed).
    void registerInErrorItem(bool inError, const std::string& itemID);
    // Drops the whole outcome register.
    void resetItemInError();
    // Takes the item out of the waiting list (nothing waits before the queue exists).
    void removeItemFromQueueForThumbnailGeneration(const ITEM& item);
    // Posts "StatusItemChanged" with the status as object and {"itemID": identifier}; nothing without identifier.
    void updateStatusOfItemID(uint32_t status, const std::optional<std::string>& itemID) const;

    // The status carried as the object of "StatusItemChanged" and "itemMustBeVisible"
    // (the notification object is an identity, so the number travels in it as an
    // integer value, never as an address), and back.
    static const void* notificationObjectForStatus(uint32_t status);
    static uint32_t statusFromNotificationObject(const void* object);

private:
    mutable std::mutex mutex_;
    std::shared_ptr<ItemInterationController> generating_;
    std::optional<std::map<std::string, bool>> itemsInError_;
};

}  // namespace kestrin
