/*
 * Connects the item model's drawing interface to the view-based drawing functions. Each drawing
 * method checks that it runs on the main queue and then forwards the item, to the injected card
 * layout for full-size cards and to the CardImage, DocumentPreview or ProtectedPreview functions
 * for the rest. The layout is the sole state, and registerItemImages installs the renderer as the
 * shared one.
 */
#include "ui/cards/ItemImageRendererUIKit.h"

#include <utility>

#include "platform/dispatch/MainQueueCheck.h"
#include "ui/cards/ItemInterationController+CardImage.h"
#include "ui/cards/ItemInterationController+DocumentPreview.h"
#include "ui/cards/ItemInterationController+ProtectedPreview.h"

namespace kestrin {

ItemImageRendererUIKit::ItemImageRendererUIKit(std::shared_ptr<FullSizeCardLayout> fullSizeCards)
    : fullSizeCards_(std::move(fullSizeCards)) {}

std::shared_ptr<platform::UIImage> ItemImageRendererUIKit::generateCardFullSizeiOSProtected(
    ItemInterationController& item, bool protectedCard) {
    platform::assertMainQueue();
    // A missing layout gives the same null as a failed capture, so callers handle both in one way.
    if (!fullSizeCards_) return nullptr;
    return fullSizeCards_->captureFullSizeCard(item, protectedCard);
}

std::shared_ptr<platform::UIImage> ItemImageRendererUIKit::generateCardTitleFullSize(ItemInterationController& item) {
    platform::assertMainQueue();
    return CardImage::generateCardTitleFullSize(item);
}

std::shared_ptr<platform::UIImage> ItemImageRendererUIKit::generateDocumentPreviewiOS(ItemInterationController& item) {
    platform::assertMainQueue();
    return DocumentPreview::generateDocumentPreviewiOS(item);
}

std::shared_ptr<platform::UIImage> ItemImageRendererUIKit::generateProtectedDocumentPreview(
    ItemInterationController& item) {
    platform::assertMainQueue();
    return ProtectedPreview::generateProtectedDocumentPreview(item);
}

std::shared_ptr<platform::UIImage> ItemImageRendererUIKit::compositeImageFor2SideCard(ItemInterationController& item) {
    platform::assertMainQueue();
    return CardImage::compositeImageFor2SideCard(item);
}

void registerItemImages(std::shared_ptr<FullSizeCardLayout> fullSizeCards) {
    // The shared renderer co-owns the layout, which therefore lives at least as long as the
    // renderer does.
    ItemImageRenderer::setShared(std::make_shared<ItemImageRendererUIKit>(std::move(fullSizeCards)));
}

}  // namespace kestrin
