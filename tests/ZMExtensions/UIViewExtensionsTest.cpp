/*
 * Checks the free functions that look up layout constraints, build visual format strings, place
 * subviews, add motion effects and show a loading overlay. Two small helpers build constraints but
 * attach them to nothing, so a test decides which view holds each one, and the lookups depend on
 * that holder as much as on the items named. Layout is read back through frames after an explicit
 * layout pass, while lookups are compared by pointer, so an equal but different constraint would
 * not pass. The overlay tests also go through the nib registry, which outlives a single test and
 * is emptied after each one.
 */
#include "ZMExtensions/UIView+Extensions.h"

#include <any>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ZMExtensions/LoadingView.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIMotionEffect.h"
#include "platform/uikit/UINib.h"
#include "tests/support/MainQueueFixture.h"

namespace {

using platform::CGRect;
using platform::NSLayoutAttribute;
using platform::NSLayoutConstraint;
using platform::NSLayoutRelation;
using platform::UIView;

// Builds the equation first.a1 = second.a2 + constant, with a multiplier of 1. The result is
// inactive until a view takes it through addConstraint or addConstraints, so building one and
// leaving it out of the tree is a valid step in a test.
std::shared_ptr<NSLayoutConstraint> pin(const std::shared_ptr<platform::UILayoutItem>& first, NSLayoutAttribute a1,
                                        const std::shared_ptr<platform::UILayoutItem>& second, NSLayoutAttribute a2,
                                        double constant) {
    return NSLayoutConstraint::constraintWithItem(first, a1, NSLayoutRelation::Equal, second, a2, 1, constant);
}

// A null second item with NotAnAttribute makes the constant stand for the whole size. This is the
// form that the width and height lookups accept; a size tied to another item's attribute is built
// with pin instead.
std::shared_ptr<NSLayoutConstraint> size(const std::shared_ptr<UIView>& view, NSLayoutAttribute a, double constant) {
    return NSLayoutConstraint::constraintWithItem(view, a, NSLayoutRelation::Equal, nullptr,
                                                  NSLayoutAttribute::NotAnAttribute, 1, constant);
}

// Gives every lookup test the same small tree: one parent with two children. The views carry no
// constraints at first, so whatever a lookup finds was added by the test itself.
class ConstraintLookupTest : public kestrin::test::MainQueueFixture {
protected:
    // The base fixture is set up before any view is made. Both children need the parent, since the
    // edge lookups read the constraints held by the superview.
    void SetUp() override {
        MainQueueFixture::SetUp();
        parent_ = std::make_shared<UIView>(CGRect{{0, 0}, {320, 480}});
        view_ = std::make_shared<UIView>();
        sibling_ = std::make_shared<UIView>();
        parent_->addSubview(view_);
        parent_->addSubview(sibling_);
    }

