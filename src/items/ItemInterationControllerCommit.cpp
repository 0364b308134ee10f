// ItemInterationController: change flags, the commit of the record and the
// notifications and property-change announcements.
#include "items/ItemErrors.h"
#include "items/ItemInterationController.h"
#include "items/ItemStatusManager.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/log/DDLog.h"
#include "store/AuthenticationManagement.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/EncFileManagement.h"
#include "store/ITEM.h"
#include "store/NSDate+file_Representation.h"

namespace kestrin {

// ---- Change flags and commit ----

void ItemInterationController::changeOccuredAndIsVisibleInThumbnail(bool visibleInThumbnail, bool impactCategoryCount) {
    changeOccuredAndIsVisibleInThumbnailImpactCategoryCountFavoriteCriteria(visibleInThumbnail, impactCategoryCount,
                                                                            false);
}

void ItemInterationController::changeOccuredAndIsVisibleInThumbnailImpactCategoryCountFavoriteCriteria(
    bool visibleInThumbnail, bool impactCategoryCount, bool favoriteCriteria) {
    hasBeenUpdated_ = true;
    if (visibleInThumbnail) requiereThumbnailRegeneration_ = true;
    if (impactCategoryCount) requiereCategoryCountRegeneration_ = true;
    if (favoriteCriteria) requiereFavoriteCountChange_ = true;
}

bool ItemInterationController::commitChangesWithChangeNotification(bool notify, platform::Error* error) {
    if (informationIsNotAvailable() || !shouldCommitDataChange()) return false;
    auto moc = item_->managedObjectContext();
    itemIsNotYetInDB_ = isItemInCreationState();
    if (mustBeDeleted_) {
        const auto category = categoryID().value_or("");
        const auto id = itemID().value_or("");
        moc->deleteObject(item_);
        // A refused save keeps the deletion pending in the context (the next
        // save retries it); other items' pending edits are left alone.
        if (!EncFileManagement::sharedInstance()->saveDBInContext(moc)) {
            return platform::fail(error, ItemErrors::saveFailed(platform::Error::withDescription(
                                             platform::NSCocoaErrorDomain, 0, "the deletion was not saved")));
        }
        hasBeenDeleted_ = true;
        if (notify && AuthenticationManagement::isAuthenticated())
            sendRefreshCategoryContentFromCatItemID(category, id);
    } else {
        if (itemIsNotYetInDB_) item_->setSTATUS(kStatusNormal);
        item_->setMODIFIED_DATE(file_Representation::timeStamp());
        if (!context_->commitObject(item_))
            return platform::fail(error, ItemErrors::saveFailed(platform::Error::withDescription(
                                             platform::NSCocoaErrorDomain, 0, "the store did not save the item")));
        // Announced once the record is in its store, never before.
        if (notify) sendNecessaryNotificationFromContext(std::string());
    }
    itemIsNotYetInDB_ = false;
    hasBeenUpdated_ = false;
    requiereThumbnailRegeneration_ = false;
    requiereCategoryCountRegeneration_ = false;
    requiereFavoriteCountChange_ = false;
    return true;
}

// ---- Notifications ----

void ItemInterationController::sendChangeOnItem(const std::string& categoryID, const std::string& itemID) {
    platform::Value info;
    info.set("catList", platform::Value::Array{platform::Value(categoryID)});
    info.set("itemList", platform::Value::Array{platform::Value(itemID)});
    info.set("itemChangeType", kItemChangeUpdate);
    platform::NSNotificationCenter::defaultCenter().postNotificationName(kChangeOnItemNotification, nullptr, info);
}

void ItemInterationController::sendItemChangedNotification() {
    sendChangeOnItem(categoryID().value_or(""), itemID().value_or(""));
    triggerKVosNotifications();
    DDLogInfo("end send refresh content");
}

void ItemInterationController::sendRefreshCategoryContentFromCatItemID(const std::string& categoryID,
                                                                       const std::string& itemID) {
    sendChangeOnItem(categoryID, itemID);
    triggerKVosNotifications();
    DDLogInfo("end send refresh content");
}

void ItemInterationController::sendRefreshFavoriteCat() {
    platform::NSNotificationCenter::defaultCenter().postNotificationName(kCategoryFavoriteNeedToRefreshNotification);
}

void ItemInterationController::sendChangeStatusNotificationFromContext(const std::optional<std::string>& contextWord) {
    platform::Value info;
    info.set("itemID", itemID().value_or(""));
    info.set("context", contextWord.value_or(""));
    platform::NSNotificationCenter::defaultCenter().postNotificationName(
        kStatusItemChangedNotification, ItemStatusManager::notificationObjectForStatus(status()), info);
    triggerKVosNotifications();
}

void ItemInterationController::sendNotificationForItemToBeVisibleAnimated(bool animated) {
    platform::Value info;
    info.set("itemID", itemID().value_or(""));
    // The list scrolls with animation exactly when "animated" is present and
    // YES, so a YES argument asks for a scroll without animation.
    if (!animated) info.set("animated", true);
    platform::NSNotificationCenter::defaultCenter().postNotificationName(
        kItemMustBeVisibleNotification, ItemStatusManager::notificationObjectForStatus(status()), info);
}

void ItemInterationController::sendNecessaryNotificationFromContext(const std::optional<std::string>&) {
    if (!AuthenticationManagement::isAuthenticated()) return;
    if ((hasBeenUpdated_ || requiereCategoryCountRegeneration_) && !mustBeDeleted_) sendItemChangedNotification();
    if (requiereFavoriteCountChange_ && !mustBeDeleted_) sendRefreshFavoriteCat();
}

void ItemInterationController::triggerKVosNotifications() {
    for (const char* key : kDisplayKeys) triggerChangeValueForKey(key);
}

void ItemInterationController::registerNotification() {
    auto& center = platform::NSNotificationCenter::defaultCenter();
    std::weak_ptr<ItemInterationController> weakSelf = weak_from_this();
    observations_.push_back(center.addObserverForName(kStatusItemChangedNotification, nullptr,
                                                      [weakSelf](const platform::NSNotification& n) {
                                                          if (auto self = weakSelf.lock()) self->itemStatusChanged(n);
                                                      }));
    observations_.push_back(center.addObserverForName(kTriggerKVOOnItemNotification, nullptr,
                                                      [weakSelf](const platform::NSNotification& n) {
                                                          if (auto self = weakSelf.lock()) self->triggerKVOOnItem(n);
                                                      }));
}

void ItemInterationController::removeNotification() { observations_.clear(); }

void ItemInterationController::itemStatusChanged(const platform::NSNotification& notification) {
    const auto* id = notification.userInfo["itemID"].string();
    if (!id || itemID() != *id) return;
    triggerChangeValueForKey("iCloudStatusIcon");
    triggerChangeValueForKey("iCloudStatusIconString");
}

void ItemInterationController::triggerKVOOnItem(const platform::NSNotification& notification) {
    const auto* id = notification.userInfo["itemID"].string();
    if (!id || itemID() != *id) return;
    triggerKVosNotifications();
    triggerChangeValueForKey(kOrderKey);
}

}  // namespace kestrin
