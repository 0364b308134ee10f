/*
 * Sends synthesized touches to a pad view and checks which gesture recognizers fire, in which
 * states, and what the view itself still receives. Recognizers made by attach() write their state
 * changes to a log, while the pad records raw touch phases, identities and positions. Comparing
 * the two shows who won a touch: when a recognizer takes it, the view sees a cancel instead of an
 * end. Later tests cover failure requirements, delegates and switched-off input, where timing and
 * the order of settle() calls matter.
 */
#include <gtest/gtest.h>

#include "platform/terminal/TouchSynthesizer.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UIGestureRecognizerDelegate.h"
#include "platform/uikit/UILongPressGestureRecognizer.h"
#include "platform/uikit/UIPanGestureRecognizer.h"
#include "platform/uikit/UIPinchGestureRecognizer.h"
#include "platform/uikit/UISwipeGestureRecognizer.h"
#include "platform/uikit/UITapGestureRecognizer.h"
#include "platform/uikit/UITouch.h"
#include "tests/support/uikit/UIKitTestCase.h"

namespace kestrin::test {
namespace {

using namespace platform;
using Log = std::vector<std::string>;

// A view that records the raw touches it receives.
class TouchView : public UIView {
public:
    using UIView::UIView;
    void touchesBegan(const UITouchSet& t, const UIEvent&) override { record("began", t); }
    void touchesMoved(const UITouchSet& t, const UIEvent&) override { record("moved", t); }
    void touchesEnded(const UITouchSet& t, const UIEvent&) override { record("ended", t); }
    void touchesCancelled(const UITouchSet& t, const UIEvent&) override { record("cancelled", t); }
    void record(const std::string& phase, const UITouchSet& touches) {
        phases.push_back(phase);
        for (const auto& t : touches) {
            // Kept as bare addresses for comparing one touch with another; they do not keep the
            // touch alive and must not be dereferenced later.
            identities.push_back(t.get());
            points.push_back(t->locationInView(this));
        }
    }
    std::vector<std::string> phases;
    std::vector<const UITouch*> identities;
    std::vector<CGPoint> points;
};

class GestureRecognizerTest : public UIKitTestCase {
protected:
    void SetUp() override {
        UIKitTestCase::SetUp();
        screen = std::make_shared<UIViewController>();
        window = showInWindow(screen);
        // Covers x from 20 to 320 and y from 100 to 400. The window points used in the strokes
        // below are chosen to fall inside this area.
        pad = std::make_shared<TouchView>(CGRect{{20, 100}, {300, 300}});
        screen->view()->addSubview(pad);
    }
    template <class R>
    std::shared_ptr<R> attach(const std::string& name) {
        auto r = std::make_shared<R>();
        // Captures the fixture by pointer and the name by value, so several recognizers can share
        // one log and still be told apart.
        r->addTarget(nullptr, [this, name](UIGestureRecognizer& g) {
            // Indexed by the numeric value of the state, so the words must stay in the order of
            // the enum.
            static const char* states[] = {"possible", "began", "changed", "ended", "cancelled", "failed"};
            log.push_back(name + " " + states[static_cast<int>(g.state())]);
        });
        pad->addGestureRecognizer(r);
        return r;
    }