    std::shared_ptr<UIView> parent_, view_, sibling_;
};

TEST_F(ConstraintLookupTest, EdgesAreMatchedByTheSideTheViewStandsOn) {
    using A = NSLayoutAttribute;
    const auto top = pin(view_, A::Top, parent_, A::Top, 10);
    const auto leading = pin(view_, A::Leading, parent_, A::Leading, 8);
    // Bottom and trailing count only with the view as second item.
    const auto bottomViewFirst = pin(view_, A::Bottom, parent_, A::Bottom, -8);
    // Places the view just as bottomViewFirst does: parent.bottom = view.bottom + 8 is the same
    // equation as view.bottom = parent.bottom - 8. What differs is the item order, with the sign
    // of the constant turned to match.
    const auto bottomViewSecond = pin(parent_, A::Bottom, view_, A::Bottom, 8);
    const auto trailingViewFirst = pin(view_, A::Trailing, parent_, A::Trailing, -4);
    // Another view's top pin in the same superview. It is added last, so a lookup that compared
    // the attribute alone would answer it for view_ as well.
    const auto siblingTop = pin(sibling_, A::Top, parent_, A::Top, 0);
    // bottomViewSecond is held back here, so that the bottom lookup can first be seen to answer
    // null while a bottom constraint with the items the other way round is present.
    parent_->addConstraints({top, leading, bottomViewFirst, trailingViewFirst, siblingTop});

    EXPECT_EQ(zm::getTopConstraint(view_), top);
    EXPECT_EQ(zm::getLeadingConstraint(view_), leading);
    EXPECT_EQ(zm::getBottomConstraint(view_), nullptr);
    EXPECT_EQ(zm::getTrailingConstraint(view_), nullptr);
    parent_->addConstraint(bottomViewSecond);
    EXPECT_EQ(zm::getBottomConstraint(view_), bottomViewSecond);
    EXPECT_EQ(zm::getTopConstraint(sibling_), siblingTop);
}

TEST_F(ConstraintLookupTest, TheLastMatchWins) {
    using A = NSLayoutAttribute;
    const auto first = pin(view_, A::Top, parent_, A::Top, 10);
    // Ties the top to the sibling rather than to the parent. It still counts as the view's top
    // constraint, so the lookup does not ask what the other item is.
    const auto second = pin(view_, A::Top, sibling_, A::Bottom, 4);
    parent_->addConstraints({first, second});
    EXPECT_EQ(zm::getTopConstraint(view_), second);
    const auto h1 = size(view_, A::Height, 30);
    const auto h2 = size(view_, A::Height, 40);
    // Sizes are held by the view itself, not by the superview, and the order of this list decides
    // the answer: h2 comes later and is the one found.
    view_->addConstraints({h1, h2});
    EXPECT_EQ(zm::getHeightConstraint(view_), h2);
}

TEST_F(ConstraintLookupTest, SizesAreConstantsOnTheViewItself) {
    using A = NSLayoutAttribute;
    const auto width = size(view_, A::Width, 100);
    const auto relativeHeight = pin(view_, A::Height, view_, A::Width, 0);  // not a constant size
    const auto heightInParent = size(view_, A::Height, 50);                 // not on the view itself
    view_->addConstraints({width, relativeHeight});
    // The parent holds a constant height that names view_ as its item. The height lookup still
    // answers null, because it reads the constraints of the view and not those of its superview.
    parent_->addConstraint(heightInParent);
    EXPECT_EQ(zm::getWidthConstraint(view_), width);
    EXPECT_EQ(zm::getHeightConstraint(view_), nullptr);

    // Without a superview there is none, even for a constant size on the view.
    auto lonely = std::make_shared<UIView>();
    // The size has the right form and the right holder, so the null answer below can come only
    // from the missing superview.
    lonely->addConstraint(size(lonely, A::Height, 20));
    EXPECT_EQ(zm::getHeightConstraint(lonely), nullptr);
    EXPECT_EQ(zm::getConstraintForLayoutAttribute(lonely, A::Width), nullptr);
}

TEST_F(ConstraintLookupTest, OtherAttributesLookForConstantsInTheSuperview) {
    using A = NSLayoutAttribute;
    const auto centerConstant = size(sibling_, A::CenterX, 5);  // any item: the items are not compared
    const auto centerRelative = pin(view_, A::CenterX, parent_, A::CenterX, 0);
    // The relative constraint names view_ and comes last, yet the constant one on the sibling is
    // answered. Having no second item decides here, not the first item or the position in the
    // list.
    parent_->addConstraints({centerConstant, centerRelative});
    EXPECT_EQ(zm::getConstraintForLayoutAttribute(view_, A::CenterX), centerConstant);
    EXPECT_EQ(zm::getConstraintForLayoutAttribute(view_, A::CenterY), nullptr);
    // A number that no constraint here carries gives null, just as an unused attribute does.
    EXPECT_EQ(zm::getConstraintForLayoutAttribute(view_, static_cast<A>(42)), nullptr);
}

// Compares whole strings, since the layout parser reads them literally. Insets are listed as top,
// left, bottom, right: {10, 20, 30, 40} puts 10 and 30 in the vertical string and 20 and 40 in the
// horizontal one. Whole numbers keep a ".0", and a negative inset gives two dashes in a row, the
// second being its sign.
TEST(VisualFormatTest, ExactFormatStrings) {
    struct Case {
        platform::UIEdgeInsets inset;
        const char* vertical;
        const char* horizontal;
    } cases[] = {
        {{}, "V:|-0.0-[subview]-0.0-|", "H:|-0.0-[subview]-0.0-|"},
        {{10, 20, 30, 40}, "V:|-10.0-[subview]-30.0-|", "H:|-20.0-[subview]-40.0-|"},
        {{2.5, 0.1, 8, 1e-3}, "V:|-2.5-[subview]-8.0-|", "H:|-0.1-[subview]-0.001-|"},
        {{-4, 0, 0, 0}, "V:|--4.0-[subview]-0.0-|", "H:|-0.0-[subview]-0.0-|"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zm::fullScreenVerticalFormat(c.inset), c.vertical);
        EXPECT_EQ(zm::fullScreenHorizontalFormat(c.inset), c.horizontal);
    }
    // The centring formats set a minimum margin on the leading side alone and say nothing of the
    // far side; the centre constraints added with them settle the position.
    EXPECT_EQ(zm::centerVerticalFormat(0), "V:|-(>=0.0)-[subview]");
    EXPECT_EQ(zm::centerHorizontalFormat(0), "H:|-(>=0.0)-[subview]");
    EXPECT_EQ(zm::centerVerticalFormat(12.75), "V:|-(>=12.75)-[subview]");
    // Large values switch to exponent form, and then no ".0" is appended.
    EXPECT_EQ(zm::visualFormatNumber(1e20), "1e+20");
}

class ViewLayoutTest : public kestrin::test::MainQueueFixture {};

TEST_F(ViewLayoutTest, FullScreenViewFillsLessItsInsets) {
    auto parent = std::make_shared<UIView>(CGRect{{0, 0}, {320, 480}});
    auto sub = std::make_shared<UIView>();
    // Two edges for each axis make four constraints, all held by the parent.
    zm::addFullScreenView(parent, sub, {10, 20, 30, 40});
    ASSERT_EQ(parent->subviews().back(), sub);
    EXPECT_FALSE(sub->translatesAutoresizingMaskIntoConstraints());
    EXPECT_EQ(parent->constraints().size(), 4u);
    // Frames change only in a layout pass, so the pass is forced before the frame is read.
    parent->layoutIfNeeded();
    // The origin is left 20 and top 10. The size is what the insets leave: 260 wide and 440 high.
    EXPECT_EQ(sub->frame(), (CGRect{{20, 10}, {320 - 20 - 40, 480 - 10 - 30}}));
    // The vertical constraints come first.
    EXPECT_EQ(parent->constraints().front()->firstAttribute(), NSLayoutAttribute::Top);
}

TEST_F(ViewLayoutTest, CenteredViewKeepsItsSizeAndMargins) {
    auto parent = std::make_shared<UIView>(CGRect{{0, 0}, {320, 480}});
    auto sub = std::make_shared<UIView>();
    // The view needs a size of its own, because the centring formats give minimum margins and no
    // width or height.
    sub->addConstraints({size(sub, NSLayoutAttribute::Width, 100), size(sub, NSLayoutAttribute::Height, 60)});
    zm::addViewCenter(parent, sub);
    parent->layoutIfNeeded();
    // Centred means (320 - 100) / 2 = 110 across and (480 - 60) / 2 = 210 down.
    EXPECT_EQ(sub->frame(), (CGRect{{110, 210}, {100, 60}}));

    // The two centring constraints sit on the superview, superview first.
    int centring = 0;
    // The parent also holds the margin constraints, so the loop skips everything that is not about
    // a centre and counts the rest. Without the count, a parent with no centring constraints would
    // pass.
    for (const auto& c : parent->constraints()) {
        if (c->firstAttribute() != NSLayoutAttribute::CenterX && c->firstAttribute() != NSLayoutAttribute::CenterY)
            continue;
        ++centring;
        EXPECT_TRUE(c->firstItemIs(parent.get()));
        EXPECT_TRUE(c->secondItemIs(sub.get()));
        EXPECT_EQ(c->constant(), 0);
    }
    EXPECT_EQ(centring, 2);

    // Without a superview, centring does nothing.
    auto lonely = std::make_shared<UIView>();
    zm::addCenterConstraint(lonely);
    EXPECT_TRUE(lonely->constraints().empty());
}

TEST_F(ViewLayoutTest, RemovingTheViewsConstraintsLeavesItsSiblingsAndAncestors) {
    using A = NSLayoutAttribute;
    auto grand = std::make_shared<UIView>(CGRect{{0, 0}, {320, 480}});
    auto parent = std::make_shared<UIView>();
    auto view = std::make_shared<UIView>();
    auto a = std::make_shared<UIView>();
    auto b = std::make_shared<UIView>();
    grand->addSubview(parent);
    for (const auto& v : {view, a, b}) parent->addSubview(v);
    const auto viewTop = pin(view, A::Top, parent, A::Top, 0);
    // Names the view as its second item. Together with viewTop this covers both places in which a
    // removal has to look for the view.
    const auto parentBottom = pin(parent, A::Bottom, view, A::Bottom, 0);
    const auto siblings = pin(a, A::Top, b, A::Bottom, 8);
    const auto onAncestor = pin(view, A::Leading, grand, A::Leading, 0);
    const auto ownWidth = size(view, A::Width, 30);
    // The sibling constraint stands between the two that must go, so the removal has to carry on
    // past one that it keeps.
    parent->addConstraints({viewTop, siblings, parentBottom});
    grand->addConstraint(onAncestor);
    view->addConstraint(ownWidth);

    zm::removeConstraintsAllMySuperviewConstraint(view);
    EXPECT_EQ(parent->constraints(), (std::vector<std::shared_ptr<NSLayoutConstraint>>{siblings}));
    EXPECT_TRUE(view->constraints().empty());
    // onAncestor names the view but is held by the grandparent. Removal reaches the direct
    // superview and the view itself, and no higher.
    EXPECT_EQ(grand->constraints().size(), 1u);

    auto lonely = std::make_shared<UIView>();
    lonely->addConstraint(size(lonely, A::Width, 1));
    zm::removeConstraintsAllMySuperviewConstraint(lonely);  // no superview: nothing happens
    EXPECT_EQ(lonely->constraints().size(), 1u);
}

TEST_F(ViewLayoutTest, ParallaxAddsTwoTiltEffectsPerCall) {
    auto view = std::make_shared<UIView>();
    // The first amount is for the vertical tilt, the second for the horizontal one. Each becomes a
    // symmetric range, so 10 gives -10 to 10.
    zm::addParallaxEffect(view, 10, 20);
    ASSERT_EQ(view->motionEffects().size(), 2u);
    const auto vertical = std::dynamic_pointer_cast<platform::UIInterpolatingMotionEffect>(view->motionEffects()[0]);
    const auto horizontal = std::dynamic_pointer_cast<platform::UIInterpolatingMotionEffect>(view->motionEffects()[1]);
    // The casts give null for another kind of effect, so the test stops here before the pointers
    // are used.
    ASSERT_TRUE(vertical && horizontal);
    EXPECT_EQ(vertical->keyPath, "center.y");
    EXPECT_EQ(vertical->type, platform::UIInterpolatingMotionEffectType::TiltAlongVerticalAxis);
    // any_cast needs the exact stored type: a limit stored as an int or a float would throw here
    // rather than compare.
    EXPECT_EQ(std::any_cast<double>(vertical->minimumRelativeValue), -10);
    EXPECT_EQ(std::any_cast<double>(vertical->maximumRelativeValue), 10);
    EXPECT_EQ(horizontal->keyPath, "center.x");
    EXPECT_EQ(horizontal->type, platform::UIInterpolatingMotionEffectType::TiltAlongHorizontalAxis);
    EXPECT_EQ(std::any_cast<double>(horizontal->minimumRelativeValue), -20);
    EXPECT_EQ(std::any_cast<double>(horizontal->maximumRelativeValue), 20);
    // Effects pile up: a second call adds its own pair and leaves the first in place.
    zm::addParallaxEffect(view, 1, 1);
    EXPECT_EQ(view->motionEffects().size(), 4u);
}

TEST_F(ViewLayoutTest, AppearAnimationsEndVisibleAtFullSize) {
    // Both animations share one signature, so a plain list of function pointers runs them through
    // the same checks.
    for (auto animate : {&zm::animateZoomIn, &zm::animateSpring}) {
        auto view = std::make_shared<UIView>();
        view->setAlpha(0.3);
        view->setTransform(platform::CGAffineTransformMakeScale(2, 2));
        // The view starts faint and at double size, so both final values must be set by the call.
        // They are read straight after it, with no wait for the animation to play.
        animate(view, 0.3, 0);
        EXPECT_EQ(view->alpha(), 1);
        EXPECT_TRUE(platform::CGAffineTransformIsIdentity(view->transform()));
    }
}

class LoadingOverlayTest : public kestrin::test::MainQueueFixture {
protected:
    // Registered nibs are found by name through static functions, so one left behind would decide
    // which overlay a later test gets. Both names are dropped even if the test registered neither.
    void TearDown() override {
        platform::UINib::unregisterNib(zm::kLoadingViewNibName);
        platform::UINib::unregisterNib("LoadingView");
        MainQueueFixture::TearDown();
    }
};

TEST_F(LoadingOverlayTest, ShowsOneOverlayPerView) {
    auto view = std::make_shared<UIView>(CGRect{{0, 0}, {200, 100}});
    const auto overlay = zm::ZMshowLoading(view, platform::UIColor::redColor());
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->tag(), zm::kLoadingViewTag);
    EXPECT_EQ(overlay->frame(), view->bounds());
    EXPECT_EQ(overlay->backgroundColor(), platform::UIColor::redColor());
    EXPECT_EQ(overlay->alpha(), 1);
    EXPECT_EQ(view->subviews().back(), overlay);
    EXPECT_TRUE(std::dynamic_pointer_cast<zm::LoadingView>(overlay));

