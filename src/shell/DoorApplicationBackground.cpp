/*
 * Shows one picture behind the interface and a masked copy of its upper band in front of it. The
 * install function builds both image views and places them around the container;
 * updateApplicationBackground then compares the category's picture with the one on show and starts
 * a cross-dissolve if they differ. The strip is a snapshot of the background view, so it is made
 * transparent first and drawn again from crossDissolveEnded, with changeBackgroundCount_ telling
 * whether another change is still running.
 */
#include "shell/DoorApplicationBackground.h"

#include "items/CurrentCategoryManager.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/graphics/UIImage.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIView.h"
#include "ui/common/BlurImageManager.h"
#include "ui/common/UIImage+Extras.h"

namespace kestrin {

std::shared_ptr<DoorApplicationBackground> DoorApplicationBackground::install(
    const std::shared_ptr<platform::UIView>& root, const std::shared_ptr<platform::UIView>& container) {
    auto background = std::make_shared<DoorApplicationBackground>();
    background->root_ = root;
    const auto bounds = root->bounds();
    background->background_ = std::make_shared<platform::UIImageView>(bounds);
    background->background_->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth |
                                                 platform::UIViewAutoresizingFlexibleHeight);
    root->insertSubviewAtIndex(background->background_, 0);
    background->gradient_ = std::make_shared<platform::UIImageView>(
        platform::CGRect{{0, kGradientTop}, {bounds.size.width, kGradientHeight}});
    background->gradient_->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth);
    background->gradient_->setUserInteractionEnabled(false);
    root->insertSubviewAboveSubview(background->gradient_, container);
    return background;
}

void DoorApplicationBackground::updateApplicationBackground() {
    platform::assertMainQueue();
    const auto background = CurrentCategoryManager::sharedInstance()->backgroundImageName();
    auto image = BlurImageManager::imageNamed(background, kBlurStyle);
    // The blurred pictures are kept by the blur manager: the same picture is the same object.
    if (image == background_->image()) return;
    gradient_->setAlpha(0);
    ++changeBackgroundCount_;
    // The animation holds the view and the picture strongly but this object weakly, so a dissolve
    // under way does not keep the background alive.
    std::weak_ptr<DoorApplicationBackground> weak = weak_from_this();
    auto view = background_;
    platform::UIView::transitionWithView(
        view, kCrossDissolveDuration, platform::UIViewAnimationOptionTransitionCrossDissolve,
        [view, image] { view->setImage(image); },
        [weak](bool) {
            if (auto self = weak.lock()) self->crossDissolveEnded();
        });
}

// Two quick changes raise the count to 2: the first end finds 2, skips the drawing and leaves 1;
// the second finds 1, draws the strip and leaves 0.
void DoorApplicationBackground::crossDissolveEnded() {
    // Only the last of several quick changes draws the strip again.
    if (changeBackgroundCount_ < 2) {
        addGradientViewOnTop();
        gradient_->setAlpha(1.0);
    }
    --changeBackgroundCount_;
}

void DoorApplicationBackground::addGradientViewOnTop() {
    platform::assertMainQueue();
    auto root = root_.lock();
    if (!root) return;
    auto picture = platform::UIImage::imageNamed(kGradientMaskImageName);
    if (picture) {
        auto mask = std::make_shared<platform::CALayer>();
        mask->contents = picture;
        mask->frame = gradient_->bounds();
        gradient_->layer()->mask = mask;
    } else {
        DDLogWarn("The picture {} is missing: the strip under the bars is not faded", kGradientMaskImageName);
    }
    // The root's width is read at each call, which is why a size change needs a new call.
    const platform::CGRect strip{{0, kGradientTop}, {root->bounds().size.width, kGradientHeight}};
    gradient_->setImage(Extras::captureRectInViewWithScale(strip, background_, 0));
}

}  // namespace kestrin
