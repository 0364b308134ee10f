/*
 * Forwards each image request for an item to CardImage, DocumentPreview or ProtectedPreview and
 * returns their picture unchanged; registration makes this renderer the one that ItemImageRenderer
 * shares.
 */
#include "items/images/ItemImageRendererUIKit.h"

#include "items/images/ItemInterationController+CardImage.h"
#include "items/images/ItemInterationController+DocumentPreview.h"
#include "items/images/ItemInterationController+ProtectedPreview.h"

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

// Must run before images are asked of the shared renderer, which is not this one until then.
// Another call puts a new instance in place, and the forwarding methods carry nothing over from
// the old one.
void registerItemImages() { ItemImageRenderer::setShared(std::make_shared<ItemImageRendererUIKit>()); }

}  // namespace kestrin