    // A second call answers the same overlay and ignores its colour.
    EXPECT_EQ(zm::ZMshowLoading(view, platform::UIColor::blueColor()), overlay);
    EXPECT_EQ(overlay->backgroundColor(), platform::UIColor::redColor());
    EXPECT_EQ(view->subviews().size(), 1u);

    // The overlay's frame is set once.
    view->setFrame({{0, 0}, {400, 300}});
    EXPECT_EQ(overlay->frame(), (CGRect{{0, 0}, {200, 100}}));
}

TEST_F(LoadingOverlayTest, AnOverlayFoundByTagBelowTheViewIsAnswered) {
    auto view = std::make_shared<UIView>(CGRect{{0, 0}, {200, 100}});
    auto child = std::make_shared<UIView>();
    auto marked = std::make_shared<UIView>();
    // The marked view is a plain UIView two levels down. The tag alone makes it count as the
    // overlay, whatever its class or its depth here.
    marked->setTag(zm::kLoadingViewTag);
    child->addSubview(marked);
    view->addSubview(child);
    EXPECT_EQ(zm::ZMshowLoading(view), marked);
}

TEST_F(LoadingOverlayTest, TheAppsNibIsPreferred) {
    auto appOverlay = std::make_shared<UIView>();
    // The lambda holds the overlay by value, so the registry shares ownership of it until the nib
    // is unregistered.
    platform::UINib::registerNib(zm::kLoadingViewNibName,
                                 [appOverlay](const std::shared_ptr<platform::UIResponder>&) {
                                     return std::vector<std::shared_ptr<UIView>>{appOverlay};
                                 });
    auto view = std::make_shared<UIView>(CGRect{{0, 0}, {50, 50}});
    EXPECT_EQ(zm::ZMshowLoading(view), appOverlay);
    // The app's view came without this tag; the call sets it, which is how a later call can find
    // the overlay again.
    EXPECT_EQ(appOverlay->tag(), zm::kLoadingViewTag);
}

TEST_F(LoadingOverlayTest, TheLibrarysOverlayShowsAnImageView) {
    const auto overlay = zm::LoadingView::loadingView();
    ASSERT_EQ(overlay->subviews().size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<platform::UIImageView>(overlay->subviews().front()));
}

TEST_F(LoadingOverlayTest, NibLoadingViewNeedsItsNib) {
    EXPECT_EQ(zm::nibLoadingView(), nullptr);
    auto loaded = std::make_shared<UIView>();
    platform::UINib::registerNib("LoadingView", [loaded](const std::shared_ptr<platform::UIResponder>&) {
        return std::vector<std::shared_ptr<UIView>>{loaded};
    });
    EXPECT_EQ(zm::nibLoadingView(), loaded);
    // Registering the same name again replaces the earlier factory. A nib that yields no views
    // gives null, the same answer as no nib at all.
    platform::UINib::registerNib("LoadingView", [](const std::shared_ptr<platform::UIResponder>&) {
        return std::vector<std::shared_ptr<UIView>>{};
    });
    EXPECT_EQ(zm::nibLoadingView(), nullptr);
}

}  // namespace
