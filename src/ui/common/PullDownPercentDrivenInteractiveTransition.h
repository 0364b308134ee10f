#pragma once

#include <memory>

#include "platform/uikit/UIPanGestureRecognizer.h"
#include "platform/uikit/UIPercentDrivenInteractiveTransition.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIViewController.h"

namespace kestrin {

// Supplies the screen that a pull-down presentation shows.
class PullDownPercentDrivenInteractiveTransitionDelegate {
public:
    virtual ~PullDownPercentDrivenInteractiveTransitionDelegate() = default;
    virtual std::shared_ptr<platform::UIViewController> controllerToBeDisplay() = 0;
};

// Turns a vertical pan on a view into an interactive pop (a pull down),
// dismissal (a push up) or presentation. The drag's length over 568 points is
// the fraction complete (reported as 0.99 at most while the finger is down);
// on release the transition finishes when past half-way and not cancelled,
// else it rolls back. The pan recognizer leaves its view with the transition.
// Main thread.
// Made with std::make_shared (the recognizer reaches it weakly).
class PullDownPercentDrivenInteractiveTransition
    : public platform::UIPercentDrivenInteractiveTransition,
      public std::enable_shared_from_this<PullDownPercentDrivenInteractiveTransition> {
public:
    enum Operation : int { Pop = 0, Dismiss = 1, Present = 2 };
    // The drag that completes a transition.
    static constexpr double kFullDrag = 568;

    ~PullDownPercentDrivenInteractiveTransition() override;

    // Held weakly.
    void setDelegate(const std::shared_ptr<PullDownPercentDrivenInteractiveTransitionDelegate>& delegate) {
        delegate_ = delegate;
    }
    // Installs a pan recognizer on the view (taking it off the previous view).
    // The view and the controller are held weakly: the controller's screen
    // is what holds this transition.
    void wireToView(const std::shared_ptr<platform::UIView>& view,
                    const std::shared_ptr<platform::UIViewController>& controller, Operation operation);
    std::shared_ptr<platform::UIView> viewForGesture() const { return viewForGesture_.lock(); }
    std::shared_ptr<platform::UIPanGestureRecognizer> gesture() const { return gesture_; }

    bool interactionInProgress() const { return interactionInProgress_; }
    bool shouldCompleteTransition() const { return shouldCompleteTransition_; }
    // 1 minus the current fraction complete.
    double currentCompletionSpeed() const { return 1 - percentComplete(); }

    // The pan's action.
    void handleGesture(platform::UIPanGestureRecognizer& pan);

private:
    std::weak_ptr<PullDownPercentDrivenInteractiveTransitionDelegate> delegate_;
    std::weak_ptr<platform::UIView> viewForGesture_;
    std::shared_ptr<platform::UIPanGestureRecognizer> gesture_;
    Operation operation_ = Pop;
    std::weak_ptr<platform::UIViewController> viewController_;
    bool shouldCompleteTransition_ = false;
    bool interactionInProgress_ = false;
};

}  // namespace kestrin
