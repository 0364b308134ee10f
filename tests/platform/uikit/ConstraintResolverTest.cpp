/*
 * Checks how layout constraints become frames, from the visual format strings that create them to
 * the layout pass that solves them. Most tests add constraints to a 320 by 480 container, run
 * layoutIfNeeded() and compare the child's frame with values worked out by hand. Others look at
 * the constraints themselves: the order of their items, their errors, and the view that owns them
 * once active. The last test covers autoresizing masks, which move views on a size change without
 * explicit constraints.
 */
#include <gtest/gtest.h>

#include "platform/graphics/NSString+UIStringDrawing.h"
#include "platform/uikit/NSLayoutConstraint.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UILayoutSupport.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIView.h"
#include "tests/support/uikit/UIKitTestCase.h"

namespace kestrin::test {
namespace {

using namespace platform;
using Items = std::map<std::string, std::shared_ptr<UILayoutItem>>;

class ConstraintResolverTest : public UIKitTestCase {
protected:
    void SetUp() override {
        UIKitTestCase::SetUp();
        container = std::make_shared<UIView>(CGRect{{0, 0}, {320, 480}});
        child = std::make_shared<UIView>(CGRect{{5, 5}, {10, 10}});
        // Without this the child's starting frame would itself count as constraints and compete
        // with those under test. That frame, 10 by 10 at (5, 5), matches none of the expected
        // results, so a layout that did nothing would be noticed.
        child->setTranslatesAutoresizingMaskIntoConstraints(false);
        container->addSubview(child);
    }
    // The constraints go on the container, so the named views must be the container's own
    // descendants. There are no metrics here, so spacings and sizes must be written as numbers.
    void format(const std::string& text, const Items& views) {
        container->addConstraints(NSLayoutConstraint::constraintsWithVisualFormat(text, 0, {}, views));
    }
    std::shared_ptr<UIView> container;
    std::shared_ptr<UIView> child;
};

TEST_F(ConstraintResolverTest, EdgesPinnedWithConstants) {
    format("V:|-10.0-[subview]-30.0-|", {{"subview", child}});
    format("H:|-20.0-[subview]-40.0-|", {{"subview", child}});
    container->layoutIfNeeded();
    // Width is 320 - 20 - 40 = 260 and height is 480 - 10 - 30 = 440.
    EXPECT_EQ(child->frame(), CGRectMake(20, 10, 260, 440));
    // A new constant moves the view at the next layout.
    container->constraints().front()->setConstant(50);
    container->layoutIfNeeded();
    EXPECT_EQ(child->frame().origin.y, 50);
}

TEST_F(ConstraintResolverTest, VisualFormatWritesTheEdgesAsThePlatformDoes) {
    auto made = NSLayoutConstraint::constraintsWithVisualFormat("V:|-8-[v]-8-|", 0, {}, {{"v", child}});
    ASSERT_EQ(made.size(), 2u);
    // Top: the view is the first item; bottom: the superview is.
    EXPECT_TRUE(made[0]->firstItemIs(child.get()));
    EXPECT_EQ(made[0]->firstAttribute(), NSLayoutAttribute::Top);
    EXPECT_TRUE(made[0]->secondItemIs(container.get()));
    EXPECT_TRUE(made[1]->firstItemIs(container.get()));
    EXPECT_EQ(made[1]->firstAttribute(), NSLayoutAttribute::Bottom);
    EXPECT_TRUE(made[1]->secondItemIs(child.get()));
    // With the superview as first item the equation reads container bottom = view bottom + 8, so
    // the gap stays positive on both edges.
    EXPECT_EQ(made[1]->constant(), 8);
}

TEST_F(ConstraintResolverTest, FixedSizeAndCentring) {
    // A constraint without a second item is an absolute size: the constant alone gives the width
    // of 100.
    container->addConstraint(NSLayoutConstraint::constraintWithItem(child, NSLayoutAttribute::Width,
                                                                     NSLayoutRelation::Equal, nullptr,
                                                                     NSLayoutAttribute::NotAnAttribute, 1, 100));
    format("V:[v(==60)]", {{"v", child}});
    for (auto a : {NSLayoutAttribute::CenterX, NSLayoutAttribute::CenterY}) {
        container->addConstraint(NSLayoutConstraint::constraintWithItem(container, a, NSLayoutRelation::Equal, child,
                                                                         a, 1, 0));
    }
    container->layoutIfNeeded();
    // Centring leaves equal margins: (320 - 100) / 2 = 110 and (480 - 60) / 2 = 210.
    EXPECT_EQ(child->frame(), CGRectMake(110, 210, 100, 60));
}

TEST_F(ConstraintResolverTest, ProportionalSizeToTheSuperview) {
    container->addConstraint(NSLayoutConstraint::constraintWithItem(child, NSLayoutAttribute::Width,
                                                                     NSLayoutRelation::Equal, container,
                                                                     NSLayoutAttribute::Width, 0.5, 0));
    // Ties the height to the child's own width, so the height can only be known after the width:
    // 0.5 * 320 = 160, then 160 again.
    container->addConstraint(NSLayoutConstraint::constraintWithItem(child, NSLayoutAttribute::Height,
                                                                     NSLayoutRelation::Equal, child,
                                                                     NSLayoutAttribute::Width, 1, 0));
    format("H:|[v]", {{"v", child}});
    format("V:|-(20)-[v]", {{"v", child}});
    container->layoutIfNeeded();
    EXPECT_EQ(child->frame(), CGRectMake(0, 20, 160, 160));
}

TEST_F(ConstraintResolverTest, SiblingsChainedWithStandardSpacing) {
    auto button = std::make_shared<UIView>();
    button->setTranslatesAutoresizingMaskIntoConstraints(false);
    container->addSubview(button);
    format("H:|-[label]-[button(==60)]-|", {{"label", child}, {"button", button}});
    format("V:|-[label(==30)]", {{"label", child}});
    format("V:|-[button(==label)]", {{"label", child}, {"button", button}});
    container->layoutIfNeeded();
    // A bare dash means 20 points at the superview's edge and 8 between siblings. The button
    // starts at 320 - 20 - 60 = 240, and its height of 30 is taken over from the label.
    EXPECT_EQ(button->frame(), CGRectMake(240, 20, 60, 30));
    // The label has no width of its own and fills what remains: 240 - 8 - 20 = 212.
    EXPECT_EQ(child->frame(), CGRectMake(20, 20, 212, 30));
}

TEST_F(ConstraintResolverTest, InequalitiesBoundWhatTheRestLeavesOpen) {
    auto label = std::make_shared<UILabel>();
    label->setText("Hello");  // intrinsic width: the measured text, rounded up
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    container->addSubview(label);
    format("V:|-(>=0.0)-[subview]", {{"subview", label}});
    format("H:|-(>=100.0)-[subview]", {{"subview", label}});
    // Nothing here fixes a size or an exact position. The label's size has to come from its text,
    // and the open margins settle on their lower bounds of 100 and 0.
    container->layoutIfNeeded();
    EXPECT_EQ(label->frame().size.width, UIStringDrawing::sizeWithFont("Hello", label->font()).width);
    EXPECT_GT(label->frame().size.width, 0);
    EXPECT_EQ(label->frame().origin.x, 100);  // pushed to its minimum margin
    EXPECT_EQ(label->frame().origin.y, 0);
}

TEST_F(ConstraintResolverTest, LayoutGuidesOfAController) {
    auto screen = std::make_shared<UIViewController>();
    auto nav = std::make_shared<UINavigationController>(screen);
    showInWindow(nav);
    auto inner = std::make_shared<UIView>();
    inner->setTranslatesAutoresizingMaskIntoConstraints(false);
    screen->view()->addSubview(inner);
    // Layout guides are not views, but they can be named in a format string like any other layout
    // item.
    Items views{{"topLayoutGuide", screen->topLayoutGuide()},
                {"bottomLayoutGuide", screen->bottomLayoutGuide()},
                {"innerView", inner}};
    screen->view()->addConstraints(NSLayoutConstraint::constraintsWithVisualFormat("H:|-0-[innerView]-0-|", 0, {}, views));
    screen->view()->addConstraints(NSLayoutConstraint::constraintsWithVisualFormat(
        "V:[topLayoutGuide]-0-[innerView]-0-[bottomLayoutGuide]", 0, {}, views));
    screen->view()->layoutIfNeeded();
    EXPECT_EQ(screen->topLayoutGuide()->length(), 64);
    // The top guide takes 64 of the 667 points and the bottom guide takes none, which leaves a
    // height of 603.
    EXPECT_EQ(inner->frame(), CGRectMake(0, 64, 375, 667 - 64));
}

TEST_F(ConstraintResolverTest, BadFormatsAnswerNothingWithAnError) {
    // In order: an unclosed bracket, a name not in the views map, an unknown axis letter, a metric
    // that was not passed, and a format without any view.
    const char* bad[] = {"H:|-[v", "H:|-[missing]-|", "X:[v]", "H:[v]-(abc)-|", "H:|-8-|"};
    for (const char* text : bad) {
        Error error;
        auto made = NSLayoutConstraint::constraintsWithVisualFormat(text, 0, {}, {{"v", child}}, &error);
        // A bad format must give no constraints at all, not the part that was read before the
        // mistake.
        EXPECT_TRUE(made.empty()) << text;
        EXPECT_FALSE(error.localizedDescription().empty()) << text;
    }
    // Metrics may stand for numbers.
    auto made = NSLayoutConstraint::constraintsWithVisualFormat("H:|-m-[v(w@750)]", 0, {{"m", 12}, {"w", 40}},
                                                                {{"v", child}});
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0]->constant(), 12);
    EXPECT_EQ(made[1]->constant(), 40);
    EXPECT_EQ(made[1]->priority(), 750);
}

