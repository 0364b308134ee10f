#include "items/ItemStatusManager.h"

#include "items/ItemInterationController.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "store/ITEM.h"

namespace kestrin {

namespace {
std::mutex instanceMutex;
std::shared_ptr<ItemStatusManager> instance;
}  // namespace

std::shared_ptr<ItemStatusManager> ItemStatusManager::sharedInstance() {
    std::lock_guard lock(instanceMutex);
    if (!instance) instance = std::make_shared<ItemStatusManager>();
    return instance;
}

void ItemStatusManager::resetSharedInstance() {
    std::lock_guard lock(instanceMutex);
    instance.reset();
}

std::string ItemStatusManager::descriptionForStatus(uint32_t status) {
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

bool ItemStatusManager::isGeneratingThumbnail(const ITEM& item) {
    auto generating = sharedInstance()->thumbnailItemICBeeingGenerated();
    if (!generating) return false;
    const auto id = item.ITEM_ID();
    return id && generating->itemID() == id;
}

bool ItemStatusManager::isInError(const std::string& itemID) {
    auto manager = sharedInstance();
    std::lock_guard lock(manager->mutex_);
    if (!manager->itemsInError_) return false;
    auto it = manager->itemsInError_->find(itemID);
    return it != manager->itemsInError_->end() && it->second;
}

std::shared_ptr<ItemInterationController> ItemStatusManager::thumbnailItemICBeeingGenerated() const {
    std::lock_guard lock(mutex_);
    return generating_;
}

void ItemStatusManager::setThumbnailItemICBeeingGenerated(std::shared_ptr<ItemInterationController> itemIC) {
    std::lock_guard lock(mutex_);
    generating_ = std::move(itemIC);
}

void ItemStatusManager::registerInErrorItem(bool inError, const std::string& itemID) {
    std::lock_guard lock(mutex_);
    if (!itemsInError_) itemsInError_.emplace();
    (*itemsInError_)[itemID] = inError;
}

void ItemStatusManager::resetItemInError() {
    std::lock_guard lock(mutex_);
    itemsInError_.reset();
}

void ItemStatusManager::removeItemFromQueueForThumbnailGeneration(const ITEM&) {}

void ItemStatusManager::updateStatusOfItemID(uint32_t status, const std::optional<std::string>& itemID) const {
    if (!itemID) return;
    platform::Value info;
    info.set("itemID", *itemID);
    platform::NSNotificationCenter::defaultCenter().postNotificationName(kStatusItemChangedNotification,
                                                                         notificationObjectForStatus(status), info);
}

const void* ItemStatusManager::notificationObjectForStatus(uint32_t status) {
    return reinterpret_cast<const void*>(static_cast<uintptr_t>(status));
}

uint32_t ItemStatusManager::statusFromNotificationObject(const void* object) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(object));
}

}  // namespace kestrin
