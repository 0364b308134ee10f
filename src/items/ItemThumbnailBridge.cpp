#include "items/ItemThumbnailBridge.h"

#include "items/ItemICFactory.h"
#include "items/ItemInterationController.h"
#include "items/ItemStatusManager.h"

namespace kestrin {

void ItemThumbnailBridge::install() { ItemFileChangeDelegate::setShared(std::make_shared<ItemThumbnailBridge>()); }

void ItemThumbnailBridge::deprecateThumbnails(const std::shared_ptr<ContextObject>&,
                                              const std::shared_ptr<ITEM>& item) {
    if (auto itemIC = ItemICFactory::ItemInterationControllerWithItem(item)) itemIC->deprecateThumbnailInformation();
}

void ItemThumbnailBridge::queueForThumbnailGeneration(const std::shared_ptr<ContextObject>&,
                                                      const std::shared_ptr<ITEM>& item) {
    auto itemIC = ItemICFactory::ItemInterationControllerWithItem(item);
    if (itemIC && itemIC->itemID()) ItemStatusManager::sharedInstance()->queueItemForThumbnailGeneration(itemIC);
}

}  // namespace kestrin
