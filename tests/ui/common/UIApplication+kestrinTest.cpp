// Hiding and showing the status bar's contents for a message shown over it.

#include <gtest/gtest.h>

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIStatusBar.h"
#include "tests/support/uikit/UIKitTestCase.h"
#include "ui/common/UIApplication+kestrin.h"

namespace kestrin::test {
namespace {

using namespace platform;

class TopBarTest : public UIKitTestCase {
protected:
    std::shared_ptr<UIApplication> app = UIApplication::sharedApplication();
    std::shared_ptr<UIStatusBarForegroundView> contents() {
        auto bar = std::dynamic_pointer_cast<UIStatusBar>(topBar(*app));
        return bar ? bar->foregroundView() : nullptr;
    }
};

TEST_F(TopBarTest, HidingAndShowingFadeTheContentsAndTellWhetherTheyShow) {
    ASSERT_TRUE(contents());
    EXPECT_EQ(topBar(*app), topBar(*app)) << "one status bar for the application";
    EXPECT_TRUE(isTopBarVisible(*app));
    struct Step {
        const char* name;
        void (*act)(UIApplication&);
        double alpha;
        bool visible;
    };
    const Step steps[] = {
        {"hidden", hideTopBar, 0.0, false},
        {"shown", showTopBar, 1.0, true},
        {"half faded", [](UIApplication& a) { setTopBarAlpha(a, 0.5); }, 0.5, true},
        {"hidden again", hideTopBar, 0.0, false},
        {"shown again", showTopBar, 1.0, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.act(*app);
        EXPECT_EQ(contents()->alpha(), step.alpha);
        EXPECT_EQ(isTopBarVisible(*app), step.visible);
        EXPECT_EQ(topBar(*app)->alpha(), 1.0) << "only the contents fade, not the bar";
    }
    // Contents moved away (as an overlay slides them out) do not show either.
    contents()->setTransform(CGAffineTransformMakeTranslation(0, -20));
    EXPECT_FALSE(isTopBarVisible(*app));
    contents()->setTransform(CGAffineTransformIdentity);
    EXPECT_TRUE(isTopBarVisible(*app));
}

// The bar's other views (a view of another kind laid over it) keep their
// look: only the contents fade, and only their look says whether they show.
TEST_F(TopBarTest, OnlyTheForegroundViewsOfTheBarFade) {
    ASSERT_TRUE(contents());
    auto other = std::make_shared<UIView>(CGRect{{0, 0}, {40, 20}});
    topBar(*app)->addSubview(other);
    hideTopBar(*app);
    EXPECT_EQ(contents()->alpha(), 0.0);
    EXPECT_EQ(other->alpha(), 1.0);
    EXPECT_FALSE(isTopBarVisible(*app));
    other->setTransform(CGAffineTransformMakeTranslation(0, -20));
    showTopBar(*app);
    EXPECT_EQ(contents()->alpha(), 1.0);
    EXPECT_TRUE(isTopBarVisible(*app)) << "a moved view of another kind does not count";
    other->removeFromSuperview();
}

}  // namespace
}  // namespace kestrin::test
