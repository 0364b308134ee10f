/*
 * Checks a pull-to-refresh control whose picture fades in, moves, turns and grows with the pull,
 * and then spins while a refresh runs. The control works out the pull from its own frame, so the
 * fixture moves the frame and sends a scroll event, after which the tests read alphas, centres and
 * transforms. Refreshing adds a second mode: the spin owns the transform until it has ended, and
 * the pull takes it back at the next scroll event. Time passes only through settle(), in steps
 * matched to the 0.3 second quarter turns.
 */
#include "ZMExtensions/ZMRefreshControl.h"

#include <cmath>
#include <memory>
#include <numbers>

#include <gtest/gtest.h>

#include "ZMUITestCase.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIViewAnimationTiming.h"

namespace {

using zm::ZMRefreshControl;
constexpr double kPi = std::numbers::pi;

class ZMRefreshControlTest : public zm::test::ZMUITestCase {
protected:
    void SetUp() override {
        ZMUITestCase::SetUp();
        control_ = ZMRefreshControl::create(platform::CGRect{{0, 0}, {320, 60}},
                                            platform::UIImage::imageWithSize({35, 35}));
    }

    // The list pulled down by `pull` points: the control's frame lies that far above 0.
    void pull(double points) {
        // Only the frame carries the pull; the scroll view handed over below keeps its default
        // state throughout.
        auto f = control_->frame();
        f.origin.y = -points;
        control_->setFrame(f);
        control_->scrollViewDidScroll(scrollView_);
    }

    // The angle of a rotation-and-scale transform.
    double angle() const {
        // For a transform with scale s and angle r, a is s * cos(r) and b is s * sin(r), so a
        // positive scale cancels out. The result lies between -pi and pi, and a scale of 0 leaves
        // no angle to read.
        const auto t = control_->animatedView->transform();
        return std::atan2(t.b, t.a);
    }

    std::shared_ptr<ZMRefreshControl> control_;
    platform::UIScrollView scrollView_;
};

TEST_F(ZMRefreshControlTest, BuildsContainerPictureAndOverlay) {
    ASSERT_TRUE(control_->refreshContainerView && control_->overlayView && control_->animatedView);
    EXPECT_EQ(control_->bounds().size.width, 320);
    EXPECT_EQ(control_->refreshContainerView->superview(), control_);
    // Later subviews are drawn over earlier ones, so the order in this list matters.
    const auto& inside = control_->refreshContainerView->subviews();
    ASSERT_EQ(inside.size(), 2u);
    EXPECT_EQ(inside[0], control_->animatedView);
    EXPECT_EQ(inside[1], control_->overlayView);  // over the picture
    EXPECT_TRUE(control_->refreshContainerView->clipsToBounds());
    EXPECT_EQ(control_->animatedView->bounds().size, (platform::CGSize{35, 35}));
    EXPECT_EQ(control_->tintColor, platform::UIColor::clearColor());
    EXPECT_FALSE(control_->isRefreshControlAnimating);
}

TEST_F(ZMRefreshControlTest, APullTable) {
    struct Row {
        double pull, overlayAlpha, pictureAlpha, centreY, ratio, containerHeight;
    };
    // The ratio is pull / 140, at most 1, and the overlay's alpha is 1 minus that. The picture's
    // centre is at half the pull, at most 30, and its alpha is centre / 30: a pull of 20 gives 10
    // and 10 / 30, written here as 1 - 20 / 30. Only the container and overlay heights keep
    // growing past 140.
    const Row rows[] = {
        {0, 1, 0, 0, 0, 0},
        {20, 1 - 20.0 / 140, 1 - 20.0 / 30, 10, 20.0 / 140, 20},
        {60, 1 - 60.0 / 140, 1, 30, 60.0 / 140, 60},
        {70, 0.5, 1, 30, 0.5, 70},
        {140, 0, 1, 30, 1, 140},
        {300, 0, 1, 30, 1, 300},
    };
    // The rows share one control, so this also shows that a result depends on the current pull and
    // not on the one before.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pull);
        pull(row.pull);
        EXPECT_NEAR(control_->overlayView->alpha(), row.overlayAlpha, 1e-9);
        EXPECT_NEAR(control_->animatedView->alpha(), row.pictureAlpha, 1e-9);
        EXPECT_NEAR(control_->animatedView->center().y, row.centreY, 1e-9);
        EXPECT_NEAR(control_->animatedView->center().x, 160, 1e-9);
        // A full ratio is a quarter turn: a pull of 70 gives 0.5 * pi / 2 = pi / 4.
        EXPECT_NEAR(control_->currentAngle, row.ratio * kPi / 2, 1e-9);
        EXPECT_NEAR(control_->currentScale, row.ratio, 1e-9);
        EXPECT_EQ(control_->refreshContainerView->frame().size.height, row.containerHeight);
        EXPECT_EQ(control_->overlayView->frame().size.height, row.containerHeight);
        EXPECT_EQ(control_->animatedView->transform(), control_->currentTransform());
    }
}

