/*
 * Checks how much of a screen is left once the navigation bar, tab bar and toolbar are taken off,
 * and that an inner view can be pinned into that space. The screens sit in real navigation and tab
 * bar controllers, which are laid out before anything is measured. The device profile is shared by
 * the whole process, so the fixture saves it before each test and puts it back afterwards.
 */
#include "ZMExtensions/UIViewController+LayoutMetrics.h"

#include <memory>

#include <gtest/gtest.h>

#include "platform/foundation/DeviceProfile.h"
#include "platform/uikit/NSLayoutConstraint.h"
#include "platform/uikit/UILayoutSupport.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITabBar.h"
#include "platform/uikit/UITabBarController.h"
#include "platform/uikit/UIToolbar.h"
#include "platform/uikit/UIView.h"
#include "tests/support/MainQueueFixture.h"

namespace {

using platform::CGRect;
using platform::DeviceProfile;
using platform::UINavigationController;
using platform::UITabBarController;
using platform::UIViewController;

// Tests may change the device profile freely, since TearDown restores it even after a failed
// assertion.
class LayoutMetricsTest : public kestrin::test::MainQueueFixture {
protected:
    void SetUp() override {
        MainQueueFixture::SetUp();
        // Read after the base set-up, so that any change made there is part of what is restored.
        saved_ = DeviceProfile::current();
    }
    void TearDown() override {
        DeviceProfile::setCurrent(saved_);
        MainQueueFixture::TearDown();
    }

    // Starts from a default profile, so fields not set here do not carry over from the device used
    // before. Call it before building a Stack, whose views take their size from the current
    // device.
    static void useDevice(DeviceProfile::Idiom idiom, double width, double height) {
        DeviceProfile profile;
        profile.idiom = idiom;
        profile.screenWidth = width;
        profile.screenHeight = height;
        DeviceProfile::setCurrent(profile);
    }

    // A screen inside a navigation controller inside a tab bar controller, laid out.
    struct Stack {
        // The order of the members matters: navigation is built from screen, so screen must be
        // declared first.
        std::shared_ptr<UIViewController> screen = std::make_shared<UIViewController>();
        std::shared_ptr<UINavigationController> navigation = std::make_shared<UINavigationController>(screen);
        std::shared_ptr<UITabBarController> tabs = std::make_shared<UITabBarController>();
        Stack() {
            tabs->setViewControllers({navigation});
            // Laid out from the outside in: the tab bar controller's view settles the space for
            // the navigation view, which then settles its own content.
            tabs->view()->layoutIfNeeded();
            navigation->view()->layoutIfNeeded();
        }
    };

