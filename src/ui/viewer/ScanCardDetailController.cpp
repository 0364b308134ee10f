/*
 * Shows a scanned card in two stages: a light preview centred in the page, then the picture of the
 * item's current side, passed to displayCard. Turning a two-sided card changes the side in the
 * item first, swaps the picture inside a flip transition, and commits the item when the transition
 * completes. The side lives in the item alone, so the full load and the flip read it through the
 * same imageForScanCard.
 */
#include "ui/viewer/ScanCardDetailController.h"

#include "items/DocumentType.h"
#include "items/ItemInterationController.h"
#include "ui/viewer/ImageScrollView.h"
#include "ui/viewer/QuickLookCardViews.h"
#include "ui/viewer/QuickLookNotifications.h"
#include "platform/graphics/UIImage.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UIImageView.h"
#include "store/EncFileManagement.h"
#include "store/ZMFileType.h"

namespace kestrin {

namespace {

constexpr platform::UIViewAutoresizing kFlexibleMargins =
    platform::UIViewAutoresizingFlexibleLeftMargin | platform::UIViewAutoresizingFlexibleRightMargin |
    platform::UIViewAutoresizingFlexibleTopMargin | platform::UIViewAutoresizingFlexibleBottomMargin;
// The platform's number for a flip from the right (the toolkit names only the left one).
constexpr platform::UIViewAnimationOptions kTransitionFlipFromRight = 2u << 20;

}  // namespace

void ScanCardDetailController::viewDidLoad() {
    DDLogInfo("scan card chargement");
    CustomQuickLookDetailViewController::viewDidLoad();
    view()->setClipsToBounds(true);
}

void ScanCardDetailController::removePreview() {
    if (preview_) preview_->removeFromSuperview();
    preview_.reset();
}

void ScanCardDetailController::loadVeryLightRepresentationOfFile() {
    removePreview();
    if (!itemIC()) return;
    preview_ = QuickLookCardViews::lightCard(*itemIC(),
                                             EncFileManagement::expectedSizeForDocType(FileTypePreviewFileDocument));
    if (!preview_) return;
    preview_->setAutoresizingMask(kFlexibleMargins);
    view()->addSubview(preview_);
    const auto b = view()->bounds().size;
    // The centre is in the page's own coordinates, hence bounds and not frame.
    preview_->setCenter({b.width / 2, b.height / 2});
}

std::shared_ptr<platform::UIImage> ScanCardDetailController::imageForScanCard() {
    if (!itemIC()) return nullptr;
    return itemIC()->getImageForDocumentType(itemIC()->isFrontCardSide() ? FileTypeFileDocument
                                                                         : FileTypeFileDocument2);
}

void ScanCardDetailController::loadFileScreenSize() {
    // The flag is set at the very end, so a call that found no item or no card can be repeated
    // later.
    if (loadDileAlreadyDone_ || !itemIC()) return;
    auto card = QuickLookCardViews::scanCard(imageForScanCard(), itemIC()->isFavorite());
    if (!card) return;
    // The preview goes once the card exists; a missing picture leaves the preview on the page.
    removePreview();
    card->setAutoresizingMask(kFlexibleMargins);
    displayCard(card, true, true, 2);
    loadDileAlreadyDone_ = true;
}

bool ScanCardDetailController::isCardDoubleSide() {
    return itemIC() && itemIC()->docType() == DocumentType::kScanDoubleImage;
}

void ScanCardDetailController::askToFlipSideOnViewForCard(ImageScrollView&,
                                                          const std::shared_ptr<platform::UIImageView>& imageView,
                                                          const std::shared_ptr<platform::UIView>& card) {
    // A second tap during the flip is dropped, otherwise the side would change again under a
    // running transition.
    if (isAnimating_ || !itemIC() || !isCardDoubleSide()) return;
    isAnimating_ = true;
    const bool toFront = !itemIC()->isFrontCardSide();
    // The side must change before imageForScanCard is called below, because that method picks the
    // picture from the item's current side.
    itemIC()->setCardSide(toFront ? "frontSide" : "backSide");
    std::weak_ptr<ScanCardDetailController> weak =
        std::static_pointer_cast<ScanCardDetailController>(shared_from_this());
    auto newSide = imageForScanCard();
    platform::UIView::transitionWithView(
        imageView, kFlipDuration,
        toFront ? platform::UIViewAnimationOptionTransitionFlipFromLeft
                : kTransitionFlipFromRight,
        [card, newSide] {
            // Both pointers are captured by value, so the view and the new picture live until the
            // transition has used them.
            if (auto picture = std::dynamic_pointer_cast<platform::UIImageView>(card)) picture->setImage(newSide);
        },
        [weak](bool) {
            auto me = weak.lock();
            if (!me) return;
            if (me->itemIC()) {
                platform::Error error;
                if (!me->itemIC()->commitChangesWithChangeNotificationFromContext(
                        true, QuickLookNotifications::kCommitContext, &error)) {
                    DDLogError("The side of the card could not be saved: {}", error.localizedDescription());
                }
            }
            // Cleared after a failed commit too, so the card can still be turned.
            me->isAnimating_ = false;
        });
}

}  // namespace kestrin
