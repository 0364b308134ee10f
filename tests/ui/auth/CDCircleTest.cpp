/*
 * Drives the wheel with synthetic finger strokes and checks the numbers it reports, the angle it
 * keeps and the click sounds it plays. SetUp shows a root view in a window, then makeWheel puts a
 * wheel, its marker and a recording delegate into a container there. A stroke is computed as
 * window coordinates in turn(), passed as a text command to the presenter, and comes back as
 * entries in the delegate's list. The click sound state and the sound recorder are reached through
 * static calls, so they outlive a wheel and are reset for each new one.
 */
#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "platform/media/AudioServices.h"
#include "platform/terminal/TerminalPresenter.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UITouch.h"
#include "tests/support/uikit/UIKitTestCase.h"
#include "ui/auth/legacy/CDCircle.h"
#include "ui/auth/legacy/CDCircleClickSound.h"
#include "ui/auth/legacy/CDCircleGestureRecognizer.h"
#include "ui/auth/legacy/CDCircleOverlayView.h"
#include "ui/auth/legacy/CDCircleThumb.h"

namespace kestrin::test {
namespace {

// What the wheel told its owner: "current:N" and "ended:N".
class RecordingWheelDelegate : public CDCircleDelegate {
public:
    // Both callbacks append to the same list, so a test compares the order of the calls as well as
    // their numbers.
    void setPasswordFieldForWheel(int64_t number) override { events.push_back("ended:" + std::to_string(number)); }
    void setCurrentWheelDetail(int64_t number) override { events.push_back("current:" + std::to_string(number)); }
    std::vector<std::string> events;
};

// The login screen's wheel (100 segments, a ring 50 points wide) in a
// container of a key window, turned by strokes of one finger.
class CDCircleTest : public UIKitTestCase {
protected:
    static constexpr double kSide = 300;
    static constexpr platform::CGPoint kOrigin{10, 100};  // the container in the window

    void SetUp() override {
        UIKitTestCase::SetUp();
        auto root = std::make_shared<platform::UIViewController>();
        window = showInWindow(root);
        rootView = root->view();
        makeWheel();
    }
    // A new wheel and marker in a new container, with a fresh delegate.
    void makeWheel() {
        // These two resets clear state that is not held by the wheel. Without them, a sound left
        // playing or recorded for an earlier wheel would change what clicks() counts for this one.
        CDCircleClickSound::reset();
        platform::AudioServicesRecorder::reset();
        // The first call, from SetUp, has no container yet. Later calls within a test must take
        // the old wheel out of the view tree before the new one goes to the same place.
        if (container) container->removeFromSuperview();
        delegate = std::make_shared<RecordingWheelDelegate>();
        container = std::make_shared<platform::UIView>(platform::CGRectMake(kOrigin.x, kOrigin.y, kSide, kSide));
        rootView->addSubview(container);
        wheel = CDCircle::make(container->bounds(), 100, 50);
        wheel->setDelegate(delegate);
        // The marker is built from the wheel, so the wheel has to exist first. It is also added
        // after the wheel and therefore lies above it.
        overlay = CDCircleOverlayView::make(wheel);
        container->addSubview(wheel);
        container->addSubview(overlay);
    }
    void TearDown() override {
        window.reset();
        CDCircleClickSound::reset();
        UIKitTestCase::TearDown();
    }

    // A stroke around the centre at radius 125 from `startDegrees`, moving by
    // `stepDegrees` (positive: clockwise on screen) for `moves` moves.
    void turn(double startDegrees, double stepDegrees, int moves) {
        // Points are in window coordinates: the container's origin, plus half its side, plus the
        // offset on the circle. With y growing downwards, 270 degrees is the top: x = 10 + 150 + 0
        // = 160 and y = 100 + 150 - 125 = 125. The loop writes moves + 1 points, the first being
        // the touch down.
        std::ostringstream command;
        command << "stroke";
        for (int i = 0; i <= moves; ++i) {
            const double a = (startDegrees + i * stepDegrees) * std::numbers::pi / 180;
            command << ' ' << kOrigin.x + kSide / 2 + 125 * std::cos(a) << ',' << kOrigin.y + kSide / 2 + 125 * std::sin(a);
        }
        std::string error;
        // A failed assertion here returns from turn() only; the calling test runs on with whatever
        // events it has.
        ASSERT_TRUE(presenter.runCommand(command.str(), &error)) << error;
    }
    size_t clicks() const {
        size_t n = 0;
        // Adds 1 for each recorded sound with the click's id, so other sounds do not count.
        for (auto sound : platform::AudioServicesRecorder::playedSounds()) n += sound == CDCircleClickSound::kSoundID;
        return n;
    }

