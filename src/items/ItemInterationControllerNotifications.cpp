// ItemInterationController: the change notifications and the
// property-change announcements.
#include "items/ItemInterationController.h"
#include "items/ItemStatusManager.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/log/DDLog.h"
#include "store/AuthenticationManagement.h"
#include "store/ContextObject+FileChanges.h"

namespace kestrin {

platform::Value ItemInterationController::notifChangeInfo() {
    platform::assertMainQueue();
    platform::Value info;
    if (auto category = categoryID()) info.set("catList", platform::Value::Array{platform::Value(*category)});
    if (auto id = itemID()) info.set("itemList", platform::Value::Array{platform::Value(*id)});
    return info;
}

// ---- Notifications ----

void ItemInterationController::sendChangeOnItem(const std::string& categoryID, const std::string& itemID) {
    platform::Value info;
    info.set("catList", platform::Value::Array{platform::Value(categoryID)});
    info.set("itemList", platform::Value::Array{platform::Value(itemID)});
    info.set("itemChangeType", kItemChangeUpdate);
    platform::NSNotificationCenter::defaultCenter().postNotificationName(FileChanges::kChangeOnItem, nullptr, info);
}

void ItemInterationController::sendItemChangedNotification() {
    platform::assertMainQueue();
    sendChangeOnItem(categoryID().value_or(""), itemID().value_or(""));
    triggerKVosNotifications();
    DDLogInfo("end send refresh content");
}

void ItemInterationController::sendRefreshCategoryContentFromCatItemID(const std::string& categoryID,
                                                                       const std::string& itemID) {
    platform::assertMainQueue();
    sendChangeOnItem(categoryID, itemID);
    triggerKVosNotifications();
    DDLogInfo("end send refresh content");
}

void ItemInterationController::sendRefreshFavoriteCat() {
    platform::assertMainQueue();
    platform::NSNotificationCenter::defaultCenter().postNotificationName(kCategoryFavoriteNeedToRefreshNotification);
}

void ItemInterationController::sendChangeStatusNotificationFromContext(const std::optional<std::string>& contextWord) {
    platform::assertMainQueue();
    platform::Value info;
    info.set("itemID", itemID().value_or(""));
    info.set("context", contextWord.value_or(""));
    platform::NSNotificationCenter::defaultCenter().postNotificationName(
        ItemStatusManager::kStatusItemChangedNotification, ItemStatusManager::notificationObjectForStatus(status()), info);
    triggerKVosNotifications();
}

void ItemInterationController::sendNotificationForItemToBeVisibleAnimated(bool animated) {
    platform::assertMainQueue();
    platform::Value info;
    info.set("itemID", itemID().value_or(""));
    // The list scrolls with animation exactly when "animated" is present and
    // YES, so a YES argument asks for a scroll without animation.
    if (!animated) info.set("animated", true);
    platform::NSNotificationCenter::defaultCenter().postNotificationName(
        kItemMustBeVisibleNotification, ItemStatusManager::notificationObjectForStatus(status()), info);
}

void ItemInterationController::sendNecessaryNotificationFromContext(const std::optional<std::string>&) {
    platform::assertMainQueue();
    if (!AuthenticationManagement::isAuthenticated()) return;
    if ((hasBeenUpdated() || requiereCategoryCountRegeneration()) && !mustBeDeleted()) sendItemChangedNotification();
    if (requiereFavoriteCountChange() && !mustBeDeleted()) sendRefreshFavoriteCat();
}

void ItemInterationController::triggerKVosNotifications() {
    platform::assertMainQueue();
    for (const char* key : kDisplayKeys) triggerChangeValueForKey(key);
}

void ItemInterationController::registerNotification() {
    platform::assertMainQueue();
    auto& center = platform::NSNotificationCenter::defaultCenter();
    std::weak_ptr<ItemInterationController> weakSelf = weak_from_this();
    observations_.push_back(center.addObserverForName(ItemStatusManager::kStatusItemChangedNotification, nullptr,
                                                      [weakSelf](const platform::NSNotification& n) {
                                                          if (auto self = weakSelf.lock()) self->itemStatusChanged(n);
                                                      }));
    observations_.push_back(center.addObserverForName(FileChanges::kTriggerKVOOnItem, nullptr,
                                                      [weakSelf](const platform::NSNotification& n) {
                                                          if (auto self = weakSelf.lock()) self->triggerKVOOnItem(n);
                                                      }));
}

void ItemInterationController::removeNotification() { observations_.clear(); }

void ItemInterationController::itemStatusChanged(const platform::NSNotification& notification) {
    platform::assertMainQueue();
    const auto* id = notification.userInfo["itemID"].string();
    if (!id || itemID() != *id) return;
    triggerChangeValueForKey("iCloudStatusIcon");
    triggerChangeValueForKey("iCloudStatusIconString");
}

void ItemInterationController::triggerKVOOnItem(const platform::NSNotification& notification) {
    platform::assertMainQueue();
    const auto* id = notification.userInfo["itemID"].string();
    if (!id || itemID() != *id) return;
    triggerKVosNotifications();
    triggerChangeValueForKey(kOrderKey);
}

}  // namespace kestrin
