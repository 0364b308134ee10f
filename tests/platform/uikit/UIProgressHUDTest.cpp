/*
 * Checks when a progress HUD appears and goes away, and what it draws inside its box. Tests let
 * time pass with settle() and look at the HUD between steps, so the waits are chosen to fall
 * clearly on one side of each limit. They use a fresh 320 by 480 host view per test, which the
 * set-up does not place in a window.
 */
#include "platform/uikit/UIProgressHUD.h"

#include <cmath>

#include <gtest/gtest.h>

#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIRoundProgressView.h"
#include "tests/support/uikit/UIKitTestCase.h"

namespace kestrin::test {
namespace {

using namespace platform;

class UIProgressHUDTest : public UIKitTestCase {
protected:
    void SetUp() override {
        UIKitTestCase::SetUp();
        host = std::make_shared<UIView>(CGRect{{0, 0}, {320, 480}});
    }
    std::shared_ptr<UIView> host;
};

TEST_F(UIProgressHUDTest, GraceTimeShowsOnlyWorkThatOutlastsIt) {
    struct Case {
        const char* name;
        double hideAfter;
        bool everShown;
    };
    for (const Case& c : {Case{"quick work", 0.2, false}, Case{"long work", 0.8, true}}) {
        SCOPED_TRACE(c.name);
        auto hud = std::make_shared<UIProgressHUD>(host);
        hud->graceTime = 0.5;
        hud->removeFromSuperViewOnHide = true;
        host->addSubview(hud);
        bool shown = false;
        hud->show(false);
        // The quick case is watched for 0.2 s, inside the 0.5 s grace time, so it must not show;
        // the long one is still polled after 0.5 s.
        for (double t = 0; t < c.hideAfter; t += 0.1) {
            settle(0.1);
            shown = shown || hud->isShowing();
        }
        hud->hide(false);
        settle(1);
        EXPECT_EQ(shown, c.everShown);
        EXPECT_TRUE(hud->isFinished());
        EXPECT_FALSE(hud->superview());
    }
}

TEST_F(UIProgressHUDTest, MinimumShowTimeHoldsTheHide) {
    auto hud = UIProgressHUD::showHUDAddedTo(host, false);
    ASSERT_TRUE(hud);
    // Set after showing, yet it still governs the hide: asked for at 0.3 s, not done at 0.9 s,
    // done at 1.1 s.
    hud->minShowTime = 1.0;
    bool completed = false;
    hud->completionBlock = [&] { completed = true; };
    settle(0.3);
    hud->hide(false);
    EXPECT_TRUE(hud->superview()) << "shown for 0.3 s only";
    settle(0.6);
    EXPECT_FALSE(completed);
    settle(0.2);
    EXPECT_TRUE(completed);
    EXPECT_FALSE(hud->superview());
    EXPECT_FALSE(UIProgressHUD::HUDForView(*host));
}

TEST_F(UIProgressHUDTest, ModesPickTheirIndicatorAndTheBoxFitsTheLabels) {
    auto hud = UIProgressHUD::showHUDAddedTo(host, false);
    EXPECT_TRUE(std::dynamic_pointer_cast<UIActivityIndicatorView>(hud->indicator()));
    hud->setMode(UIProgressHUDMode::Determinate);
    hud->setProgress(1.7f);
    // Fetched again because a change of mode replaces the indicator.
    auto round = std::dynamic_pointer_cast<UIRoundProgressView>(hud->indicator());
    ASSERT_TRUE(round);
    EXPECT_EQ(round->progress(), 1.0f) << "clamped";
    hud->setMode(UIProgressHUDMode::Text);
    EXPECT_FALSE(hud->indicator());
    hud->setLabelText("Copied to the clipboard");
    // The box is read only after layout, which sizes it to the new text.
    hud->layoutIfNeeded();
    const CGRect box = hud->boxFrame();
    EXPECT_GT(box.size.width, hud->label()->frame().size.width);
    // Centred, rounded to whole points.
    EXPECT_EQ(box.origin.x, std::round((320 - box.size.width) / 2));
    EXPECT_EQ(box.origin.y, std::round((480 - box.size.height) / 2));

    // The front-most of several HUDs is the view's HUD.
    auto second = UIProgressHUD::showHUDAddedTo(host, false);
    // The first HUD was never hidden, so both are in the host and the later one is in front.
    EXPECT_EQ(UIProgressHUD::HUDForView(*host), second);
    EXPECT_EQ(UIProgressHUD::allHUDsForView(*host).size(), 2u);
}

}  // namespace
}  // namespace kestrin::test
