/*
 * Runs a presentation and its dismissal through custom transition objects instead of the built-in
 * ones. The sheet's transitioning delegate hands out a fade animator, a presentation controller
 * that places the sheet, and for dismissal an optional interaction controller. The animator must
 * report back through the transition context; that report lets the appearance callbacks and the
 * caller's completion run. Controllers and animators write to the same log, so the tests can
 * compare the order across them.
 */
#include <gtest/gtest.h>

#include "platform/uikit/UIPercentDrivenInteractiveTransition.h"
#include "platform/uikit/UIPresentationController.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIViewAnimationTiming.h"
#include "platform/uikit/UIViewControllerAnimatedTransitioning.h"
#include "platform/uikit/UIViewControllerContextTransitioning.h"
#include "platform/uikit/UIViewControllerTransitioningDelegate.h"
#include "tests/support/uikit/UIKitTestCase.h"

namespace kestrin::test {
namespace {

using namespace platform;
using Log = std::vector<std::string>;

// Fades the incoming view in; completes when its animation does (cancelled
// transitions report so).
class FadeAnimator : public UIViewControllerAnimatedTransitioning {
public:
    explicit FadeAnimator(std::shared_ptr<Log> log) : log_(std::move(log)) {}
    double transitionDuration(const std::shared_ptr<UIViewControllerContextTransitioning>&) override { return 0.3; }
    void animateTransition(const std::shared_ptr<UIViewControllerContextTransitioning>& context) override {
        log_->push_back("animate");
        auto to = context->viewControllerForKey(UITransitionContextToViewControllerKey);
        auto toView = context->viewForKey(UITransitionContextToViewKey);
        // A view that already has a superview keeps its frame and place. Only a new one gets the
        // final frame, which comes from the presentation controller, and is put into the
        // container.
        if (!toView->superview()) {
            toView->setFrame(context->finalFrameForViewController(to));
            context->containerView()->addSubview(toView);
        }
        // Set outside the animation block, so the fade has a starting value.
        toView->setAlpha(0);
        // The lambda holds the context and the log by shared pointer and does not capture the
        // animator, so a completion that comes later on the clock needs nothing from this object.
        UIView::animateWithDuration(0.3, [toView] { toView->setAlpha(1); }, [context, log = log_](bool) {
            log->push_back(context->transitionWasCancelled() ? "animation cancelled" : "animation done");
            // Must be called on the cancelled path as well, with false; without it the transition
            // would stay open. The log entry comes first because this call sets off the final
            // appearance events.
            context->completeTransition(!context->transitionWasCancelled());
        });
    }
    void animationEnded(bool completed) override { log_->push_back(completed ? "ended" : "ended cancelled"); }

private:
    std::shared_ptr<Log> log_;
};

class HalfSheet : public UIPresentationController {
public:
    using UIPresentationController::UIPresentationController;
    CGRect frameOfPresentedViewInContainerView() override {
        // For a container 667 points high this gives the lower half, starting at 333.5.
        const CGRect b = containerView()->bounds();
        return {{0, b.size.height / 2}, {b.size.width, b.size.height / 2}};
    }
};

class Transitions : public UIViewControllerTransitioningDelegate {
public:
    explicit Transitions(std::shared_ptr<Log> log) : log(std::move(log)) {}
    std::shared_ptr<UIViewControllerAnimatedTransitioning> animationControllerForPresentedController(
        const std::shared_ptr<UIViewController>&, const std::shared_ptr<UIViewController>&,
        const std::shared_ptr<UIViewController>&) override {
        return std::make_shared<FadeAnimator>(log);
    }
    std::shared_ptr<UIViewControllerAnimatedTransitioning> animationControllerForDismissedController(
        const std::shared_ptr<UIViewController>&) override {
        return std::make_shared<FadeAnimator>(log);
    }
    std::shared_ptr<UIViewControllerInteractiveTransitioning> interactionControllerForDismissal(
        const std::shared_ptr<UIViewControllerAnimatedTransitioning>&) override {
        // Null until a test sets it, and then the dismissal runs without interaction. It must be
        // set before the dismissal starts, because it is asked for at that point.
        return interactive;
    }
    std::shared_ptr<UIPresentationController> presentationControllerForPresentedViewController(
        const std::shared_ptr<UIViewController>& presented, const std::shared_ptr<UIViewController>& presenting,
        const std::shared_ptr<UIViewController>&) override {
        return std::make_shared<HalfSheet>(presented, presenting);
    }
    std::shared_ptr<Log> log;
    std::shared_ptr<UIPercentDrivenInteractiveTransition> interactive;
};

class CustomTransitionTest : public UIKitTestCase {
protected:
    void SetUp() override {
        UIKitTestCase::SetUp();
        screen = std::make_shared<LoggingViewController>("Screen", log);
        showInWindow(screen);
        sheet = std::make_shared<LoggingViewController>("Sheet", log);
        transitions = std::make_shared<Transitions>(log);
        // The custom style is what makes the presentation controller from the delegate come into
        // play.
        sheet->setModalPresentationStyle(UIModalPresentationStyle::Custom);
        sheet->setTransitioningDelegate(transitions);
        // Removes the events of showing the screen. The sheet's view is not loaded yet, so its
        // viewDidLoad still appears in a test's log.
        log->clear();
    }
    std::shared_ptr<Log> log = std::make_shared<Log>();
    std::shared_ptr<LoggingViewController> screen;
    std::shared_ptr<LoggingViewController> sheet;
    std::shared_ptr<Transitions> transitions;
};

TEST_F(CustomTransitionTest, AnimatorRunsAndAppearanceEndsWithItsCompletion) {
    bool done = false;
    screen->presentViewController(sheet, true, [&] { done = true; });
    // With the default timing the whole transition, completion included, runs inside the present
    // call.
    EXPECT_TRUE(done);
    EXPECT_EQ(*log, (Log{"Sheet.viewDidLoad", "Sheet.viewWillAppear", "animate", "animation done", "Sheet.viewDidAppear",
                         "ended"}));
    // The presentation controller placed the view; the presenter stays on screen.
    EXPECT_EQ(sheet->view()->frame().origin.y, 667.0 / 2);
    EXPECT_EQ(screen->appearState(), UIViewController::AppearState::Appeared);
}

TEST_F(CustomTransitionTest, AnimatorOnTheClockCompletesLater) {
    UIViewAnimationTiming::setMode(UIViewAnimationTiming::Mode::Clock);
    bool done = false;
    screen->presentViewController(sheet, true, [&] { done = true; });
    EXPECT_FALSE(done);
    EXPECT_EQ(sheet->appearState(), UIViewController::AppearState::Appearing);
    EXPECT_TRUE(screen->isTransitioning());
    // The fade lasts 0.3 seconds: 0.2 is too early, and 0.4 in total is past the end.
    settle(0.2);
    EXPECT_FALSE(done);
    settle(0.2);
    EXPECT_TRUE(done);
    EXPECT_EQ(sheet->appearState(), UIViewController::AppearState::Appeared);
}

TEST_F(CustomTransitionTest, InteractiveDismissalCancelledKeepsTheSheetFinishedRemovesIt) {
    // Shown without animation, so the animator is not involved until the dismissal.
    screen->presentViewController(sheet, false);
    transitions->interactive = std::make_shared<UIPercentDrivenInteractiveTransition>();
    log->clear();
    bool dismissed = false;
    sheet->dismissViewControllerAnimated(true, [&] { dismissed = true; });
    // The animator has been started, but no "animation done" follows: the interaction controller
    // holds the transition open until it is cancelled or finished.
    EXPECT_EQ(*log, (Log{"Sheet.viewWillDisappear", "animate"}));
    transitions->interactive->updateInteractiveTransition(0.15);
    transitions->interactive->cancelInteractiveTransition();
    // A cancelled dismissal does not call the caller's completion, and the sheet goes back to the
    // appeared state.
    EXPECT_FALSE(dismissed);
    EXPECT_EQ(screen->presentedViewController(), sheet);
    EXPECT_EQ(sheet->appearState(), UIViewController::AppearState::Appeared);
    EXPECT_EQ(log->back(), "ended cancelled");

    // The second attempt gets a fresh interaction controller, as the first has already been ended
    // by its cancel.
    transitions->interactive = std::make_shared<UIPercentDrivenInteractiveTransition>();
    sheet->dismissViewControllerAnimated(true, [&] { dismissed = true; });
    transitions->interactive->updateInteractiveTransition(0.25);
    // The explicit call decides the outcome, not the progress: 0.25 is still far from complete,
    // yet the dismissal goes through.
    transitions->interactive->finishInteractiveTransition();
    EXPECT_TRUE(dismissed);
    EXPECT_FALSE(screen->presentedViewController());
    EXPECT_FALSE(sheet->view()->window());
}

}  // namespace
}  // namespace kestrin::test
