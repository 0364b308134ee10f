/*
 * Builds HUD content from a turning picture and a text label. The constructor makes and styles the
 * two views; the factories then call commonInit, which sets the picture, starts the turning and
 * adds both as subviews. Layout recomputes both frames from the current bounds.
 */
#include "ZMExtensions/ZMHUDProgressSubtitle.h"

#include <cmath>
#include <numbers>

#include "ZMExtensions/ProgressHUD.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CABasicAnimation.h"

namespace zm {

ZMHUDProgressSubtitle::ZMHUDProgressSubtitle(const platform::CGRect& frame) : UIView(frame) { makeSubviews(); }

std::shared_ptr<ZMHUDProgressSubtitle> ZMHUDProgressSubtitle::create(const std::optional<std::string>& text) {
    platform::assertMainQueue();
    auto view = std::make_shared<ZMHUDProgressSubtitle>();
    view->commonInit(text);
    return view;
}

std::shared_ptr<ZMHUDProgressSubtitle> ZMHUDProgressSubtitle::fromNib(const platform::CGRect& frame) {
    platform::assertMainQueue();
    auto view = std::make_shared<ZMHUDProgressSubtitle>(frame);
    view->commonInit(std::nullopt);
    return view;
}

void ZMHUDProgressSubtitle::makeSubviews() {
    imageView_ = std::make_shared<platform::UIImageView>();
    imageView_->setAlpha(1.0);
    imageView_->setClipsToBounds(true);
    imageView_->setContentMode(platform::UIViewContentMode::Center);
    titleLabel_ = std::make_shared<platform::UILabel>();
    titleLabel_->setTextAlignment(platform::NSTextAlignment::Center);
    titleLabel_->setNumberOfLines(0);
    titleLabel_->setFont(platform::UIFont::boldSystemFontOfSize(17));
    titleLabel_->setAdjustsFontSizeToFitWidth(true);
    titleLabel_->setTextColor(platform::UIColor::blackColor().colorWithAlphaComponent(0.85));
}

void ZMHUDProgressSubtitle::commonInit(const std::optional<std::string>& text) {
    platform::assertMainQueue();
    auto image = platform::UIImage::imageNamed("progress");
    imageView_->setImage(image ? image : ProgressHUD::progressImage());
    // Replaces the Center mode set in makeSubviews, so the picture is scaled to fit its frame with
    // its proportions kept.
    imageView_->setContentMode(platform::UIViewContentMode::ScaleAspectFit);
    addSubview(imageView_);
    auto rotation = platform::CABasicAnimation::animationWithKeyPath(kRotationKey);
    rotation->toValue = static_cast<float>(2 * std::numbers::pi);
    rotation->duration = 1.2;
    // Each turn builds on the end of the last one instead of starting again from zero.
    rotation->cumulative = true;
    // 2^31 turns of 1.2 s last about 80 years, so the turning in effect never ends by itself.
    rotation->repeatCount = std::ldexp(1.0f, 31);
    imageView_->layer()->addAnimation(rotation, kRotationKey);
    imageView_->setAlpha(1.0);
    titleLabel_->setText(text);
    addSubview(titleLabel_);
}

void ZMHUDProgressSubtitle::layoutSubviews() {
    platform::assertMainQueue();
    UIView::layoutSubviews();
    const auto b = bounds();
    // A quarter of the height is the unit for both frames. At 200 points q is 50: the label is 50
    // high, and the picture three quarters, 150, less its 10-point top offset, so 140.
    const float q = static_cast<float>(b.size.height) * 0.25f;
    const double labelHeight = std::ceil(q);
    const double imageHeight = std::ceil(3 * q) - 10;
    imageView_->setFrame({{0, 10}, {b.size.width, imageHeight}});
    titleLabel_->setFrame({{0, imageHeight}, {b.size.width, labelHeight}});
}

}  // namespace zm
