/*
 * Passes a store's item changes on to the thumbnail side: each call gets an interaction controller
 * for the item and acts through it.
 */
#include "items/ItemThumbnailBridge.h"

#include "items/ItemICFactory.h"
#include "items/ItemInterationController.h"
#include "items/ItemStatusManager.h"

namespace kestrin {

ItemThumbnailBridge::ItemThumbnailBridge(std::shared_ptr<const ItemServices> services)
    : services_(std::move(services)) {}

void ItemThumbnailBridge::install() { ItemFileChangeDelegate::setShared(std::make_shared<ItemThumbnailBridge>()); }

ItemICFactory ItemThumbnailBridge::factory() const {
    // Resolved anew on each call and not kept, so a bridge without services follows a change of
    // the app's vault.
    return ItemICFactory(ItemServices::orApp(services_));
}

void ItemThumbnailBridge::deprecateThumbnails(const std::shared_ptr<ContextObject>&,
                                              const std::shared_ptr<ITEM>& item) {
    if (auto itemIC = factory().ItemInterationControllerWithItem(item)) itemIC->deprecateThumbnailInformation();
}

void ItemThumbnailBridge::queueForThumbnailGeneration(const std::shared_ptr<ContextObject>&,
                                                      const std::shared_ptr<ITEM>& item) {
    auto itemIC = factory().ItemInterationControllerWithItem(item);
    // The queue comes from the controller's own services; an item without identifier is not
    // queued.
    if (itemIC && itemIC->itemID()) itemIC->services().statusManager()->queueItemForThumbnailGeneration(itemIC);
}

}  // namespace kestrin
