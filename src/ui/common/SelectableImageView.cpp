/*
 * Lays a selection overlay over an image view's picture and takes it off again. Activating a style
 * first drops the old overlay, then picks or draws a mark, then builds one image view that is both
 * added as a subview and kept in highlightView_; clearing undoes both steps. Because of that order
 * at most one overlay is held at a time. A finished touch takes the same clearing path before the
 * delegate hears of it.
 */
#include "ui/common/SelectableImageView.h"

#include "ZMExtensions/UIImage+Extensions.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIActivityIndicatorView.h"

namespace kestrin {

using platform::UIImage;
using platform::UIImageView;

namespace {

constexpr platform::UIViewAutoresizing kFlexibleSize =
    platform::UIViewAutoresizingFlexibleWidth | platform::UIViewAutoresizingFlexibleHeight;
constexpr platform::UIViewAutoresizing kFlexibleMargins =
    platform::UIViewAutoresizingFlexibleLeftMargin | platform::UIViewAutoresizingFlexibleRightMargin |
    platform::UIViewAutoresizingFlexibleTopMargin | platform::UIViewAutoresizingFlexibleBottomMargin;

}  // namespace

std::shared_ptr<UIImage> SelectableImageView::selectedItemImage() const {
    auto mark = UIImage::imageNamed(kSelectedImage);
    if (!mark) return nullptr;
    const platform::CGSize size = mark->size();
    auto circle = std::make_shared<platform::UIView>(platform::CGRect{{0, 0}, size});
    // The corners outside the disc stay unpainted, so the container must not claim to be opaque
    // when it is captured.
    circle->setOpaque(false);
    auto disc = std::make_shared<platform::UIView>(platform::CGRect{{0, 0}, size});
    disc->setBackgroundColor(platform::UIColor::whiteColor());
    // Half the height turns a 30 by 30 mark into a full circle of radius 15; a mark that is not
    // square would give a pill or a cut shape instead.
    disc->layer()->cornerRadius = size.height / 2;
    circle->addSubview(disc);
    auto filled = std::make_shared<UIImageView>(zm::coloredImage(mark, mainColor_.value_or(tintColor())));
    filled->setFrame({{0, 0}, size});
    filled->setContentMode(platform::UIViewContentMode::Center);
    circle->addSubview(filled);
    return zm::captureView(circle);
}

// True picks the translucent white ground in activateSelectionWithStyle, false the clear one.
bool SelectableImageView::needTransparentBackgroundWithStyle(int style) const {
    return style >= Unselected && style <= InProgress && !noWhiteBackgroundInSelection_;
}

void SelectableImageView::activateSelectionWithStyle(int style) {
    clearSelection();
    if (style < Unselected || style > InProgress) return;
    std::shared_ptr<UIImage> mark;
    if (style == Unselected) {
        mark = UIImage::imageNamed(kUnselectedImage);
    } else if (style == InProgress) {
        mark = UIImage::imageNamed(kInProgressImage);
    } else {
        // Styles 2 and 3 both end here, so they look the same.
        mark = selectedItemImage();
    }
    highlightView_ = makeSelectionOverlay(bounds(), mark, style == InProgress,
                                          needTransparentBackgroundWithStyle(style) ? platform::UIColor::colorWithWhite(1, 0.4)
                                                                                    : platform::UIColor::clearColor());
    addSubview(highlightView_);
}

std::shared_ptr<UIImageView> SelectableImageView::makeSelectionOverlay(const platform::CGRect& bounds,
                                                                      std::shared_ptr<UIImage> mark, bool spinning,
                                                                      const platform::UIColor& background) {
    auto overlay = std::make_shared<UIImageView>(std::move(mark));
    overlay->setContentMode(platform::UIViewContentMode::Center);
    overlay->setFrame(bounds);
    overlay->setAutoresizingMask(kFlexibleSize);
    if (spinning) {
        auto spinner = std::make_shared<platform::UIActivityIndicatorView>(platform::UIActivityIndicatorViewStyle::White);
        const auto box = overlay->bounds();
        // The centre comes from the overlay's own bounds because the spinner is its subview: a 60
        // by 40 overlay puts it at (30, 20) wherever the overlay lies. The flexible margins keep
        // it there on resizing.
        spinner->setCenter({box.size.width / 2, box.size.height / 2});
        spinner->setAutoresizingMask(kFlexibleMargins);
        spinner->startAnimating();
        overlay->addSubview(spinner);
    }
    overlay->setBackgroundColor(background);
    return overlay;
}

void SelectableImageView::clearSelection() {
    if (!highlightView_) return;
    highlightView_->removeFromSuperview();
    highlightView_.reset();
}

void SelectableImageView::touchesEnded(const platform::UITouchSet&, const platform::UIEvent&) {
    clearSelection();
    // The delegate is called last, so a style it activates from this call is not wiped by the
    // clearing above. If it is already gone, the touch just clears.
    if (auto delegate = delegate_.lock()) delegate->SelectableImageViewWasSelected(*this);
}

}  // namespace kestrin