    std::shared_ptr<UIViewController> screen;
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<TouchView> pad;
    Log log;
    TouchSynthesizer touch;
};

TEST_F(GestureRecognizerTest, TapIsRecognizedAndTheViewSeesItCancelled) {
    auto tap = attach<UITapGestureRecognizer>("tap");
    touch.tapView(pad);
    EXPECT_EQ(log, (Log{"tap ended"}));
    // The finger was lifted, but the tap had been recognized by then, so the view gets a cancel in
    // place of the end.
    EXPECT_EQ(pad->phases, (std::vector<std::string>{"began", "cancelled"}));
    EXPECT_EQ(tap->state(), UIGestureRecognizerState::Possible);  // ready for the next one

    // With this off, recognizing the tap no longer takes the touch away from the view.
    tap->setCancelsTouchesInView(false);
    pad->phases.clear();
    touch.tapView(pad);
    EXPECT_EQ(pad->phases, (std::vector<std::string>{"began", "ended"}));
}

TEST_F(GestureRecognizerTest, SingleTapWaitsForTheDoubleTapToFail) {
    auto single = attach<UITapGestureRecognizer>("single");
    auto twice = attach<UITapGestureRecognizer>("double");
    twice->setNumberOfTapsRequired(2);
    // The single tap may fire only after the double tap has failed, which takes a waiting time
    // after the first tap.
    single->requireGestureRecognizerToFail(twice);

    touch.doubleTapView(pad);
    EXPECT_EQ(log, (Log{"double ended"}));
    // Gives a wrongly delayed single tap the time to show up before the log is checked again.
    settle(1);
    EXPECT_EQ(log, (Log{"double ended"}));

    log.clear();
    touch.tapView(pad);
    EXPECT_TRUE(log.empty());  // still waiting for a second tap
    settle(0.2);
    EXPECT_TRUE(log.empty());
    // Together 0.4 seconds: the double tap has given up waiting by now, and the single tap is
    // released.
    settle(0.2);
    EXPECT_EQ(log, (Log{"single ended"}));
}

TEST_F(GestureRecognizerTest, LongPressBeginsAfterTheMinimumDuration) {
    attach<UILongPressGestureRecognizer>("press");
    // Held too briefly, so the press fails without a log entry; 0.8 seconds is past the minimum.
    touch.longPressView(pad, 0.3);
    EXPECT_TRUE(log.empty());
    touch.longPressView(pad, 0.8);
    EXPECT_EQ(log, (Log{"press began", "press ended"}));
}

TEST_F(GestureRecognizerTest, PanFollowsTheFingerFromTheTouchDownPoint) {
    auto pan = attach<UIPanGestureRecognizer>("pan");
    std::vector<CGPoint> seen;
    // A second target on the same recognizer. It runs on the same state changes as the logger, so
    // three log entries must match three translations.
    pan->addTarget(nullptr, [&](UIGestureRecognizer& g) {
        seen.push_back(static_cast<UIPanGestureRecognizer&>(g).translationInView(nullptr));
    });
    touch.stroke({{100, 200}, {105, 200}, {130, 210}, {160, 220}}, 0.1, pad);
    EXPECT_EQ(log, (Log{"pan began", "pan changed", "pan ended"}));
    ASSERT_EQ(seen.size(), 3u);
    // The 5 point step to (105, 200) is not enough. The pan begins at (130, 210), but its
    // translation counts from the touch at (100, 200), so the first value is already (30, 10).
    EXPECT_EQ(seen.front(), (CGPoint{30, 10}));  // movement under 10 points does not start it
    EXPECT_EQ(seen.back(), (CGPoint{60, 20}));
}

TEST_F(GestureRecognizerTest, SwipeRecognizesOnlyItsDirection) {
    auto left = attach<UISwipeGestureRecognizer>("left");
    left->setDirection(UISwipeGestureRecognizerDirectionLeft);
    // A movement of 190 points to the left; the 5 points of vertical drift must not spoil it.
    touch.swipe({250, 200}, {60, 205}, 0.1, pad);
    EXPECT_EQ(log, (Log{"left ended"}));
    log.clear();
    touch.swipe({60, 200}, {250, 205}, 0.1, pad);  // rightwards
    EXPECT_TRUE(log.empty());
    touch.swipe({250, 200}, {230, 200}, 0.1, pad);  // too short
    EXPECT_TRUE(log.empty());
}

TEST_F(GestureRecognizerTest, PinchReportsTheScaleOfTheTwoFingers) {
    auto pinch = attach<UIPinchGestureRecognizer>("pinch");
    double lastScale = 0;
    pinch->addTarget(nullptr, [&](UIGestureRecognizer& g) { lastScale = static_cast<UIPinchGestureRecognizer&>(g).scale(); });
    touch.pinch({170, 250}, 50, 100, pad);
    EXPECT_EQ(log.front(), "pinch began");
    EXPECT_EQ(log.back(), "pinch ended");
    // The spread grows from 50 to 100, and the scale is the ratio of the two: 2.
    EXPECT_DOUBLE_EQ(lastScale, 2.0);
}

TEST_F(GestureRecognizerTest, RawTouchesKeepTheirIdentityThroughAStroke) {
    touch.stroke({{30, 110}, {60, 140}, {90, 170}}, 0.05);
    EXPECT_EQ(pad->phases, (std::vector<std::string>{"began", "moved", "moved", "ended"}));
    ASSERT_EQ(pad->identities.size(), 4u);
    // The same touch object must be passed in every phase, because code that follows a finger
    // compares the objects.
    for (const auto* id : pad->identities) EXPECT_EQ(id, pad->identities.front());
    EXPECT_EQ(pad->points.front(), (CGPoint{10, 10}));  // in the pad's own coordinates
    // The last window point (90, 170) minus the pad's origin (20, 100) gives (70, 70).
    EXPECT_EQ(pad->points.back(), (CGPoint{70, 70}));
}

TEST_F(GestureRecognizerTest, OnlyOneRecognizerTakesTheTouchesUnlessTheDelegateAllows) {
    struct Together : UIGestureRecognizerDelegate {
        bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(UIGestureRecognizer&,
                                                                                 UIGestureRecognizer&) override {
            return true;
        }
    };
    auto pan = attach<UIPanGestureRecognizer>("pan");
    auto press = attach<UILongPressGestureRecognizer>("press");
    // Large enough that the later movement does not make the press fail. What stops the pan is
    // then the press that already holds the touch.
    press->setAllowableMovement(1000);
    press->setMinimumPressDuration(0.1);
    // The repeated first point keeps the finger still long enough for the press to begin before
    // the pan has any movement to work with.
    touch.stroke({{100, 200}, {100, 200}, {140, 200}, {180, 200}}, 0.1, pad);
    EXPECT_EQ(log.front(), "press began");
    EXPECT_EQ(std::count(log.begin(), log.end(), "pan began"), 0);

    log.clear();
    auto together = std::make_shared<Together>();
    // Set on the pan alone: one delegate that agrees is enough for both to recognize.
    pan->setDelegate(together);
    touch.stroke({{100, 200}, {100, 200}, {140, 200}, {180, 200}}, 0.1, pad);
    EXPECT_EQ(std::count(log.begin(), log.end(), "pan began"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "press began"), 1);
}

TEST_F(GestureRecognizerTest, ShouldBeginCanRefuse) {
    struct Refuse : UIGestureRecognizerDelegate {
        bool gestureRecognizerShouldBegin(UIGestureRecognizer&) override { return false; }
    };
    auto tap = attach<UITapGestureRecognizer>("tap");
    auto refuse = std::make_shared<Refuse>();
    tap->setDelegate(refuse);
    touch.tapView(pad);
    EXPECT_TRUE(log.empty());
    // A refused tap does not count as recognized, so the view keeps its touch through to the
    // normal end.
    EXPECT_EQ(pad->phases, (std::vector<std::string>{"began", "ended"}));
}

TEST_F(GestureRecognizerTest, ButtonInsideATappableViewKeepsItsTap) {
    attach<UITapGestureRecognizer>("tap");
    auto button = std::make_shared<UIButton>(UIButtonType::System);
    button->setFrame({{10, 10}, {80, 40}});
    int pressed = 0;
    button->addTarget(nullptr, "pressed:", [&](UIControl&) { ++pressed; }, UIControlEventTouchUpInside);
    pad->addSubview(button);
    // The touch lies inside both the button and the pad with its tap recognizer. The control must
    // win, and the pad's recognizer must stay silent.
    touch.tapView(button);
    EXPECT_EQ(pressed, 1);
    EXPECT_TRUE(log.empty());
}

TEST_F(GestureRecognizerTest, DisabledRecognizerAndIgnoredEventsGetNothing) {
    auto tap = attach<UITapGestureRecognizer>("tap");
    tap->setEnabled(false);
    touch.tapView(pad);
    EXPECT_TRUE(log.empty());
    tap->setEnabled(true);
    // Must be paired with the end call below, or the last tap of this test would not get through
    // either.
    UIApplication::sharedApplication()->beginIgnoringInteractionEvents();
    // The tap sent while the recognizer was disabled still reached the pad, so its entries are
    // dropped before checking that ignored events bring none.
    pad->phases.clear();
    touch.tapView(pad);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(pad->phases.empty());
    UIApplication::sharedApplication()->endIgnoringInteractionEvents();
    touch.tapView(pad);
    EXPECT_EQ(log, (Log{"tap ended"}));
}

}  // namespace
}  // namespace kestrin::test
