/*
 * Shows and hides a single box over the key window and draws the stock pictures for it.
 * setContentView and show both go through placeContent, which sizes the box to the content and
 * centres it. show and hide each advance generation_, and the end of a fade compares its saved
 * number with the current one before it takes the view away. The entry points assert the main
 * queue, so this state needs no lock.
 */
#include "ZMExtensions/ProgressHUD.h"

#include <numbers>

#include "ZMExtensions/ZMExtensionsSingletons.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/Singleton.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIWindow.h"

namespace zm {

namespace {

platform::Singleton<ProgressHUD>& shared() {
    static platform::Singleton<ProgressHUD> hud(&ZMExtensionsSingletons::group(), nullptr,
                                                [] { ProgressHUD::resetSharedHUD(); });
    return hud;
}

// Room around the content view inside the box.
constexpr double kBoxMargin = 12;

// The package's own pictures: dark strokes on a clear 37-point square (the box is light).
enum class Picture { Checkmark, Cross, Progress };

// Draws in an image context that is opened and closed here on every path. The image has to be
// taken before the context ends; if there is no context or no image, a plain image of the same
// size stands in, so callers get the expected dimensions.
std::shared_ptr<platform::UIImage> builtInImage(Picture picture) {
    constexpr double side = 37;
    platform::UIGraphicsBeginImageContextWithOptions({side, side}, false, 0);
    std::shared_ptr<platform::UIImage> image;
    if (auto context = platform::UIGraphicsGetCurrentContext()) {
        context->setStrokeColor(platform::UIColor::colorWithWhite(0.2, 1));
        context->setLineWidth(3);
        context->setLineCap(platform::CGLineCap::Round);
        context->beginPath();
        switch (picture) {
            case Picture::Checkmark:
                context->moveToPoint(7, 19);
                context->addLineToPoint(15, 27);
                context->addLineToPoint(30, 10);
                break;
            case Picture::Cross:
                context->moveToPoint(9, 9);
                context->addLineToPoint(28, 28);
                context->moveToPoint(28, 9);
                context->addLineToPoint(9, 28);
                break;
            case Picture::Progress:
                // Three quarters of a circle: the gap is what makes the turning visible.
                context->addArc(side / 2, side / 2, 15, 0, 1.5 * std::numbers::pi, false);
                break;
        }
        context->strokePath();
        image = platform::UIGraphicsGetImageFromCurrentImageContext();
    }
    platform::UIGraphicsEndImageContext();
    return image ? image : platform::UIImage::imageWithSize({side, side}, 1.0);
}

}  // namespace

std::shared_ptr<ProgressHUD> ProgressHUD::sharedHUD() { return shared().get(); }

void ProgressHUD::resetSharedHUD() {
    platform::assertMainQueue();
    // take() empties the holder, but a superview still holds the HUD as its subview, so it must
    // also be removed to leave the screen.
    if (auto hud = shared().take()) hud->removeFromSuperview();
}

std::shared_ptr<platform::UIImage> ProgressHUD::checkmarkImage() {
    platform::assertMainQueue();
    // Drawn on the first call and kept for the life of the process, so callers share one object.
    static const auto image = builtInImage(Picture::Checkmark);
    return image;
}

std::shared_ptr<platform::UIImage> ProgressHUD::crossImage() {
    platform::assertMainQueue();
    static const auto image = builtInImage(Picture::Cross);
    return image;
}

std::shared_ptr<platform::UIImage> ProgressHUD::progressImage() {
    platform::assertMainQueue();
    static const auto image = builtInImage(Picture::Progress);
    return image;
}

// The box is styled but not added here, because a view can join a tree only once it is shared;
// placeContent adds it on first use.
ProgressHUD::ProgressHUD() : box_(std::make_shared<platform::UIView>()) {
    setBackgroundColor(platform::UIColor::clearColor());
    box_->setBackgroundColor(platform::UIColor::colorWithWhite(1, 0.95));
    box_->layer()->cornerRadius = 9;
    box_->setClipsToBounds(true);
    setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth | platform::UIViewAutoresizingFlexibleHeight);
}

void ProgressHUD::setContentView(std::shared_ptr<platform::UIView> content) {
    platform::assertMainQueue();
    if (content_ == content) return;
    // The old content is removed only while it still sits in this box; if it has since been moved
    // to another view, it is left there.
    if (content_ && content_->superview().get() == box_.get()) content_->removeFromSuperview();
    content_ = std::move(content);
    placeContent();
}

// Lays out from the current bounds, so the HUD's frame must be set before the call. Content of 156
// by 156 gives a box of 180 by 180, which in bounds of 320 by 480 lands at (70, 150).
void ProgressHUD::placeContent() {
    if (!box_->superview()) addSubview(box_);
    // The fallback size for an empty box, and for content whose width or height is not positive;
    // such content is also resized to it.
    platform::CGSize size{100, 100};
    if (content_) {
        const auto frame = content_->frame();
        if (frame.size.width > 0 && frame.size.height > 0) size = frame.size;
        box_->addSubview(content_);
        content_->setFrame({{kBoxMargin, kBoxMargin}, size});
    }
    const platform::CGSize boxSize{size.width + 2 * kBoxMargin, size.height + 2 * kBoxMargin};
    const auto b = bounds();
    box_->setFrame({{(b.size.width - boxSize.width) / 2, (b.size.height - boxSize.height) / 2}, boxSize});
}

void ProgressHUD::show(bool animated) {
    platform::assertMainQueue();
    // Makes the number held by a running fade-out stale, so its completion will not remove the
    // HUD.
    ++generation_;
    visible_ = true;
    // Read before the HUD is added below; afterwards it would be true even for a HUD that has just
    // appeared.
    const bool wasOnScreen = superview() != nullptr;
    auto window = platform::UIApplication::sharedApplication()->keyWindow();
    if (window) {
        setFrame(window->bounds());
        if (superview() != window) window->addSubview(sharedAs<platform::UIView>());
        else window->bringSubviewToFront(sharedAs<platform::UIView>());
    }
    placeContent();
    // A HUD caught while fading out is on screen with alpha below 1: it fades back in from there,
    // and only a newly added one starts at 0.
    if (animated && (!wasOnScreen || alpha() < 1)) {
        if (!wasOnScreen) setAlpha(0);
        auto self = sharedAs<platform::UIView>();
        platform::UIView::animateWithDuration(kFadeDuration, [self] { self->setAlpha(1); });
    } else {
        setAlpha(1);
    }
}

void ProgressHUD::hide(bool animated) {
    platform::assertMainQueue();
    if (!visible_) return;
    visible_ = false;
    // Say show made the number 1 and this hide makes it 2: a show during the fade makes it 3, and
    // the completion, still holding 2, does nothing.
    const auto generation = ++generation_;
    if (!animated) {
        removeFromSuperview();
        return;
    }
    // Weak, so that the waiting completion does not keep a dropped HUD alive.
    std::weak_ptr<ProgressHUD> weak = std::static_pointer_cast<ProgressHUD>(shared_from_this());
    platform::UIView::animateWithDuration(
        kFadeDuration, [this] { setAlpha(0); },
        [weak, generation](bool) {
            auto self = weak.lock();
            // A show since this hide keeps the HUD where it is.
            if (!self || self->generation_ != generation) return;
            // Removed before alpha goes back to 1, so the HUD does not flash at full strength
            // after its fade.
            self->removeFromSuperview();
            self->setAlpha(1);
        });
}

}  // namespace zm
