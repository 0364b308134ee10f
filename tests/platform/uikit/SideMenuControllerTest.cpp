/*
 * Drives a side menu with synthesized touches and checks where the front view ends up, whether the
 * rear view is hidden and which events reach the delegate. SetUp builds the menu from two plain
 * view controllers and shows it in a window, so the tests start from a closed menu. A gesture is
 * followed by settle before its results are read.
 */
#include "platform/terminal/TouchSynthesizer.h"
#include "platform/uikit/SideMenuController.h"
#include "tests/support/uikit/UIKitTestCase.h"

namespace kestrin::test {
namespace {

using platform::SideMenuController;

// What the side menu asked and told its owner.
class MenuOwner : public platform::SideMenuControllerDelegate {
public:
    // Answers from a plain field, so a test can turn gestures off after the menu is already on
    // screen.
    bool sideMenuGestureShouldBegin(SideMenuController&) override { return allows; }
    void sideMenuPanBegan(SideMenuController&) override { events.push_back("began"); }
    void sideMenuPanEnded(SideMenuController&) override { events.push_back("ended"); }
    bool allows = true;
    std::vector<std::string> events;
};

class SideMenuControllerTest : public UIKitTestCase {
protected:
    void SetUp() override {
        UIKitTestCase::SetUp();
        menu = std::make_shared<SideMenuController>(std::make_shared<platform::UIViewController>(),
                                                    std::make_shared<platform::UIViewController>());
        // The fixture holds the owner itself, so the delegate outlives the menu's use of it
        // whatever kind of reference the menu keeps.
        menu->setDelegate(owner);
        window = showInWindow(menu);
        settle();
    }
    void TearDown() override {
        // The window goes first, then the menu it shows, and the base class cleans up last, in the
        // reverse order of SetUp.
        window.reset();
        menu.reset();
        UIKitTestCase::TearDown();
    }
    void swipeRight() {
        platform::TouchSynthesizer().swipe({20, 300}, {300, 300});
        settle(1);
    }
    double frontX() const { return menu->frontViewController()->view()->frame().origin.x; }

    std::shared_ptr<MenuOwner> owner = std::make_shared<MenuOwner>();
    std::shared_ptr<SideMenuController> menu;
    std::shared_ptr<platform::UIWindow> window;
};

TEST_F(SideMenuControllerTest, APanRevealsTheRearAndATapClosesIt) {
    EXPECT_FALSE(menu->isRearRevealed());
    EXPECT_TRUE(menu->rearViewController()->view()->isHidden()) << "the rear waits hidden behind the front";
    swipeRight();
    EXPECT_TRUE(menu->isRearRevealed());
    EXPECT_EQ(frontX(), SideMenuController::kRearRevealWidth);
    EXPECT_FALSE(menu->rearViewController()->view()->isHidden());
    EXPECT_EQ(owner->events, (std::vector<std::string>{"began", "ended"}));

    // With the menu open the front view starts at kRearRevealWidth, so a point 20 further right
    // lands on the strip of it that is still visible.
    platform::TouchSynthesizer().tapAtPoint({SideMenuController::kRearRevealWidth + 20, 300});
    settle(1);
    EXPECT_FALSE(menu->isRearRevealed());
    EXPECT_EQ(frontX(), 0);
}

TEST_F(SideMenuControllerTest, TheOwnerCanRefuseTheGestures) {
    owner->allows = false;
    swipeRight();
    EXPECT_FALSE(menu->isRearRevealed());
    EXPECT_EQ(frontX(), 0);
    // Refusal comes before the pan starts, so there is neither a "began" nor an "ended".
    EXPECT_TRUE(owner->events.empty());
    // The owner refuses gestures only; the menu still opens from code.
    menu->revealToggle(false);
    EXPECT_TRUE(menu->isRearRevealed());
}

}  // namespace
}  // namespace kestrin::test
