/*
 * Draws item thumbnails one at a time from a waiting list and announces their progress by
 * notification. An item passes the checks on queueing, waits in the list, moves to the generating_
 * slot and, after a delay, is regenerated by its controller; the completion empties the slot and
 * launches the next. Items whose generation failed are remembered and refused until the errors are
 * reset. The state sits behind mutex_, which the methods release before calling one another,
 * because those they call take it themselves.
 */
#include "items/ItemStatusManager.h"

#include "crypto/CoreSingletons.h"
#include "items/ItemInterationController.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/MutexLock.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/Singleton.h"
#include "store/ITEM.h"

namespace kestrin {

namespace {
platform::Singleton<ItemStatusManager>& shared() {
    static platform::Singleton<ItemStatusManager> manager(&CoreSingletons::group(), nullptr,
                                                          [] { ItemStatusManager::resetSharedInstance(); });
    return manager;
}
}  // namespace

std::shared_ptr<ItemStatusManager> ItemStatusManager::sharedInstance() { return shared().get(); }

// Dropping the shared pointer would not be enough: others may still hold the old queue, and its
// waiting controllers hold services that hold the queue. Emptying it breaks that circle.
void ItemStatusManager::resetSharedInstance() {
    if (auto old = shared().take()) old->forgetItems();
}

std::string ItemStatusManager::descriptionForStatus(uint32_t status) {
    platform::assertMainQueue();
    switch (status) {
        case UnknownAsNotAuthenticated:
            return "UnknownAsNotAuthenticated";
        case MissingKey:
            return "MissingKey";
        case CacheThumbnailNeedToBeGenerated:
            return "CacheThumbnailNeedToBeGenerated";
        case CacheThumbnailGenerating:
            return "CacheThumbnailGenerating";
        case CacheThumbnailErrorInGeneration:
            return "CacheThumbnailErrorInGeneration";
        case OK:
            return "OK";
        default:
            return "";
    }
}

bool ItemStatusManager::isGeneratingThumbnail(const ITEM& item) const {
    platform::assertMainQueue();
    auto generating = thumbnailItemICBeeingGenerated();
    if (!generating) return false;
    // An item without an id never counts as being generated. Ids are compared, not controllers, so
    // any controller of the item gives the same answer.
    const auto id = item.ITEM_ID();
    return id && generating->itemID() == id;
}

bool ItemStatusManager::isInError(const std::string& itemID) const {
    platform::assertMainQueue();
    platform::MutexLock lock(mutex_);
    if (!itemsInError_) return false;
    auto it = itemsInError_->find(itemID);
    // A success is stored as false, so finding an entry does not yet mean an error; its value
    // decides.
    return it != itemsInError_->end() && it->second;
}

std::shared_ptr<ItemInterationController> ItemStatusManager::thumbnailItemICBeeingGenerated() const {
    platform::assertMainQueue();
    platform::MutexLock lock(mutex_);
    return generating_;
}

void ItemStatusManager::setThumbnailItemICBeeingGenerated(std::shared_ptr<ItemInterationController> itemIC) {
    platform::assertMainQueue();
    platform::MutexLock lock(mutex_);
    generating_ = std::move(itemIC);
}

void ItemStatusManager::registerInErrorItem(bool inError, const std::string& itemID) {
    platform::assertMainQueue();
    platform::MutexLock lock(mutex_);
    if (!itemsInError_) itemsInError_.emplace();
    (*itemsInError_)[itemID] = inError;
}

// Forgetting the errors lets failed items pass canItemBeProcessed again; it does not queue them.
void ItemStatusManager::resetItemInError() {
    platform::assertMainQueue();
    platform::MutexLock lock(mutex_);
    itemsInError_.reset();
}

// ---- Thumbnail queue ----

std::vector<std::shared_ptr<ItemInterationController>> ItemStatusManager::serialTaskListItemIC() const {
    platform::assertMainQueue();
    platform::MutexLock lock(mutex_);
    // The caller gets a copy, empty when no list exists yet, and can walk it without the lock
    // while the queue changes.
    return serialTaskListItemIC_.value_or(std::vector<std::shared_ptr<ItemInterationController>>{});
}

bool ItemStatusManager::isLocked() const {
    platform::assertMainQueue();
    platform::MutexLock lock(mutex_);
    return locked_;
}

// Looks at the waiting list only. The item in generating_ is not compared, so it can be queued
// again while its thumbnail is being drawn.
bool ItemStatusManager::mustItemBeSkip(const ItemInterationController& itemIC) const {
    // Two controllers of the same record are the same item.
    const auto record = itemIC.dbItem();
    platform::MutexLock lock(mutex_);
    if (!serialTaskListItemIC_ || !record) return false;
    for (const auto& waiting : *serialTaskListItemIC_)
        if (waiting->dbItem() == record) return true;
    return false;
}

bool ItemStatusManager::canItemBeProcessed(ItemInterationController& itemIC) {
    if (const auto id = itemIC.itemID(); id && isInError(*id)) return false;
    if (itemIC.informationIsNotAvailable()) return false;
    if (!itemIC.isEncryptionKeyAvailable()) return false;
    return !mustItemBeSkip(itemIC);
}

void ItemStatusManager::queueItemForThumbnailGeneration(const std::shared_ptr<ItemInterationController>& itemIC) {
    platform::assertMainQueue();
    {
        platform::MutexLock lock(mutex_);
        if (!serialTaskListItemIC_) serialTaskListItemIC_.emplace();
    }
    if (!itemIC || !canItemBeProcessed(*itemIC)) return;
    bool idle = false;
    {
        platform::MutexLock lock(mutex_);
        // New items enter at the front and launches take from the back, so the longest waiting
        // goes first: with another item generating, queueing A and then B gives [B, A], and A is
        // next.
        serialTaskListItemIC_->insert(serialTaskListItemIC_->begin(), itemIC);
        idle = !generating_;
    }
    if (idle) startProcessingThumnailQueue();
}

// Locking holds back the next launch only; an item already in generating_ runs to its end.
// Unlocking starts the queue at once if something waits and nothing is generating.
void ItemStatusManager::lockItemForThumbnailGeneration(bool lockQueue) {
    platform::assertMainQueue();
    {
        platform::MutexLock lock(mutex_);
        locked_ = lockQueue;
    }
    if (!lockQueue) startProcessingThumnailQueue();
}

void ItemStatusManager::removeItemFromQueueForThumbnailGeneration(const ITEM& item) {
    platform::assertMainQueue();
    platform::MutexLock lock(mutex_);
    if (!serialTaskListItemIC_) return;
    std::erase_if(*serialTaskListItemIC_, [&item](const std::shared_ptr<ItemInterationController>& waiting) {
        // Matches by record address, so it finds the item whichever controller queued it. A
        // generation already under way is not stopped.
        return waiting->dbItem().get() == &item;
    });
}

void ItemStatusManager::resetQueueForItemThumbnailGeneration() {
    platform::assertMainQueue();
    forgetItems();
}

// Empties the slot, the errors and the list but leaves locked_ as it was. A delayed start or a
// completion still to come then finds no item in the slot and does nothing.
void ItemStatusManager::forgetItems() {
    // Let go outside the lock: a controller's last release may reach the queue.
    std::shared_ptr<ItemInterationController> generating;
    std::optional<std::vector<std::shared_ptr<ItemInterationController>>> waiting;
    {
        platform::MutexLock lock(mutex_);
        generating = std::move(generating_);
        generating_.reset();
        itemsInError_.reset();
        waiting = std::move(serialTaskListItemIC_);
        // A moved-from optional still counts as holding a value, so it needs the reset to become
        // empty again.
        serialTaskListItemIC_.reset();
    }
}

void ItemStatusManager::startProcessingThumnailQueue() {
    {
        platform::MutexLock lock(mutex_);
        if (locked_ || generating_ || !serialTaskListItemIC_ || serialTaskListItemIC_->empty()) return;
    }
    launchNextThumbnailGeneration();
}

// Handles at most one item per call; generationEnded calls it again, which keeps the queue moving.
// The item is only read from the back here and leaves the list further down.
void ItemStatusManager::launchNextThumbnailGeneration() {
    std::shared_ptr<ItemInterationController> next;
    {
        platform::MutexLock lock(mutex_);
        if (!serialTaskListItemIC_) return;
        if (serialTaskListItemIC_->size() >= kFullRegenerationThreshold) {
            // Too many: the bulk regeneration takes over; nothing leaves the list.
            next = nullptr;
        } else {
            if (serialTaskListItemIC_->empty() || locked_ || generating_) return;
            next = serialTaskListItemIC_->back();
        }
    }
    // Null can only mean the list reached the threshold: the other branch either returned or took
    // a waiting controller, and null ones are refused on queueing.
    if (!next) {
        platform::NSNotificationCenter::defaultCenter().postNotificationName(
            kNeedThumbnailFullRegenerationNotification);
        return;
    }
    if (!next->isEncryptionKeyAvailable()) {
        // Its key went away while it waited: dropped without a word.
        platform::MutexLock lock(mutex_);
        if (serialTaskListItemIC_ && !serialTaskListItemIC_->empty() && serialTaskListItemIC_->back() == next)
            serialTaskListItemIC_->pop_back();
        return;
    }
    // The slot is filled before the cache is cleared and the status posted, so whoever reacts to
    // them already sees this item as generating, and no second launch can start.
    setThumbnailItemICBeeingGenerated(next);
    next->clearCacheInformation();
    updateStatusOfItemID(CacheThumbnailGenerating, next->itemID());
    {
        platform::MutexLock lock(mutex_);
        // The lock was free during the calls above, so the list may have changed. Only this same
        // item is popped; if it has already been removed, the one now at the back keeps its place.
        if (serialTaskListItemIC_ && !serialTaskListItemIC_->empty() && serialTaskListItemIC_->back() == next)
            serialTaskListItemIC_->pop_back();
    }
    // The delayed block holds the queue weakly, so it neither keeps it alive nor runs on one that
    // is gone. weak_from_this needs the manager to be owned by a shared_ptr.
    std::weak_ptr<ItemStatusManager> weakSelf = weak_from_this();
    platform::DispatchQueue::main()->after(kGenerationDelay, [weakSelf] {
        if (auto self = weakSelf.lock()) self->generateThumbnail();
    });
}

void ItemStatusManager::generateThumbnail() {
    // The slot is read again after the delay, as a reset in between may have emptied it.
    auto item = thumbnailItemICBeeingGenerated();
    if (!item) return;
    std::weak_ptr<ItemStatusManager> weakSelf = weak_from_this();
    item->regenerateCacheInformationAsychWithCompletionBlock([weakSelf](bool success, const std::string& itemID) {
        if (auto self = weakSelf.lock()) self->generationEnded(success, itemID);
    });
}

void ItemStatusManager::generationEnded(bool success, const std::string& itemID) {
    auto item = thumbnailItemICBeeingGenerated();
    // Accepts a completion only for the item now in the slot. If a reset let A go and B is
    // generating, A's late result is ignored and B stays in place.
    if (!item || item->itemID().value_or("") != itemID) return;
    // The slot and the error entry are settled before the change is announced, so listeners see
    // the finished state. The local pointer keeps the controller alive once the slot is empty.
    setThumbnailItemICBeeingGenerated(nullptr);
    registerInErrorItem(!success, itemID);
    item->sendItemChangedNotification();
    // A failed item keeps its outdated pictures on show.
    if (success) item->removeDeprecatedImageIfNecessary();
    launchNextThumbnailGeneration();
}

void ItemStatusManager::updateStatusOfItemID(uint32_t status, const std::optional<std::string>& itemID) const {
    platform::assertMainQueue();
    if (!itemID) return;
    platform::Value info;
    info.set("itemID", *itemID);
    platform::NSNotificationCenter::defaultCenter().postNotificationName(kStatusItemChangedNotification,
                                                                         notificationObjectForStatus(status), info);
}

// The status number itself travels as the pointer value, and statusFromNotificationObject turns it
// back: 3 becomes address 3 and then 3 again. The pointer refers to no object and must not be
// dereferenced.
const void* ItemStatusManager::notificationObjectForStatus(uint32_t status) {
    platform::assertMainQueue();
    return reinterpret_cast<const void*>(static_cast<uintptr_t>(status));
}

uint32_t ItemStatusManager::statusFromNotificationObject(const void* object) {
    platform::assertMainQueue();
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(object));
}

}  // namespace kestrin
