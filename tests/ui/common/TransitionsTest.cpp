/*
 * Runs the sheet, pull and pinch transitions through real view controllers and checks where each
 * one leaves the screen. The fixture prepares a presenting screen and a sheet whose transitioning
 * delegate supplies the animators, the presentation controller and, during a pull, the interactive
 * transition. Pulls are driven by strokes given as commands, while the pinch is scripted by
 * setting its scale and state. The stroke tests need the transition wired to a view that is
 * already on screen before the stroke is sent.
 */
#include <gtest/gtest.h>

#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIViewControllerTransitioningDelegate.h"
#include "tests/ui/common/ComponentScreens.h"
#include "ui/common/CustomPresentationAnimationController.h"
#include "ui/common/CustomPresentationController.h"
#include "ui/common/PullDownPercentDrivenInteractiveTransition.h"
#include "ui/common/ZoomInOutPercentDriventInteractiveTransition.h"

namespace kestrin::test {
namespace {

using namespace platform;

// The sheet's transitions: slid in and out, shown over the dimming view, and
// dismissed interactively while a pull is in progress.
class SheetTransitions : public UIViewControllerTransitioningDelegate {
public:
    std::shared_ptr<UIViewControllerAnimatedTransitioning> animationControllerForPresentedController(
        const std::shared_ptr<UIViewController>&, const std::shared_ptr<UIViewController>&,
        const std::shared_ptr<UIViewController>&) override {
        return std::make_shared<CustomPresentationAnimationController>();
    }
    std::shared_ptr<UIViewControllerAnimatedTransitioning> animationControllerForDismissedController(
        const std::shared_ptr<UIViewController>&) override {
        auto animator = std::make_shared<CustomPresentationAnimationController>();
        animator->setIsPresenting(true);
        return animator;
    }
    std::shared_ptr<UIViewControllerInteractiveTransitioning> interactionControllerForDismissal(
        const std::shared_ptr<UIViewControllerAnimatedTransitioning>&) override {
        // Returning null makes the dismissal run without interaction. The check for a pull in
        // progress matters because a test also dismisses the sheet in code while a finished pull
        // is still set, and that dismissal must not wait for a finger.
        return pull && pull->interactionInProgress() ? pull : nullptr;
    }
    std::shared_ptr<UIPresentationController> presentationControllerForPresentedViewController(
        const std::shared_ptr<UIViewController>& presented, const std::shared_ptr<UIViewController>& presenting,
        const std::shared_ptr<UIViewController>&) override {
        // Kept as a member so that tests can look at the dimming view and container after
        // presenting. Each presentation replaces it with a new controller.
        presentation = std::make_shared<CustomPresentationController>(presented, presenting);
        return presentation;
    }
    std::shared_ptr<PullDownPercentDrivenInteractiveTransition> pull;
    std::shared_ptr<CustomPresentationController> presentation;
};

class TransitionsTest : public ComponentScreenTest {
protected:
    void SetUp() override {
        ComponentScreenTest::SetUp();
        // The tablet is chosen before any view is made, since the tests count on its 768 by 1024
        // screen: the sheet's expected centre (384, 512) is half of that.
        useTablet();
        screen = std::make_shared<UIViewController>();
        auto title = std::make_shared<UILabel>(CGRect{{20, 40}, {300, 30}});
        title->setText("Cards");
        screen->view()->addSubview(title);
        showInWindow(screen);
        sheet = std::make_shared<UIViewController>();
        sheet->view()->setBackgroundColor(UIColor::whiteColor());
        auto text = std::make_shared<UILabel>(CGRect{{40, 40}, {400, 30}});
        text->setText("Pull up to close");
        sheet->view()->addSubview(text);
        // The custom style is what makes UIKit ask the delegate for a presentation controller.
        sheet->setModalPresentationStyle(UIModalPresentationStyle::Custom);
        sheet->setTransitioningDelegate(transitions);
    }

