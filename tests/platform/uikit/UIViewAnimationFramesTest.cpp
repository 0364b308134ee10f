/*
 * Samples what a view shows while an animation runs and compares it with the end values the view
 * already holds. The fixture puts animation timing on the clock, each test starts an animation and
 * moves time on with settle, and UIViewAnimationFrames then answers for that moment. The expected
 * numbers follow from an even run between the start and end values. The last test applies the same
 * idea to a window, whose choice of covered layers depends on what shows and not on the values
 * held.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/graphics/UIColor.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIViewAnimationFrames.h"
#include "platform/uikit/UIViewAnimationTiming.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/uikit/UIKitTestCase.h"

namespace kestrin::test {
namespace {

using namespace platform;

class UIViewAnimationFramesTest : public UIKitTestCase {
protected:
    void SetUp() override {
        UIKitTestCase::SetUp();
        // With Mode::Immediate an animation is over as soon as it is started, so there would be no
        // values in between to sample.
        UIViewAnimationTiming::setMode(UIViewAnimationTiming::Mode::Clock);
        view = std::make_shared<UIView>(CGRect{{0, 0}, {100, 100}});
    }
    std::shared_ptr<UIView> view;
};

TEST_F(UIViewAnimationFramesTest, OnTheClockPicturesShowTheValuesInFlightWhileTheViewHoldsItsEndValues) {
    // Set outside an animation block, so these hold at once and become the values the animation
    // starts from.
    view->setAlpha(0);
    view->setTransform(CGAffineTransformMakeScale(0.5, 0.5));
    bool finished = false;
    UIView::animateWithDuration(
        0.4, 0.1, 0,
        [&] {
            view->setAlpha(1);
            view->setTransform(CGAffineTransformIdentity);
        },
        [&](bool) { finished = true; });
    EXPECT_EQ(view->alpha(), 1);
    // Seconds after the animation started (the clock counts from 1970, so
    // values agree to about a millionth), and what shows then: nothing moves
    // during the delay, then evenly until the end, and the view's own after.
    struct Frame {
        double at, alpha, scale;
    };
    // With a delay of 0.1 and a duration of 0.4, progress is (at - 0.1) / 0.4. At 0.2 that is
    // 0.25, so alpha is 0.25 and scale is 0.5 + 0.5 * 0.25 = 0.625.
    const std::vector<Frame> frames = {{0, 0, 0.5}, {0.1, 0, 0.5}, {0.2, 0.25, 0.625}, {0.3, 0.5, 0.75},
                                       {0.4, 0.75, 0.875}};
    double now = 0;
    for (const auto& frame : frames) {
        // settle takes a span, not a point in time, so only the step since the previous frame is
        // passed.
        settle(frame.at - now);
        now = frame.at;
        EXPECT_NEAR(UIViewAnimationFrames::presentationAlpha(*view), frame.alpha, 1e-6) << "at " << frame.at;
        EXPECT_NEAR(UIViewAnimationFrames::presentationTransform(*view).a, frame.scale, 1e-6) << "at " << frame.at;
        EXPECT_FALSE(finished);
    }
    // Alpha and transform are both moving here, yet the count is one: properties are not counted
    // singly.
    EXPECT_EQ(UIViewAnimationFrames::inFlightCount(), 1u);
    // The last frame was at 0.4 and the animation ends at 0.5, so this lands just past the end.
    settle(0.11);
    EXPECT_TRUE(finished);
    EXPECT_EQ(UIViewAnimationFrames::presentationAlpha(*view), 1);
    EXPECT_EQ(UIViewAnimationFrames::presentationTransform(*view), CGAffineTransformIdentity);
    EXPECT_EQ(UIViewAnimationFrames::inFlightCount(), 0u);
}

TEST_F(UIViewAnimationFramesTest, AValueSetOutsideAnAnimationOrAtOnceShowsAtOnce) {
    UIView::animateWithDuration(1, [&] { view->setAlpha(0); });
    settle(0.5);
    EXPECT_NEAR(UIViewAnimationFrames::presentationAlpha(*view), 0.5, 1e-6);
    // A plain set ends the fade for this value; otherwise the picture would still show a mix on
    // the way to 0.
    view->setAlpha(0.2);
    EXPECT_EQ(UIViewAnimationFrames::presentationAlpha(*view), 0.2);
    // Animations that end at once are never in flight.
    UIViewAnimationTiming::setMode(UIViewAnimationTiming::Mode::Immediate);
    UIView::animateWithDuration(1, [&] { view->setAlpha(1); });
    EXPECT_EQ(UIViewAnimationFrames::presentationAlpha(*view), 1);
    EXPECT_EQ(UIViewAnimationFrames::inFlightCount(), 0u);
}

TEST_F(UIViewAnimationFramesTest, ARunningValueAnimatedAgainGoesOnFromWhereItShows) {
    UIView::animateWithDuration(1, [&] { view->setAlpha(0); });
    settle(0.5);
    // The new run starts from the 0.5 on show, not from the 0 the view holds. Half a second later
    // it is at 0.5 + 0.5 * 0.5 = 0.75; starting from 0 would give 0.5.
    UIView::animateWithDuration(1, [&] { view->setAlpha(1); });
    EXPECT_NEAR(UIViewAnimationFrames::presentationAlpha(*view), 0.5, 1e-6);
    settle(0.5);
    EXPECT_NEAR(UIViewAnimationFrames::presentationAlpha(*view), 0.75, 1e-6);
}

TEST_F(UIViewAnimationFramesTest, AScreenComingInLetsTheOneBelowShowUntilItIsThere) {
    // A full-window view fading in does not hide the window's lower layers
    // while it is still transparent in the picture.
    auto window = std::make_shared<UIWindow>(CGRect{{0, 0}, {100, 100}});
    auto below = std::make_shared<UIView>(window->bounds());
    auto above = std::make_shared<UIView>(window->bounds());
    above->setBackgroundColor(UIColor::whiteColor());
    window->addSubview(below);
    window->addSubview(above);
    above->setAlpha(0);
    UIView::animateWithDuration(0.4, [&] { above->setAlpha(1); });
    // The view above already holds alpha 1, so index 0 can only come from the alpha on show, which
    // is still 0.
    EXPECT_EQ(window->firstUncoveredSubviewIndex(), 0u);
    settle(0.41);
    EXPECT_EQ(window->firstUncoveredSubviewIndex(), 1u);
}

}  // namespace
}  // namespace kestrin::test
