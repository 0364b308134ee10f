/*
 * Fills an image view with a blurred picture of the parent. The parent is drawn into a snapshot,
 * the region starting at the stored location is cut out in pixels, and the blur helper turns it
 * into the picture shown. Parent, components and a non-empty size must be in place before the
 * blur, because an existing picture is kept.
 */
#include "ui/common/MMBlurView.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/dispatch/NSTimer.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIScreen.h"
#include "ui/common/DispatchTimer.h"
#include "ui/common/MMBlurComponents.h"
#include "ui/common/UIImage+HUDImageEffects.h"

using platform::CGPoint;
using platform::CGRect;
using platform::UIView;

std::shared_ptr<MMBlurView> MMBlurView::loadWithLocation(CGPoint location, const std::shared_ptr<UIView>& parent,
                                                         const CGRect& frame) {
    auto view = std::make_shared<MMBlurView>(frame);
    // The image view is attached here and not in the constructor, so a view built by the
    // constructor alone does not display its picture.
    view->addSubview(view->backgroundImageView_);
    view->parent_ = parent;
    view->location_ = location;
    return view;
}

std::shared_ptr<MMBlurView> MMBlurView::loadWithLocation(CGPoint location, const std::shared_ptr<UIView>& parent) {
    return loadWithLocation(location, parent, CGRect{});
}

std::shared_ptr<MMBlurView> MMBlurView::load(const std::shared_ptr<UIView>& parent) {
    // The frame and the sampled region are independent: the view sits at y -64 while its picture
    // is taken from y 64. The size is zero, so set a frame before blurring.
    return loadWithLocation({0, 64}, parent, CGRect{{0, -64}, {0, 0}});
}

MMBlurView::MMBlurView(const CGRect& frame)
    : UIView(frame),
      backgroundImageView_(std::make_shared<platform::UIImageView>(CGRect{{0, 0}, frame.size})) {
    setBackgroundColor(platform::UIColor::clearColor());
    setOpaque(false);
    backgroundImageView_->layer()->cornerRadius = 10;
    // The corner radius cuts the picture only when clipping is on.
    backgroundImageView_->setClipsToBounds(true);
}

MMBlurView::~MMBlurView() {
    if (timer_) timer_->invalidate();
}

void MMBlurView::blurWithColor(const std::shared_ptr<MMBlurComponents>& components) {
    // The components are recorded even if blurBackground then finds no parent or gets no snapshot.
    // A later call tries again, still with these first components.
    if (blurType_ == None) {
        blurType_ = Once;
        colorComponents_ = components;
    }
    blurBackground();
}

void MMBlurView::blurWithColorUpdateInterval(const std::shared_ptr<MMBlurComponents>& components, double seconds) {
    blurType_ = Timed;
    colorComponents_ = components;
    if (timer_) timer_->invalidate();
    // The timer holds the view until unload.
    auto self = sharedAs<MMBlurView>();
    timer_ = DispatchTimer(uint64_t(seconds * 1e9), uint64_t(1e9), platform::DispatchQueue::main(),
                           [self, components] { self->blurWithColor(components); });
}

void MMBlurView::blurBackground() {
    platform::assertMainQueue();
    if (backgroundImageView_->image()) return;
    auto parentView = parent_.lock();
    if (!parentView || !colorComponents_) return;
    const auto parentSize = parentView->frame().size;
    // Scale 0 selects the screen's own scale, so the snapshot can hold more pixels than points.
    platform::UIGraphicsBeginImageContextWithOptions(parentSize, false, 0);
    // With no picture yet and a clear background, this view adds nothing of its own to the
    // snapshot even if it already lies in the parent.
    parentView->drawViewHierarchyInRect(CGRect{{0, 0}, parentSize}, false);
    auto snapshot = platform::UIGraphicsGetImageFromCurrentImageContext();
    // Ended before the null check, so the context is popped on the failure path too.
    platform::UIGraphicsEndImageContext();
    if (!snapshot) return;
    // The region under the view, in the snapshot's pixels.
    const double scale = snapshot->scale();
    const auto size = bounds().size;
    // At scale 2, location (0, 64) and size 320 x 100 give a crop at (0, 128) of 640 x 200 pixels.
    // The origin comes from location_, not from the frame.
    const CGRect crop{{location_.x * scale, location_.y * scale}, {size.width * scale, size.height * scale}};
    backgroundImageView_->setImage(HUDImageEffects::applyBlurWithCrop(
        snapshot, crop, size, colorComponents_->radius, colorComponents_->tintColor,
        colorComponents_->saturationDeltaFactor, colorComponents_->maskImage));
}

void MMBlurView::unload() {
    if (timer_) {
        timer_->invalidate();
        timer_.reset();
    }
    removeFromSuperview();
}

void MMBlurView::setFrame(const CGRect& frame) {
    UIView::setFrame(frame);
    // The image view lives in this view's own coordinates, so only the size is passed on: a frame
    // at (10, 20) of 100 x 50 gives (0, 0) and 100 x 50.
    if (backgroundImageView_) backgroundImageView_->setFrame(CGRect{{0, 0}, frame.size});
}