    std::shared_ptr<UIViewController> screen;
    std::shared_ptr<UIViewController> sheet;
    // The fixture owns the delegate for the whole test, as UIKit controllers refer to their
    // transitioning delegate only weakly.
    std::shared_ptr<SheetTransitions> transitions = std::make_shared<SheetTransitions>();
};

TEST_F(TransitionsTest, ThePresentedScreenIsCentredOverTheDimmingView) {
    screen->presentViewController(sheet, true);
    auto presentation = transitions->presentation;
    ASSERT_TRUE(presentation);
    auto dimming = presentation->dimmingView();
    ASSERT_TRUE(dimming);
    auto container = presentation->containerView();
    ASSERT_TRUE(container);
    EXPECT_EQ(dimming->superview(), container);
    EXPECT_EQ(dimming->frame(), container->bounds());
    EXPECT_EQ(dimming->alpha(), 1);
    // Subviews are listed from back to front, so a smaller index means lying underneath.
    const auto& subviews = container->subviews();
    const auto dimmingAt = std::find(subviews.begin(), subviews.end(), dimming);
    const auto sheetAt = std::find(subviews.begin(), subviews.end(), sheet->view());
    EXPECT_LT(dimmingAt, sheetAt) << "the dimming view lies under the presented screen";
    EXPECT_EQ(sheet->view()->frame().size, CustomPresentationController::kPresentedSize);
    EXPECT_EQ(sheet->view()->center(), (CGPoint{384, 512}));
    EXPECT_EQ(container->transform(), CGAffineTransformIdentity) << "the slide ends where it started";
    screenshot("presentation-dimmed");

    sheet->dismissViewControllerAnimated(false);
    EXPECT_FALSE(dimming->superview());
    EXPECT_EQ(presentation->dimmingView(), dimming) << "the property keeps it";
}

// Calls the presentation controller's steps by hand, with a container of its own, because a
// presentation started through the screen would run to its end. Passing false to the end step
// stands for a presentation that did not complete.
TEST_F(TransitionsTest, ACancelledPresentationDropsItsDimmingView) {
    auto presentation = std::make_shared<CustomPresentationController>(sheet, screen);
    auto container = std::make_shared<UIView>(CGRect{{0, 0}, {768, 1024}});
    presentation->setContainerView(container);
    presentation->presentationTransitionWillBegin();
    auto first = presentation->dimmingView();
    ASSERT_TRUE(first);
    presentation->presentationTransitionDidEnd(false);
    EXPECT_FALSE(first->superview());
    EXPECT_FALSE(presentation->dimmingView());
    presentation->presentationTransitionWillBegin();
    EXPECT_TRUE(presentation->dimmingView());
    EXPECT_NE(presentation->dimmingView(), first) << "the next presentation makes a new one";
}

TEST_F(TransitionsTest, APullUpDismissesPastHalfWayAndRollsBackBefore) {
    struct Case {
        const char* label;
        std::string stroke;
        double fraction;
        bool dismissed;
    };
    // Fractions are the upward distance from the first touch divided by a full drag of 568 points.
    // From 800 to 500 is 300 points, about 0.53, which is past half and dismisses; 200 points give
    // about 0.35 and roll back. From 850 to 170 is 680 points, more than a full drag, and the
    // fraction is held at 0.99. A downward stroke never starts the dismissal, so it stays at 0.
    const Case cases[] = {
        {"300 points up", "stroke 384,800 384,780 384,500", 300.0 / 568, true},
        {"200 points up", "stroke 384,800 384,780 384,600", 200.0 / 568, false},
        {"further than the full drag", "stroke 384,850 384,830 384,170", 0.99, true},
        {"down instead of up", "stroke 384,300 384,320 384,600", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        screen->presentViewController(sheet, false);
        // Each case gets a new pull, so no progress carries over from the one before. It is stored
        // in the delegate before the stroke because the delegate is asked for it as soon as the
        // dismissal begins.
        transitions->pull = std::make_shared<PullDownPercentDrivenInteractiveTransition>();
        transitions->pull->wireToView(sheet->view(), sheet, PullDownPercentDrivenInteractiveTransition::Dismiss);
        command(c.stroke);
        EXPECT_NEAR(transitions->pull->percentComplete(), c.fraction, 1e-9);
        EXPECT_FALSE(transitions->pull->interactionInProgress());
        EXPECT_EQ(screen->presentedViewController() == nullptr, c.dismissed);
        if (!c.dismissed) {
            EXPECT_EQ(sheet->view()->window(), screen->view()->window()) << "the sheet stays on screen";
            EXPECT_EQ(transitions->presentation->containerView()->transform(), CGAffineTransformIdentity);
            // A rolled back sheet is still presented, so it is dismissed here to let the next case
            // present it again.
            screen->dismissViewControllerAnimated(false);
        }
        transitions->pull.reset();
    }
}

TEST_F(TransitionsTest, APullDownPopsOnlyWhenItStartsDownwards) {
    auto list = std::make_shared<UIViewController>();
    auto navigation = std::make_shared<UINavigationController>(list);
    showInWindow(navigation);
    auto detail = std::make_shared<UIViewController>();
    navigation->pushViewController(detail, false);
    auto pull = std::make_shared<PullDownPercentDrivenInteractiveTransition>();
    pull->wireToView(detail->view(), detail, PullDownPercentDrivenInteractiveTransition::Pop);
    // The upward stroke comes first, while the detail screen is still on top. It covers the same
    // 300 points as the downward one, so only the direction can explain the different outcome.
    command("stroke 384,500 384,480 384,200");
    EXPECT_EQ(navigation->topViewController(), detail) << "an upward pull does not start";
    command("stroke 384,200 384,220 384,500");
    EXPECT_EQ(navigation->topViewController(), list);
    auto view = detail->view();
    pull.reset();
    EXPECT_TRUE(view->gestureRecognizers().empty()) << "the recognizer leaves with the transition";
}

// A pinch whose scale and state a test sets, as the fingers would.
class ScriptedPinch : public UIPinchGestureRecognizer {
public:
    void move(UIGestureRecognizerState state, double scale) {
        // The scale is set before the state so that the new state is not seen together with the
        // old scale.
        setScale(scale);
        setState(state);
    }
};

TEST_F(TransitionsTest, APinchInDrivesTheZoomAndAnOutwardPinchNeverGoesBelowTheStart) {
    auto list = std::make_shared<UIViewController>();
    auto navigation = std::make_shared<UINavigationController>(list);
    showInWindow(navigation);
    // A second controller is pushed because a navigation controller does not pop its root.
    navigation->pushViewController(std::make_shared<UIViewController>(), false);
    auto zoom = std::make_shared<ZoomInOutPercentDriventInteractiveTransition>(navigation);
    auto pinch = std::make_shared<ScriptedPinch>();
    pinch->move(UIGestureRecognizerState::Began, 1.0);
    zoom->handlePinch(*pinch);
    EXPECT_TRUE(zoom->interactive());
    // The list is already the top controller once the pinch has begun, before any progress; later
    // changes only move the running transition along.
    EXPECT_EQ(navigation->topViewController(), list) << "the pinch pops";
    // Progress is one minus the scale: 0.4 gives 0.6. The later scale of 2.5 would give -1.5,
    // which is reported as 0.
    pinch->move(UIGestureRecognizerState::Changed, 0.4);
    zoom->handlePinch(*pinch);
    EXPECT_NEAR(zoom->percentComplete(), 0.6, 1e-9);
    pinch->move(UIGestureRecognizerState::Changed, 2.5);
    zoom->handlePinch(*pinch);
    EXPECT_EQ(zoom->percentComplete(), 0) << "a fraction below the start is reported as none";
    pinch->move(UIGestureRecognizerState::Ended, 2.5);
    zoom->handlePinch(*pinch);
    EXPECT_FALSE(zoom->interactive());
}

}  // namespace
}  // namespace kestrin::test
