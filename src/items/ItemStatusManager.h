#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Mutex.h"
#include "platform/foundation/ThreadAnnotations.h"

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
// drawing failed (the two facts an item's status is computed from), and the
// queue that feeds the drawing one item at a time: items wait first in, first
// out; each is announced as generating (61) and drawn 0.5 s later on the main
// queue; the next follows when it is done. While locked (scrolling, typing)
// nothing new starts; when 3 or more items wait the bulk regeneration is asked
// for instead ("needThumbnailFullRegeneration"). Main thread, like the items
// it names.
class ItemStatusManager : public std::enable_shared_from_this<ItemStatusManager> {
public:
    static constexpr const char* kStatusItemChangedNotification = "StatusItemChanged";
    static constexpr const char* kNeedThumbnailFullRegenerationNotification = "needThumbnailFullRegeneration";
    // From this many waiting items on, single-item generation stops.
    static constexpr size_t kFullRegenerationThreshold = 3;
    // The pause before each item is drawn, in seconds.
    static constexpr double kGenerationDelay = 0.5;

    // The process's queue (the app's vault's); a vault of its own has a queue
    // of its own (ItemServices).
    static std::shared_ptr<ItemStatusManager> sharedInstance();
    // For tests: forgets everything. The queue let go is emptied first: the
    // controllers waiting in it hold the services that hold it.
    static void resetSharedInstance();

    // The name of a status code ("MissingKey" ...); the empty string for another code.
    static std::string descriptionForStatus(uint32_t status);

    // Whether the item being drawn has the same ITEM_ID as `item`.
    bool isGeneratingThumbnail(const ITEM& item) const;
    // The outcome registered for the identifier: YES when its last drawing failed.
    bool isInError(const std::string& itemID) const;

    // The item whose drawing runs now, or none.
    std::shared_ptr<ItemInterationController> thumbnailItemICBeeingGenerated() const;
    void setThumbnailItemICBeeingGenerated(std::shared_ptr<ItemInterationController> itemIC);
    // Registers the outcome of a drawing (YES: failed).
    void registerInErrorItem(bool inError, const std::string& itemID);
    // Drops the whole outcome register.
    void resetItemInError();
    // Queues the item unless it failed before, is unavailable, has no key or
    // already waits; starts processing when nothing is being drawn.
    void queueItemForThumbnailGeneration(const std::shared_ptr<ItemInterationController>& itemIC);
    // YES pauses the queue (nothing new starts); NO resumes it.
    void lockItemForThumbnailGeneration(bool lock);
    // Takes every waiting entry of that record out of the waiting list.
    void removeItemFromQueueForThumbnailGeneration(const ITEM& item);
    // Forgets the item being drawn, the error register and the waiting list; posts nothing.
    void resetQueueForItemThumbnailGeneration();
    // The waiting items, the next one to be drawn last.
    std::vector<std::shared_ptr<ItemInterationController>> serialTaskListItemIC() const;
    bool isLocked() const;
    // Posts "StatusItemChanged" with the status as object and {"itemID": identifier}; nothing without identifier.
    void updateStatusOfItemID(uint32_t status, const std::optional<std::string>& itemID) const;

    // The status carried as the object of "StatusItemChanged" and "itemMustBeVisible"
    // (the notification object is an identity, so the number travels in it as an
    // integer value, never as an address), and back.
    static const void* notificationObjectForStatus(uint32_t status);
    static uint32_t statusFromNotificationObject(const void* object);

private:
    void startProcessingThumnailQueue();
    void launchNextThumbnailGeneration();
    bool canItemBeProcessed(ItemInterationController& itemIC);
    // Whether an entry of the same record already waits.
    bool mustItemBeSkip(const ItemInterationController& itemIC) const;
    void generateThumbnail();
    void generationEnded(bool success, const std::string& itemID);
    // Lets go of the waiting and drawn items and the outcomes, from any thread.
    void forgetItems();

    mutable platform::Mutex mutex_;
    std::optional<std::vector<std::shared_ptr<ItemInterationController>>> serialTaskListItemIC_
        KESTRIN_GUARDED_BY(mutex_);
    bool locked_ KESTRIN_GUARDED_BY(mutex_) = false;
    std::shared_ptr<ItemInterationController> generating_ KESTRIN_GUARDED_BY(mutex_);
    std::optional<std::map<std::string, bool>> itemsInError_ KESTRIN_GUARDED_BY(mutex_);
};

}  // namespace kestrin
