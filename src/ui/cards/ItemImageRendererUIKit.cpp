#include "ui/cards/ItemImageRendererUIKit.h"

#include "ui/cards/ItemInterationController+CardImage.h"
#include "ui/cards/ItemInterationController+DocumentPreview.h"
#include "ui/cards/ItemInterationController+ProtectedPreview.h"

namespace kestrin {

std::shared_ptr<platform::UIImage> ItemImageRendererUIKit::generateCardFullSizeiOSProtected(
    ItemInterationController& item, bool protectedCard) {
    return CardImage::generateCardFullSizeiOSProtected(item, protectedCard);
}

std::shared_ptr<platform::UIImage> ItemImageRendererUIKit::generateCardTitleFullSize(ItemInterationController& item) {
    return CardImage::generateCardTitleFullSize(item);
}

std::shared_ptr<platform::UIImage> ItemImageRendererUIKit::generateDocumentPreviewiOS(ItemInterationController& item) {
    return DocumentPreview::generateDocumentPreviewiOS(item);
}

std::shared_ptr<platform::UIImage> ItemImageRendererUIKit::generateProtectedDocumentPreview(
    ItemInterationController& item) {
    return ProtectedPreview::generateProtectedDocumentPreview(item);
}

std::shared_ptr<platform::UIImage> ItemImageRendererUIKit::compositeImageFor2SideCard(ItemInterationController& item) {
    return CardImage::compositeImageFor2SideCard(item);
}

void registerItemImages() { ItemImageRenderer::setShared(std::make_shared<ItemImageRendererUIKit>()); }

}  // namespace kestrin
