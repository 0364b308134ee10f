/*
 * Maps how far the control's frame lies above zero to the fade, slide, scale and angle of a
 * picture, and keeps that picture turning while a refresh runs. The image factory builds on the
 * plain one and then stacks the views. Each forwarded scroll event recomputes the look and, once
 * refreshing, hands over to a chain of timed quarter turns. The flag isRefreshControlAnimating
 * links the two paths: while it is set, scroll events neither overwrite the transform nor start a
 * second chain.
 */
#include "ZMExtensions/ZMRefreshControl.h"

#include <algorithm>
#include <numbers>

#include "platform/dispatch/MainQueueCheck.h"
#include "platform/dispatch/NSTimer.h"

namespace zm {

namespace {
constexpr double kQuarterTurn = std::numbers::pi / 2;
}

std::shared_ptr<ZMRefreshControl> ZMRefreshControl::create(const platform::CGRect& frame) {
    platform::assertMainQueue();
    // The height stays as the platform control set it, since just the width is copied from the
    // frame.
    auto control = std::make_shared<ZMRefreshControl>();
    auto b = control->bounds();
    b.size.width = frame.size.width;
    control->setBounds(b);
    return control;
}

std::shared_ptr<ZMRefreshControl> ZMRefreshControl::create(const platform::CGRect& frame,
                                                           std::shared_ptr<platform::UIImage> image) {
    platform::assertMainQueue();
    auto control = create(frame);
    auto picture = std::make_shared<platform::UIImageView>(std::move(image));
    picture->setFrame({{0, 0}, {kPictureSize, kPictureSize}});
    control->animatedView = picture;
    // Must follow the assignment of animatedView, which the setup dereferences, and the width
    // change in the other factory, because the container and overlay copy the current bounds.
    control->setupRefreshControl();
    return control;
}

ZMRefreshControl::~ZMRefreshControl() {
    if (spinStep_) spinStep_->invalidate();
}

void ZMRefreshControl::setupRefreshControl() {
    refreshContainerView = std::make_shared<platform::UIView>(bounds());
    overlayView = std::make_shared<platform::UIView>(bounds());
    animatedView->setBackgroundColor(platform::UIColor::clearColor());
    const auto container = refreshContainerView->frame();
    animatedView->setCenter({platform::CGRectGetMidX(container), platform::CGRectGetMidY(container)});
    refreshContainerView->addSubview(animatedView);
    // Added after the picture so that it lies on top and can veil it.
    refreshContainerView->addSubview(overlayView);
    refreshContainerView->setClipsToBounds(true);
    // A clear tint hides the platform's spinner.
    tintColor = platform::UIColor::clearColor();
    addSubview(refreshContainerView);
}

platform::CGAffineTransform ZMRefreshControl::currentTransform() const {
    platform::assertMainQueue();
    // Both axes scale alike, so swapping the rotation and the scale would give the same transform.
    return platform::CGAffineTransformConcat(platform::CGAffineTransformMakeRotation(currentAngle),
                                             platform::CGAffineTransformMakeScale(currentScale, currentScale));
}

void ZMRefreshControl::scrollViewDidScroll(platform::UIScrollView&) {
    platform::assertMainQueue();
    if (!refreshContainerView || !overlayView || !animatedView) return;
    const auto b = bounds();
    const auto f = frame();
    const double pull = f.origin.y < 0 ? -f.origin.y : 0;
    // Capped at 1 from a pull of 140 on. A pull of 70 gives 0.5: overlay half faded, picture at
    // half size and turned 45 degrees.
    const double ratio = std::min(pull, kFullPull) / kFullPull;
    overlayView->setAlpha(1 - ratio);
    animatedView->setCenter(
        {platform::CGRectGetMidX(refreshContainerView->frame()), std::min(pull * kSlideFactor, kSlideLimit)});
    // Follows the slide: a pull of 30 puts the centre at 15 and the alpha at 0.5. From a pull of
    // 60 the centre stops at 30 and the alpha stays 1.
    animatedView->setAlpha(1 - std::max((kSlideLimit - pull * kSlideFactor) / kSlideLimit, 0.0));
    currentAngle = ratio * kQuarterTurn;
    currentScale = ratio;
    const platform::CGRect strip{{b.origin.x, b.origin.y}, {b.size.width, pull}};
    refreshContainerView->setFrame(strip);
    overlayView->setFrame(strip);
    if (!isRefreshing() && !isRefreshControlAnimating) animatedView->setTransform(currentTransform());
    if (isRefreshing() && !isRefreshControlAnimating) animateRefreshView();
}

void ZMRefreshControl::animateRefreshView() {
    currentScale = 1;
    // The first step takes the angle left by the pull at full size; later steps continue from
    // where the last one ended. This must be read before the flag is set on the next line, or the
    // first step would be taken for a later one.
    const auto start = isRefreshControlAnimating ? animatedView->transform() : currentTransform();
    isRefreshControlAnimating = true;
    auto picture = animatedView;
    platform::UIView::animateWithDuration(kSpinStepDuration, 0, platform::UIViewAnimationOptionCurveLinear,
                                          [picture, start] {
                                              picture->setTransform(platform::CGAffineTransformRotate(start, kQuarterTurn));
                                          });
    // The step ends by the clock, whatever the animation timing: the next one
    // starts only then, so a refresh turns a quarter every 0.3 s and never
    // spins the main queue.
    std::weak_ptr<ZMRefreshControl> weak = std::static_pointer_cast<ZMRefreshControl>(shared_from_this());
    spinStep_ = platform::NSTimer::scheduledTimerWithTimeInterval(kSpinStepDuration, false, [weak](platform::NSTimer&) {
        auto self = weak.lock();
        if (!self) return;
        self->spinStep_.reset();
        if (self->isRefreshing() && self->animatedView) {
            self->animateRefreshView();
        } else {
            // Ends the chain and gives the transform back to scroll events.
            self->isRefreshControlAnimating = false;
        }
    });
}

}  // namespace zm