    DeviceProfile saved_;
};

// A screen with no parent controllers has no bars to find, so each height is zero and both
// rectangles equal the full bounds.
TEST_F(LayoutMetricsTest, WithoutBarsEverythingIsTheBounds) {
    auto screen = std::make_shared<UIViewController>();
    EXPECT_EQ(zm::navBarHeight(*screen), 0);
    EXPECT_EQ(zm::tabBarHeight(*screen), 0);
    EXPECT_EQ(zm::toolBarHeight(*screen), 0);
    const CGRect bounds = screen->view()->bounds();
    EXPECT_EQ(zm::frameWithoutBars(*screen), bounds);
    EXPECT_EQ(zm::boundsWithoutBars(*screen), bounds);
}

// A bar takes space from the screen only if it is both visible and translucent. Hiding it or
// making it opaque brings its height to zero.
TEST_F(LayoutMetricsTest, OnlyShownTranslucentBarsCount) {
    Stack s;
    // A copy taken before any bar changes; every expected rectangle below is worked out from it.
    const CGRect b = s.screen->view()->bounds();
    EXPECT_EQ(zm::navBarHeight(*s.screen), 64);  // 44 and the status bar's 20
    EXPECT_EQ(zm::tabBarHeight(*s.screen), 49);
    EXPECT_EQ(zm::toolBarHeight(*s.screen), 0);  // the toolbar starts hidden

    s.navigation->setToolbarHidden(false);
    EXPECT_EQ(zm::toolBarHeight(*s.screen), 44);
    // 64 + 49 + 44 = 157 is lost in height. The frame also moves down by the navigation bar's 64,
    // while the bounds variant below keeps its origin.
    EXPECT_EQ(zm::frameWithoutBars(*s.screen), (CGRect{{b.origin.x, b.origin.y + 64}, {b.size.width, b.size.height - 157}}));
    EXPECT_EQ(zm::boundsWithoutBars(*s.screen), (CGRect{b.origin, {b.size.width, b.size.height - 157}}));

    // The cases build on each other: each change is applied to the state the previous one left, so
    // they cannot be reordered or run alone. The tab bar made opaque in the second case, for
    // example, is why tab is still 0 in the last one.
    struct Case {
        const char* change;
        std::function<void()> apply;
        double nav, tab, tool;
    } cases[] = {
        {"opaque navigation bar", [&] { s.navigation->navigationBar()->setTranslucent(false); }, 0, 49, 44},
        {"opaque tab bar", [&] { s.tabs->tabBar()->setTranslucent(false); }, 0, 0, 44},
        {"hidden toolbar", [&] { s.navigation->setToolbarHidden(true); }, 0, 0, 0},
        {"translucent hidden navigation bar",
         [&] {
             s.navigation->navigationBar()->setTranslucent(true);
             s.navigation->setNavigationBarHidden(true);
         },
         0, 0, 0},
        {"shown again", [&] { s.navigation->setNavigationBarHidden(false); }, 64, 0, 0},
    };
    for (const auto& c : cases) {
        c.apply();
        EXPECT_EQ(zm::navBarHeight(*s.screen), c.nav) << c.change;
        EXPECT_EQ(zm::tabBarHeight(*s.screen), c.tab) << c.change;
        EXPECT_EQ(zm::toolBarHeight(*s.screen), c.tool) << c.change;
        // In the first case 0 + 49 + 44 = 93 is taken from the height, and the frame's origin
        // stays put because only the navigation bar moves it.
        const double lost = c.nav + c.tab + c.tool;
        EXPECT_EQ(zm::frameWithoutBars(*s.screen), (CGRect{{b.origin.x, b.origin.y + c.nav}, {b.size.width, b.size.height - lost}}))
            << c.change;
        EXPECT_EQ(zm::boundsWithoutBars(*s.screen), (CGRect{b.origin, {b.size.width, b.size.height - lost}})) << c.change;
    }
}

// The bars are equally high on phones and tablets, so 113 is lost on each screen: a height of 667
// leaves 554.
TEST_F(LayoutMetricsTest, PhoneAndTabletScreens) {
    struct Case {
        DeviceProfile::Idiom idiom;
        double width, height;
    } cases[] = {
        {DeviceProfile::Idiom::Phone, 375, 667},
        {DeviceProfile::Idiom::Phone, 320, 568},
        {DeviceProfile::Idiom::Pad, 768, 1024},
        {DeviceProfile::Idiom::Pad, 1024, 1366},
    };
    for (const auto& c : cases) {
        // Has to come before the Stack, which lays out its views as it is constructed.
        useDevice(c.idiom, c.width, c.height);
        Stack s;
        EXPECT_EQ(s.screen->view()->bounds(), (CGRect{{0, 0}, {c.width, c.height}})) << c.width;
        EXPECT_EQ(zm::frameWithoutBars(*s.screen), (CGRect{{0, 64}, {c.width, c.height - 64 - 49}})) << c.width;
        EXPECT_EQ(zm::boundsWithoutBars(*s.screen), (CGRect{{0, 0}, {c.width, c.height - 64 - 49}})) << c.width;
    }
}

// Looks at the constraints themselves first, then at the frame they produce. The toolbar is shown
// so that the bottom guide has more than the tab bar to account for.
TEST_F(LayoutMetricsTest, InnerViewIsPinnedBetweenTheLayoutGuides) {
    Stack s;
    s.navigation->setToolbarHidden(false);
    auto inner = std::make_shared<platform::UIView>();
    // Otherwise the view's autoresizing mask would be turned into constraints that compete with
    // the four added here.
    inner->setTranslatesAutoresizingMaskIntoConstraints(false);
    const auto view = s.screen->view();
    // The inner view must be in the hierarchy first, since a constraint needs a common ancestor
    // for its two items.
    view->addSubview(inner);
    zm::addInnerContraintsToView(*s.screen, inner);

    const auto& constraints = view->constraints();
    ASSERT_EQ(constraints.size(), 4u);
    // With no fixed distances, the gaps come from the guides' lengths alone.
    for (const auto& c : constraints) EXPECT_EQ(c->constant(), 0);
    // Horizontal first: the view's two edges.
    using A = platform::NSLayoutAttribute;
    // Either item of a constraint may name the edge, and the two edges may come in either order.
    // This check alone would accept the same edge twice; the full width in the final frame check
    // shows that both are held.
    for (size_t i : {0u, 1u}) {
        const bool leading = constraints[i]->firstAttribute() == A::Leading || constraints[i]->secondAttribute() == A::Leading;
        const bool trailing = constraints[i]->firstAttribute() == A::Trailing || constraints[i]->secondAttribute() == A::Trailing;
        EXPECT_TRUE(leading || trailing) << i;
    }
    // Then the two guides.
    const auto top = s.screen->topLayoutGuide();
    const auto bottom = s.screen->bottomLayoutGuide();
    // The order is fixed here: top guide third, bottom guide fourth.
    EXPECT_TRUE(constraints[2]->firstItemIs(top.get()) || constraints[2]->secondItemIs(top.get()));
    EXPECT_TRUE(constraints[3]->firstItemIs(bottom.get()) || constraints[3]->secondItemIs(bottom.get()));

    view->layoutIfNeeded();
    const CGRect b = view->bounds();
    // The guides' lengths are read from the controller rather than written as numbers, so the
    // check holds for whatever the bars add up to.
    EXPECT_EQ(inner->frame(), (CGRect{{0, top->length()}, {b.size.width, b.size.height - top->length() - bottom->length()}}));
}

}  // namespace
