/*
 * Turns a pan on a view into an interactive present, dismiss or pop. wireToView stores the view,
 * controller and operation and attaches a recognizer; handleGesture then starts the transition,
 * moves its progress, and finishes or cancels it. interactionInProgress_ links these steps: it is
 * set only where a transition is requested, and without it later changes and the end are ignored.
 */
#include "ui/common/PullDownPercentDrivenInteractiveTransition.h"

#include <algorithm>

#include "platform/uikit/UINavigationController.h"

namespace kestrin {

using State = platform::UIGestureRecognizerState;

PullDownPercentDrivenInteractiveTransition::~PullDownPercentDrivenInteractiveTransition() {
    if (!gesture_) return;
    if (auto view = gesture_->view()) view->removeGestureRecognizer(gesture_);
}

void PullDownPercentDrivenInteractiveTransition::wireToView(
    const std::shared_ptr<platform::UIView>& view, const std::shared_ptr<platform::UIViewController>& controller,
    Operation operation) {
    // Wiring again takes the old recognizer off its view first; otherwise two recognizers would
    // drive the same transition.
    if (gesture_) {
        if (auto old = gesture_->view()) old->removeGestureRecognizer(gesture_);
    }
    viewForGesture_ = view;
    viewController_ = controller;
    operation_ = operation;
    gesture_ = std::make_shared<platform::UIPanGestureRecognizer>();
    // The recognizer lives on the view, which may outlive this transition: it
    // reaches the transition weakly.
    std::weak_ptr<PullDownPercentDrivenInteractiveTransition> weak = weak_from_this();
    // The transition must already be owned by a shared_ptr: without an owner the weak pointer is
    // empty and the handler does nothing.
    gesture_->addTarget(weak, [weak](platform::UIGestureRecognizer& recognizer) {
        auto self = weak.lock();
        auto* pan = dynamic_cast<platform::UIPanGestureRecognizer*>(&recognizer);
        if (self && pan) self->handleGesture(*pan);
    });
    if (view) view->addGestureRecognizer(gesture_);
}

void PullDownPercentDrivenInteractiveTransition::handleGesture(platform::UIPanGestureRecognizer& pan) {
    auto view = viewForGesture_.lock();
    const double y = pan.translationInView(view ? view->superview().get() : nullptr).y;
    auto controller = viewController_.lock();
    switch (pan.state()) {
        case State::Began:
            if (!controller) return;
            if (operation_ == Present) {
                auto delegate = delegate_.lock();
                auto next = delegate ? delegate->controllerToBeDisplay() : nullptr;
                if (!next) return;
                interactionInProgress_ = true;
                controller->presentViewController(next, true);
            } else if (operation_ == Dismiss) {
                interactionInProgress_ = true;
                controller->dismissViewControllerAnimated(true);
            } else if (y > 0) {
                // Reached only if the pan has moved down when it begins; a later downward move
                // cannot start the pop.
                auto navigation = controller->navigationController();
                if (!navigation) return;
                interactionInProgress_ = true;
                navigation->popViewControllerAnimated(true);
            }
            break;
        case State::Changed: {
            if (!interactionInProgress_) return;
            double fraction = y / kFullDrag;
            // Dismissing follows an upward drag: y = -0.6 x kFullDrag gives 0.6, and a downward
            // drag clamps to 0.
            if (operation_ == Dismiss) fraction = -fraction;
            fraction = std::clamp(fraction, 0.0, 1.0);
            // Exactly half does not complete, and dragging back to half or less clears the flag
            // again.
            shouldCompleteTransition_ = fraction > 0.5;
            // The transition must not complete while the finger is still down.
            updateInteractiveTransition(fraction >= 1 ? 0.99 : fraction);
            completionSpeed = currentCompletionSpeed();
            break;
        }
        default:
            if (!interactionInProgress_) return;
            interactionInProgress_ = false;
            // A cancelled gesture rolls the transition back even when the drag had passed half.
            if (shouldCompleteTransition_ && pan.state() != State::Cancelled) {
                finishInteractiveTransition();
            } else {
                cancelInteractiveTransition();
            }
            break;
    }
}

}  // namespace kestrin
