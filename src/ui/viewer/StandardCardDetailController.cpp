/*
 * Shows a card at a size fixed by the device type, first as a light preview, then as a live card
 * that replaces it. Both use sizeForCard and the same centring helper, so the card keeps its place
 * at the swap.
 */
#include "ui/viewer/StandardCardDetailController.h"

#include "items/ItemInterationController.h"
#include "ui/viewer/QuickLookCardViews.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIView.h"

namespace kestrin {

namespace {

constexpr platform::UIViewAutoresizing kCardFlexibleMargins =
    platform::UIViewAutoresizingFlexibleLeftMargin | platform::UIViewAutoresizingFlexibleRightMargin |
    platform::UIViewAutoresizingFlexibleTopMargin | platform::UIViewAutoresizingFlexibleBottomMargin;

void centre(platform::UIView& view, platform::UIView& in) {
    view.setCenter({in.bounds().size.width / 2, in.bounds().size.height / 2});
}

}  // namespace

platform::CGSize StandardCardDetailController::sizeForCard() {
    if (platform::UI_USER_INTERFACE_IDIOM() == platform::UIUserInterfaceIdiom::Pad) return {540, 340};
    return {300, 189};
}

void StandardCardDetailController::removePreview() {
    if (preview_) preview_->removeFromSuperview();
    preview_.reset();
}

void StandardCardDetailController::loadVeryLightRepresentationOfFile() {
    removePreview();
    if (!itemIC()) return;
    preview_ = QuickLookCardViews::lightCard(*itemIC(), sizeForCard());
    if (!preview_) return;
    preview_->setAutoresizingMask(kCardFlexibleMargins);
    // The frame fixes the size at the origin; centring afterwards moves the view without resizing
    // it.
    preview_->setFrame({{0, 0}, sizeForCard()});
    view()->addSubview(preview_);
    centre(*preview_, *view());
}

void StandardCardDetailController::loadFileScreenSize() {
    // The live card doubles as the done mark: when liveCard gives nothing it stays empty, the
    // preview remains and a later call tries again.
    if (liveCard_ || !itemIC()) return;
    auto card = QuickLookCardViews::liveCard(*itemIC(), sizeForCard());
    if (!card) return;
    removePreview();
    liveCard_ = card;
    liveCard_->setUserInteractionEnabled(false);
    liveCard_->setAutoresizingMask(kCardFlexibleMargins);
    view()->addSubview(liveCard_);
    centre(*liveCard_, *view());
}

}  // namespace kestrin
