/*
 * Drives the manager with scroll positions and reads the result from two constraints of a fake
 * cell. A position moves the container's top down and takes the same amount off its height, until
 * the height reaches a minimum. The manager computes from constants captured at the first usable
 * position, so the order of captures, outside changes and resets decides the numbers. Positions
 * are recorded even when nothing can be moved, which lets a paused manager catch up later.
 */
#include "ZMExtensions/ZMAdjustableCellManager.h"

#include <memory>

#include <gtest/gtest.h>

#include "platform/uikit/NSLayoutConstraint.h"

namespace {

using platform::NSLayoutAttribute;
using platform::NSLayoutConstraint;
using platform::NSLayoutRelation;
using platform::UIView;
using zm::ZMAdjustableCellManager;

// A cell stand-in: a container in a superview with a top and a height constraint.
class Delegate : public zm::ZMAdjustableCellManagerProtocol {
public:
    // Builds the height constraint in either case but attaches it only if withHeight is true, so a
    // test can still read its constant when the manager has no way to find it. The top is held by
    // the superview and the height by the container.
    Delegate(double top, double height, bool withHeight = true) {
        superview = std::make_shared<UIView>();
        container = std::make_shared<UIView>();
        superview->addSubview(container);
        topConstraint = NSLayoutConstraint::constraintWithItem(container, NSLayoutAttribute::Top,
                                                               NSLayoutRelation::Equal, superview,
                                                               NSLayoutAttribute::Top, 1, top);
        superview->addConstraint(topConstraint);
        heightConstraint = NSLayoutConstraint::constraintWithItem(container, NSLayoutAttribute::Height,
                                                                  NSLayoutRelation::Equal, nullptr,
                                                                  NSLayoutAttribute::NotAnAttribute, 1, height);
        if (withHeight) container->addConstraint(heightConstraint);
    }
    std::shared_ptr<UIView> adjustableImageView() override { return container; }

    std::shared_ptr<UIView> superview, container;
    std::shared_ptr<NSLayoutConstraint> topConstraint, heightConstraint;
};

TEST(ZMAdjustableCellManagerTest, PositionsMoveTheTopAndShrinkToTheMinimum) {
    struct Case {
        double position;
        double top;
        double height;
    } cases[] = {
        {0, 10, 300},  {50, 60, 250},   {100, 110, 200}, {150, 110, 200},
        {1000, 110, 200}, {-40, -30, 340}, {99.5, 109.5, 200.5},
    };
    auto delegate = std::make_shared<Delegate>(10, 300);
    ZMAdjustableCellManager manager(delegate);
    // One manager runs through all rows, up and back down, so an adjustment added to the previous
    // one would drift. Each row is 10 + p for the top and 300 - p for the height, with p capped at
    // 100: position 50 gives 60 and 250, and 150 gives 110 and 200. A negative position is not
    // capped, so -40 gives -30 and 340.
    for (const auto& c : cases) {
        manager.didScrollToPosition(c.position);
        EXPECT_EQ(delegate->topConstraint->constant(), c.top) << c.position;
        EXPECT_EQ(delegate->heightConstraint->constant(), c.height) << c.position;
        // The bottom edge never moves.
        EXPECT_EQ(c.top + c.height, 310) << c.position;
        EXPECT_EQ(manager.currentPosition(), c.position);
    }
    // The optional is empty until a capture, so it is checked before it is read. The values are
    // those from before the first move, not the last ones set.
    ASSERT_TRUE(manager.initialConstraintValues());
    EXPECT_EQ(*manager.initialConstraintValues(), (ZMAdjustableCellManager::InitialConstraintValues{10, 300}));
}

TEST(ZMAdjustableCellManagerTest, CapturedConstantsStayUntilCleared) {
    auto delegate = std::make_shared<Delegate>(10, 300);
    ZMAdjustableCellManager manager(delegate);
    manager.didScrollToPosition(50);
    // Changes made elsewhere do not move the captured values.
    delegate->topConstraint->setConstant(0);
    delegate->heightConstraint->setConstant(400);
    // Computed from the captured 10 and 300: 10 + 20 = 30 and 300 - 20 = 280. The 0 and 400 set
    // just before are overwritten.
    manager.didScrollToPosition(20);
    EXPECT_EQ(delegate->topConstraint->constant(), 30);
    EXPECT_EQ(delegate->heightConstraint->constant(), 280);
    // Cleared: the next position captures the constants as they are now.
    delegate->topConstraint->setConstant(0);
    delegate->heightConstraint->setConstant(400);
    // Emptying the values does not move anything by itself. The next position captures 0 and 400,
    // which gives 20 and 380.
    manager.setInitialConstraintValues(std::nullopt);
    manager.didScrollToPosition(20);
    EXPECT_EQ(delegate->topConstraint->constant(), 20);
    EXPECT_EQ(delegate->heightConstraint->constant(), 380);
}

TEST(ZMAdjustableCellManagerTest, PausedPositionsApplyWhenResumed) {
    auto delegate = std::make_shared<Delegate>(10, 300);
    ZMAdjustableCellManager manager(delegate);
    manager.didScrollToPosition(20);
    manager.enableConstraintAdjustement(false);
    EXPECT_EQ(delegate->topConstraint->constant(), 30);  // switching off restores nothing
    manager.didScrollToPosition(30);
    // The two paused positions are not queued: the later one replaces the earlier, and only 80 is
    // applied on resuming.
    manager.didScrollToPosition(80);
    EXPECT_EQ(delegate->topConstraint->constant(), 30);
    EXPECT_EQ(delegate->heightConstraint->constant(), 280);
    EXPECT_EQ(manager.currentPosition(), 80);
    // Resuming applies the recorded position at once, without a new scroll: 10 + 80 = 90 and 300 -
    // 80 = 220.
    manager.enableConstraintAdjustement(true);
    EXPECT_EQ(delegate->topConstraint->constant(), 90);
    EXPECT_EQ(delegate->heightConstraint->constant(), 220);
}

TEST(ZMAdjustableCellManagerTest, MissingPiecesOnlyRecordThePosition) {
    // No height constraint: nothing moves and nothing is captured.
    auto noHeight = std::make_shared<Delegate>(10, 300, false);
    ZMAdjustableCellManager manager(noHeight);
    manager.didScrollToPosition(50);
    // The top constraint is present and could move, but moving it alone would shift the bottom
    // edge, so both are needed before either changes.
    EXPECT_EQ(noHeight->topConstraint->constant(), 10);
    EXPECT_FALSE(manager.initialConstraintValues());
    EXPECT_EQ(manager.currentPosition(), 50);

    // No delegate, or a released one.
    ZMAdjustableCellManager orphan;
    orphan.didScrollToPosition(5);
    EXPECT_EQ(orphan.currentPosition(), 5);
    auto gone = std::make_shared<Delegate>(10, 300);
    // Keeps the constraint alive after its delegate is gone, so that its constant can still be
    // read.
    auto constraint = gone->topConstraint;
    ZMAdjustableCellManager released(gone);
    // Drops the last owner. The manager holds no share in the delegate; if it did, the constraint
    // would move to 60 below.
    gone.reset();
    released.didScrollToPosition(50);
    EXPECT_EQ(constraint->constant(), 10);
    EXPECT_FALSE(released.initialConstraintValues());
}

}  // namespace
