/*
 * Builds a view that stands in for a blur by painting a translucent background under a content
 * view. The tone is picked once, in the constructor, from the effect's style.
 */
#include "platform/uikit/UIVisualEffectView.h"

namespace platform {
namespace {

// A null effect or one that is not a blur fails the cast and gives no colour. Dark leaves the
// switch for the final return, which also covers a value outside the enum.
std::optional<UIColor> veilOf(const std::shared_ptr<UIVisualEffect>& effect) {
    auto blur = std::dynamic_pointer_cast<UIBlurEffect>(effect);
    if (!blur) return std::nullopt;
    switch (blur->style()) {
    case UIBlurEffectStyle::ExtraLight: return UIColor::colorWithWhite(0.97, 0.82);
    case UIBlurEffectStyle::Light: return UIColor::colorWithWhite(1.0, 0.5);
    case UIBlurEffectStyle::Dark: break;
    }
    return UIColor::colorWithWhite(0.11, 0.73);
}

}  // namespace

std::shared_ptr<UIVisualEffectView> UIVisualEffectView::make(std::shared_ptr<UIVisualEffect> effect,
                                                             const CGRect& frame) {
    auto view = std::make_shared<UIVisualEffectView>(std::move(effect), frame);
    view->addSubview(view->contentView_);
    return view;
}

UIVisualEffectView::UIVisualEffectView(std::shared_ptr<UIVisualEffect> effect, const CGRect& frame)
    : UIView(frame), effect_(std::move(effect)), contentView_(std::make_shared<UIView>(CGRect{{0, 0}, frame.size})) {
    setBackgroundColor(veilOf(effect_));
    // The veil's alpha is below 1, for example 0.5 for Light, so what lies behind must still be
    // drawn.
    setOpaque(false);
    contentView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
}

}  // namespace platform