TEST_F(ConstraintResolverTest, ActivationFindsTheCommonAncestor) {
    auto sibling = std::make_shared<UIView>();
    container->addSubview(sibling);
    // The two items are siblings, so neither can hold the constraint. Activation walks up to the
    // container, and deactivation must take it off there again.
    auto c = NSLayoutConstraint::constraintWithItem(child, NSLayoutAttribute::Top, NSLayoutRelation::Equal, sibling,
                                                    NSLayoutAttribute::Bottom, 1, 8);
    c->setActive(true);
    EXPECT_EQ(c->ownerView(), container);
    c->setActive(false);
    EXPECT_TRUE(container->constraints().empty());
    // This one concerns a single view, which is then its own nearest owner.
    auto width = NSLayoutConstraint::constraintWithItem(child, NSLayoutAttribute::Width, NSLayoutRelation::Equal,
                                                        nullptr, NSLayoutAttribute::NotAnAttribute, 1, 30);
    width->setActive(true);
    EXPECT_EQ(width->ownerView(), child);
}

TEST_F(ConstraintResolverTest, AutoresizingMasksFollowTheSuperviewsSize) {
    auto flexible = std::make_shared<UIView>(CGRect{{10, 10}, {300, 100}});
    flexible->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleBottomMargin);
    auto pinnedRight = std::make_shared<UIView>(CGRect{{270, 400}, {40, 40}});
    pinnedRight->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleTopMargin);
    container->addSubview(flexible);
    container->addSubview(pinnedRight);
    // The container grows from 320 to 480 in width and shrinks from 480 to 320 in height, so both
    // directions of change are covered.
    container->setFrame({{0, 0}, {480, 320}});
    // The fixed margins of 10 left and right stay, giving a width of 480 - 20 = 460. The height
    // stays at 100 because the bottom margin takes up the change.
    EXPECT_EQ(flexible->frame(), CGRectMake(10, 10, 460, 100));
    // The right margin of 10 and the bottom margin of 40 are kept: x = 480 - 10 - 40 = 430 and y =
    // 320 - 40 - 40 = 240.
    EXPECT_EQ(pinnedRight->frame(), CGRectMake(430, 240, 40, 40));
}

}  // namespace
}  // namespace kestrin::test
