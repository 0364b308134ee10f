/*
 * Stacks a rear and a front view and slides the front sideways. revealed_ is the settled state,
 * from which placeFront() derives the front's offset and the rear's visibility. While a pan runs,
 * the front's frame is moved directly and revealed_ keeps its old value as the starting point;
 * when the pan ends, the front's position decides the new one. The tap, revealToggle() and the end
 * of a pan all go through setRearRevealed().
 */
#include "platform/uikit/SideMenuController.h"

#include <algorithm>

#include "platform/uikit/UIPanGestureRecognizer.h"
#include "platform/uikit/UITapGestureRecognizer.h"
#include "platform/uikit/UIView.h"

namespace platform {

SideMenuController::SideMenuController(std::shared_ptr<UIViewController> rear, std::shared_ptr<UIViewController> front)
    : rear_(std::move(rear)), front_(std::move(front)) {}

void SideMenuController::viewDidLoad() {
    auto root = view();
    // The order matters: the rear is added first so that the front covers it. Either controller
    // may be null; without a front no gestures are set up.
    for (const auto& child : {rear_, front_}) {
        if (!child) continue;
        addChildViewController(child);
        auto childView = child->view();
        childView->setFrame(root->bounds());
        childView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        root->addSubview(childView);
        child->didMoveToParentViewController(std::static_pointer_cast<UIViewController>(shared_from_this()));
    }
    placeFront();
    if (!front_) return;
    auto self = std::dynamic_pointer_cast<SideMenuController>(shared_from_this());
    // The controller owns the recognizers, so a strong capture in their actions would be a
    // reference cycle.
    std::weak_ptr<SideMenuController> weak = self;
    pan_ = std::make_shared<UIPanGestureRecognizer>();
    pan_->setDelegate(self);
    pan_->addTarget(self, [weak](UIGestureRecognizer& recognizer) {
        if (auto menu = weak.lock()) menu->panned(static_cast<UIPanGestureRecognizer&>(recognizer));
    });
    front_->view()->addGestureRecognizer(pan_);
    tap_ = std::make_shared<UITapGestureRecognizer>();
    tap_->setDelegate(self);
    tap_->addTarget(self, [weak](UIGestureRecognizer&) {
        if (auto menu = weak.lock()) menu->setRearRevealed(false, true);
    });
    front_->view()->addGestureRecognizer(tap_);
}

void SideMenuController::viewDidLayoutSubviews() { placeFront(); }

bool SideMenuController::gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) {
    // The tap only closes an open menu; it leaves the front's own taps alone.
    if (&recognizer == tap_.get() && !revealed_) return false;
    // Without a delegate the gesture may begin.
    auto owner = delegate();
    return !owner || owner->sideMenuGestureShouldBegin(*this);
}

void SideMenuController::placeFront() {
    if (!front_ || !isViewLoaded()) return;
    // The rear shows only while the front is moved away.
    if (rear_) rear_->view()->setHidden(!revealed_);
    CGRect frame = view()->bounds();
    // Only the origin changes; the front keeps its full width and slides partly out of view.
    frame.origin.x = revealed_ ? kRearRevealWidth : 0;
    front_->view()->setFrame(frame);
}

void SideMenuController::setRearRevealed(bool revealed, bool animated) {
    // Stored before the check, so a call made before the view loads takes effect through
    // placeFront() in viewDidLoad().
    revealed_ = revealed;
    if (!isViewLoaded()) return;
    if (animated) {
        std::weak_ptr<SideMenuController> weak = std::dynamic_pointer_cast<SideMenuController>(shared_from_this());
        UIView::animateWithDuration(kAnimationDuration, [weak] {
            if (auto menu = weak.lock()) menu->placeFront();
        });
    } else {
        placeFront();
    }
}

void SideMenuController::revealToggle(bool animated) { setRearRevealed(!revealed_, animated); }

void SideMenuController::panned(UIPanGestureRecognizer& pan) {
    auto owner = delegate();
    switch (pan.state()) {
        case UIGestureRecognizerState::Began:
            // With the menu closed the rear is still hidden, and must show before the front
            // uncovers it.
            if (rear_) rear_->view()->setHidden(false);
            if (owner) owner->sideMenuPanBegan(*this);
            break;
        case UIGestureRecognizerState::Changed: {
            const double start = revealed_ ? kRearRevealWidth : 0;
            CGRect frame = view()->bounds();
            // The translation counts from the start of the pan, so it is added to the settled
            // offset and not to the current frame. Open, a move of -100 gives 260 - 100 = 160;
            // closed, a move of 300 is held at 260.
            frame.origin.x = std::clamp(start + pan.translationInView(view().get()).x, 0.0, kRearRevealWidth);
            front_->view()->setFrame(frame);
            break;
        }
        case UIGestureRecognizerState::Ended:
        case UIGestureRecognizerState::Cancelled: {
            const double x = front_->view()->frame().origin.x;
            // Past the halfway point of 130 the menu opens; at exactly 130 it closes. A cancelled
            // pan settles the same way, so the front is not left between the two positions.
            setRearRevealed(x > kRearRevealWidth / 2, true);
            if (owner) owner->sideMenuPanEnded(*this);
            break;
        }
        default:
            break;
    }
}

}  // namespace platform
