/*
 * Takes the door from launch through unlocking and locking: wrong, right and decoy codes, the
 * lock-out, a fingerprint, the phone's tabs, the tablet's split view and requests to lock. The
 * tests act through typed codes, commands and posted notifications, then read the result from the
 * door, the screen text, the recorded announcements and the calls made to the services. Whatever
 * decides how the app starts, such as the device kind, an activated Touch ID or a removed
 * installation, has to be set before launch.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "auth/TouchIDManager.h"
#include "platform/foundation/DeviceFolder.h"
#include "platform/uikit/UISplitViewController.h"
#include "platform/uikit/UITabBarController.h"
#include "store/AuthenticationManagement.h"
#include "store/ContextManagement.h"
#include "store/EncFileManagement.h"
#include "tests/shell/DoorAppFixture.h"
#include "ui/auth/LoginController.h"
#include "ui/sharing/SharingSendSteps.h"

namespace kestrin::test {
namespace {

TEST_F(DoorAppTest, AWrongCodeThenTheRightOneOpensTheTabBarOnAllItems) {
    launch();
    EXPECT_TRUE(door->isLocked());
    EXPECT_NE(screenText().find("Enter your passcode"), std::string::npos) << screenText();
    picture("door-pin.png");

    enterCode("1111");
    EXPECT_TRUE(door->isLocked());
    EXPECT_FALSE(AuthenticationManagement::isAuthenticated());
    EXPECT_FALSE(announced(kLockDoorWillOpenNotification));
    // Counts afresh at each call because it captures by reference: 0 after the wrong code, 1 after
    // the right one.
    const auto toldExtension = [&] {
        return std::count(services->calls.begin(), services->calls.end(), "mainVaultDidUnlock");
    };
    EXPECT_EQ(toldExtension(), 0);

    enterCode(kPasscode);
    // The extension's lock-out of wrong codes ends with the main vault open.
    EXPECT_EQ(toldExtension(), 1);
    EXPECT_FALSE(door->isLocked());
    EXPECT_TRUE(AuthenticationManagement::isAuthenticated());
    EXPECT_TRUE(announced(kLockDoorWillOpenNotification));
    EXPECT_TRUE(announced(kLockDoorDidOpenNotification));
    ASSERT_TRUE(door->embededTabController());
    // The index starts at 0, so 2 is the third tab, the one whose title is looked for below.
    EXPECT_EQ(door->embededTabController()->selectedIndex(), 2);
    const std::string opened = screenText();
    EXPECT_NE(opened.find("All items"), std::string::npos) << opened;
    EXPECT_EQ(opened.find("Enter your passcode"), std::string::npos) << opened;
    picture("tab-bar.png");
}

TEST_F(DoorAppTest, ThreeWrongCodesLockOutUntilTheTimeRunsOut) {
    launch();
    for (int i = 0; i < 3; ++i) enterCode("1111");
    EXPECT_NE(screenText().find("Too many wrong passcodes"), std::string::npos) << screenText();
    // The step has to outlast the lock-out, or the right code below would meet it still running.
    run("advance 16");
    enterCode(kPasscode);
    EXPECT_FALSE(door->isLocked()) << screenText();
}

TEST_F(DoorAppTest, AFingerprintMatchUnlocks) {
    // Activation needs the passcode and comes before launch, so the door already finds Touch ID
    // turned on when it opens its login screen.
    ASSERT_TRUE(TouchIDManager::activateTouchIDWithPassword(kPasscode));
    launch();
    run("fingerprint match");
    run("tap Touch ID");
    // Unlocking need not be finished when the tap returns, so the condition settles a little on
    // each try until the door is open.
    ASSERT_TRUE(waitFor([&] { settle(0.1); return !door->isLocked(); })) << screenText();
    EXPECT_TRUE(AuthenticationManagement::isAuthenticated());
}

TEST_F(DoorAppTest, TheDecoyCodeOpensTheDecoyVault) {
    launch();
    enterCode(kDecoyPasscode);
    EXPECT_FALSE(door->isLocked());
    // The door is open and authenticated for either vault; this state is what tells the decoy from
    // the main one.
    EXPECT_TRUE(ContextManagement::sharedInstance()->fakeSafeState());
    EXPECT_TRUE(AuthenticationManagement::isAuthenticated());
    // The decoy code lifts nothing of the extension's lock-out.
    EXPECT_EQ(std::count(services->calls.begin(), services->calls.end(), "mainVaultDidUnlock"), 0);
}


TEST_F(DoorAppTest, ATabletShowsTheSplitView) {
    useTablet();
    launch();
    // The split view exists while the door is still locked, and takes the place of the tab
    // controller instead of joining it.
    ASSERT_TRUE(door->mySplitViewController());
    EXPECT_FALSE(door->embededTabController());
    unlock();
    EXPECT_EQ(door->mySplitViewController()->viewControllers().size(), 2u);
    // In portrait the category list waits behind the display-mode button;
    // the items of the first view it opened fill the screen.
    EXPECT_NE(screenText().find("[Master]"), std::string::npos) << screenText();
    // Checked before the tap so that finding "Categories" afterwards proves that the button
    // brought the list.
    EXPECT_EQ(screenText().find("Categories"), std::string::npos) << screenText();
    run("tap Master");
    settle(1);
    EXPECT_NE(screenText().find("Categories"), std::string::npos) << screenText();
    picture("split-view.png");
}

TEST_F(DoorAppTest, WithoutAnInstallationTheDoorIsClosedWithoutLoginScreen) {
    // No installation: neither the default nor a key file says there is one.
    setDefault(kIsNotFirstLaunchKey, false);
    std::filesystem::remove(EncFileManagement::fileAppKeys());
    launch();
    EXPECT_TRUE(door->isLocked());
    EXPECT_FALSE(door->loginController());
    platform::NSNotificationCenter::defaultCenter().postNotificationName(kTryToLockDoorNotification);
    platform::NSNotificationCenter::defaultCenter().postNotificationName(kLockDoorNotification);
    settle(1);
    // Neither request may start a closing on a door that is already closed and has no login screen
    // to put back.
    EXPECT_FALSE(announced(kLockDoorWillCloseNotification));
    picture("door-no-installation.png");
}

TEST_F(DoorAppTest, LockingWipesTheKeysAndEmptiesTheExportedCards) {
    launch();
    unlock();
    const auto exports = platform::DeviceFolder::tmp() / "CardExport";
    std::filesystem::create_directories(exports);
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before the lock is requested.
    std::ofstream(exports / "card.pdf") << "card";
    platform::NSNotificationCenter::defaultCenter().postNotificationName(kTryToLockDoorNotification);
    settle(1);
    settle(1);
    EXPECT_TRUE(door->isLocked());
    EXPECT_FALSE(AuthenticationManagement::isAuthenticated());
    EXPECT_TRUE(announced(kLockDoorWillCloseNotification));
    EXPECT_TRUE(announced(kLockDoorDidCloseNotification));
    EXPECT_FALSE(std::filesystem::exists(exports / "card.pdf"));
    // A request to a closed door only puts its login screen back.
    announcements.clear();
    platform::NSNotificationCenter::defaultCenter().postNotificationName(kTryToLockDoorNotification);
    EXPECT_FALSE(announced(kLockDoorWillCloseNotification));
}

TEST_F(DoorAppTest, SharingItemsKeepsTheDoorOpenUnlessForced) {
    launch();
    unlock();
    auto& center = platform::NSNotificationCenter::defaultCenter();
    // Has to come before the request to lock, which is then ignored. No end of sharing is posted,
    // so the forced lock below goes through while the sharing is still under way.
    center.postNotificationName(SharingSendSteps::kStartItemSharing);
    center.postNotificationName(kTryToLockDoorNotification);
    settle(1);
    EXPECT_FALSE(door->isLocked());
    center.postNotificationName(kForceLockDoorNotification);
    settle(1);
    EXPECT_TRUE(door->isLocked());
}

TEST_F(DoorAppTest, SettingsTabOnAPhone) {
    launch();
    unlock();
    platform::NSNotificationCenter::defaultCenter().postNotificationName(kSelectSettingsTabNotification);
    // Read straight after posting, without settling: the tab has to change while the notification
    // is delivered. Index 3 is the fourth tab.
    EXPECT_EQ(door->embededTabController()->selectedIndex(), 3);
}

}  // namespace
}  // namespace kestrin::test
