/*
 * Makes a view whose picture spins without end. create() first shares the view, then build() adds
 * the image view and attaches the rotation to its layer, so the outer view itself stays still.
 */
#include "ZMExtensions/ProgressHUDProgressView.h"

#include <numbers>

#include "ZMExtensions/ProgressHUD.h"
#include "platform/uikit/CABasicAnimation.h"

namespace zm {

ProgressHUDProgressView::ProgressHUDProgressView() : UIView(platform::CGRect{{0, 0}, {80, 80}}) {}

std::shared_ptr<ProgressHUDProgressView> ProgressHUDProgressView::create(std::shared_ptr<platform::UIImage> image) {
    auto view = std::make_shared<ProgressHUDProgressView>();
    view->build(image ? std::move(image) : ProgressHUD::progressImage());
    return view;
}

void ProgressHUDProgressView::build(std::shared_ptr<platform::UIImage> image) {
    imageView_ = std::make_shared<platform::UIImageView>(std::move(image));
    imageView_->setFrame(bounds());
    imageView_->setContentMode(platform::UIViewContentMode::Center);
    addSubview(imageView_);
    auto spin = platform::CABasicAnimation::animationWithKeyPath("transform.rotation.z");
    // One full turn takes 1.2 seconds; each repeat carries on from the last angle, and a billion
    // repeats outlast any use.
    spin->toValue = 2 * std::numbers::pi;
    spin->duration = 1.2;
    spin->cumulative = true;
    spin->repeatCount = 1e9f;
    imageView_->layer()->addAnimation(spin, "progressAnimation");
}

}  // namespace zm