TEST_F(ZMRefreshControlTest, PullingUpOrNotAtAllIsNoPull) {
    pull(-40);  // the frame lies below 0
    EXPECT_DOUBLE_EQ(control_->overlayView->alpha(), 1);
    EXPECT_DOUBLE_EQ(control_->animatedView->alpha(), 0);
    EXPECT_DOUBLE_EQ(control_->currentScale, 0);
    // A negative pull counts as 0, so the height never goes below zero.
    EXPECT_EQ(control_->refreshContainerView->frame().size.height, 0);
}

TEST_F(ZMRefreshControlTest, TransformIsRotationThenScale) {
    // Set by hand, without a scroll event, since currentTransform() reads just these two fields; a
    // comes out as 0.5 * cos(pi / 4), about 0.354.
    control_->currentAngle = kPi / 4;
    control_->currentScale = 0.5;
    const auto t = control_->currentTransform();
    EXPECT_EQ(t, platform::CGAffineTransformConcat(platform::CGAffineTransformMakeRotation(kPi / 4),
                                                   platform::CGAffineTransformMakeScale(0.5, 0.5)));
}

TEST_F(ZMRefreshControlTest, RefreshingSpinsAQuarterTurnEveryThreeTenthsUntilItEnds) {
    pull(70);
    control_->beginRefreshing();
    // Starting from code does not spin until the next scroll event.
    settle(1);
    EXPECT_FALSE(control_->isRefreshControlAnimating);
    // This scroll event finds the control refreshing and starts the spin from the angle of the
    // pull, pi / 4. The view's transform already holds the end of the running step, so angle()
    // reads 3 * pi / 4 at once.
    pull(70);
    EXPECT_TRUE(control_->isRefreshControlAnimating);
    EXPECT_DOUBLE_EQ(control_->currentScale, 1);
    // Full size at the pull's angle, then a quarter turn further.
    EXPECT_NEAR(angle(), kPi / 4 + kPi / 2, 1e-9);
    settle(0.3);
    EXPECT_NEAR(angle(), kPi / 4 + kPi - 2 * kPi, 1e-9);  // atan2 wraps past pi
    // Scroll events during the spin leave the transform alone.
    const auto during = control_->animatedView->transform();
    // The position still follows the pull during the spin: 20 / 2 = 10. Only the turn and the
    // scale are held back.
    pull(20);
    EXPECT_EQ(control_->animatedView->transform(), during);
    EXPECT_NEAR(control_->animatedView->center().y, 10, 1e-9);

    // Ending mid-step: the step finishes, then the pull takes over again.
    settle(0.1);
    // By now 0.4 seconds of spin have passed and the second step ends at 0.6, so the control is
    // still animating here and stops after the next 0.2.
    control_->endRefreshing();
    EXPECT_TRUE(control_->isRefreshControlAnimating);
    settle(0.2);
    EXPECT_FALSE(control_->isRefreshControlAnimating);
    pull(70);
    EXPECT_EQ(control_->animatedView->transform(), control_->currentTransform());
}

// Without an image create() builds no inner views, and a scroll event must neither fail on the
// null views nor make them.
TEST_F(ZMRefreshControlTest, AControlWithoutViewsIgnoresScrollEvents) {
    auto bare = ZMRefreshControl::create(platform::CGRect{{0, 0}, {200, 60}});
    EXPECT_EQ(bare->bounds().size.width, 200);
    EXPECT_FALSE(bare->animatedView);
    bare->scrollViewDidScroll(scrollView_);
    EXPECT_TRUE(bare->subviews().empty());
}

}  // namespace
