/*
 * Draws an item's card into one picture with a controller built for that single call: it is put in
 * read mode, stripped of its marks, masked if asked, then captured. Null comes back when a step
 * fails.
 */
#include "ui/browse/XibCardLayout.h"

#include "items/ItemInterationController.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIView.h"
#include "ui/browse/XibController.h"
#include "ui/cards/ItemViewCapture.h"

namespace kestrin {

std::shared_ptr<platform::UIImage> XibCardLayout::captureFullSizeCard(ItemInterationController& item,
                                                                      bool protectedCard) {
    platform::assertMainQueue();
    // The flag tells about this drawing only: a preview written since an
    // earlier failure must not keep the card from being drawn.
    item.setErrorDocumentPreviewIsMissing(false);
    auto owner = item.weak_from_this().lock();
    if (!owner) return nullptr;
    auto controller = XibController::xibControllerWithItemIC(owner, kFullSizeCardFileType);
    if (!controller) return nullptr;
    controller->setEditMode(false, false);
    auto view = controller->view();
    if (!view) return nullptr;
    view->setUserInteractionEnabled(false);
    view->setHidden(false);
    controller->scrollToTopAllTextViews();
    controller->prepareForCapture(true);
    // Masking overwrites the texts in the views, so it follows the loading done by the factory and
    // comes just before the capture. The controller is local, so nothing has to be restored.
    if (protectedCard) controller->ofuscateData();
    auto captured = ItemViewCapture::captureView(view);
    if (item.errorDocumentPreviewIsMissing()) return nullptr;
    return captured;
}

}  // namespace kestrin