    std::shared_ptr<platform::UIWindow> window;
    std::shared_ptr<platform::UIView> rootView;
    std::shared_ptr<platform::UIView> container;
    std::shared_ptr<CDCircle> wheel;
    std::shared_ptr<CDCircleOverlayView> overlay;
    std::shared_ptr<RecordingWheelDelegate> delegate = std::make_shared<RecordingWheelDelegate>();
    std::ostringstream out, err;
    platform::TerminalPresenter presenter{out, err};
};

TEST_F(CDCircleTest, AHundredSegmentsWithSegmentZeroUnderTheMarker) {
    ASSERT_EQ(wheel->thumbs().size(), 100u);
    for (size_t i = 0; i < wheel->thumbs().size(); ++i) EXPECT_EQ(wheel->thumbs()[i]->tag(), static_cast<long>(i));
    EXPECT_EQ(wheel->tagsUnderMarker(), (std::vector<int64_t>{0}));
    EXPECT_EQ(overlay->circle(), wheel);
    EXPECT_EQ(wheel->overlayView(), overlay);
    // Segments and marker take no touch: every touch reaches the wheel.
    EXPECT_FALSE(wheel->thumbs()[0]->pointInside({1, 1}, nullptr));
    EXPECT_FALSE(overlay->pointInside({kSide / 2, 10}, nullptr));
    const auto thumb = wheel->thumbs()[0];
    // The container is 300 wide, so the outer radius is 150 and a ring of 50 leaves an inner
    // radius of 100. The middle of the ring is at radius 125, which puts the centre of segment 0
    // at y = 150 - 125 = 25. That is also the radius turn() uses.
    EXPECT_NEAR(thumb->sRadius(), 100, 1e-9);
    EXPECT_NEAR(thumb->lRadius(), 150, 1e-9);
    EXPECT_NEAR(thumb->centerPoint().y, 25, 1e-9);
}

// Three moves of 4.32 degrees add up to 12.96, which holds three whole clicks of 3.6 (10.8). The
// wheel rests at three clicks, not at the finger's full path. The lift then repeats the last
// number as "current" and sends it once more as "ended".
TEST_F(CDCircleTest, EachClickReportsTheNumberUnderTheMarkerAndTheLiftReportsItTwice) {
    struct Case {
        const char* what;
        double stepDegrees;  // one click is 3.6 degrees
        std::vector<std::string> events;
        double angle;
    };
    const double click = CDCircleGestureRecognizer::kClickAngle;
    const Case cases[] = {
        {"clockwise from 0: 99, then each tag minus one", 3.6 * 1.2,
         {"current:99", "current:98", "current:97", "current:97", "ended:97"}, 3 * click},
        {"counter-clockwise: each tag plus one", -3.6 * 1.2,
         {"current:1", "current:2", "current:3", "current:3", "ended:3"}, -3 * click},
        {"less than a click in all: the previous number twice", 0.5, {"current:0", "ended:0"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a wheel at segment 0 and an empty event list, since a wheel keeps its
        // position from one stroke to the next.
        makeWheel();
        turn(270, c.stepDegrees, 3);
        EXPECT_EQ(delegate->events, c.events);
        EXPECT_NEAR(wheel->angle(), c.angle, 1e-6);
    }
}

// A stroke with a single move reports its click but nothing on the lift, so an owner waiting for
// "ended" gets no number from it. Two moves are the shortest stroke here that ends one.
TEST_F(CDCircleTest, ALiftAfterOneMoveEndsNothingAndAfterNinetyNineComesZero) {
    turn(270, 3.6 * 1.2, 1);
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"current:99"})) << "no ended number after a single move";
    EXPECT_EQ(wheel->recognizer()->lastKnownIndex(), 99);
    makeWheel();
    turn(270, 3.6 * 1.2, 2);
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"current:99", "current:98", "current:98", "ended:98"}));
    delegate->events.clear();
    // This stroke continues from 98, where the last one stopped, although the finger starts at the
    // top again. Going up, 99 is followed by 0, not 100.
    turn(270, -3.6 * 1.2, 2);
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"current:99", "current:0", "current:0", "ended:0"}));
}

TEST_F(CDCircleTest, OneClickSoundAtATime) {
    // Three clicks in one stroke at one instant: the second and third are silent.
    turn(270, 3.6 * 1.2, 3);
    EXPECT_EQ(clicks(), 1u);
    // Once the sound's duration has passed, the next click can be heard. The two clicks of the
    // second stroke again add one sound, giving two in all.
    settle(CDCircleClickSound::kDuration);
    EXPECT_FALSE(CDCircleClickSound::isPlaying());
    turn(270, 3.6 * 1.2, 2);
    EXPECT_EQ(clicks(), 2u);
}

TEST_F(CDCircleTest, AThirdFingerNeverTurnsTheWheel) {
    // The strokes of turn() have one finger, so this test builds the touches itself and hands them
    // straight to the recognizer.
    auto recognizer = wheel->recognizer();
    auto touch = [&](double x, double y) {
        auto t = std::make_shared<platform::UITouch>();
        t->setView(wheel);
        t->setWindow(window);
        t->setLocationInWindow({kOrigin.x + x, kOrigin.y + y});
        return t;
    };
    // All three points lie 130 to 132 from the centre at (150, 150), within the ring's 100 to 150,
    // so none of them is off the ring.
    platform::UITouchSet three{touch(150, 20), touch(160, 20), touch(170, 20)};
    recognizer->touchesBegan(three, platform::UIEvent(platform::UIEventType::Touches, 0, three));
    EXPECT_EQ(recognizer->state(), platform::UIGestureRecognizerState::Failed);
    EXPECT_DOUBLE_EQ(wheel->angle(), 0);
}

}  // namespace
}  // namespace kestrin::test
