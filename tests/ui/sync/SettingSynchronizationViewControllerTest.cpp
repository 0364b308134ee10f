/*
 * Checks the earlier settings screen, where iCloud and Dropbox each have a switch, on a device
 * that is signed in to a cloud account or not. The account look-up answers later, so the iCloud
 * switch starts disabled and a test waits for the answer before it uses it. signIn() changes the
 * current device profile and therefore runs before the screen is made. The Dropbox tests answer
 * through the authorization presenter and compare what the screen shows with whether the app
 * counts as linked.
 */
#include "platform/ubiquity/UbiquityContainer.h"
#include "ui/sync/SettingSynchronizationViewController.h"

#include "platform/foundation/DeviceProfile.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UISwitch.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "sync/icloud-dropbox/DropboxLinkingUtil.h"
#include "sync/icloud-dropbox/ICloudContextUtils.h"
#include "sync/icloud-dropbox/IcloudSettingManager.h"
#include "tests/support/SettleUntil.h"
#include "tests/ui/sync/SyncSettingsFixture.h"
#include "ui/sync/SettingiCloud_StartiCloud.h"
#include "ui/sync/SettingiCloud_TroubleShooting.h"

namespace kestrin::test {
namespace {

// The earlier settings presented as their storyboard makes them, on a device
// signed in to the cloud account or not.
class SettingSynchronizationViewControllerTest : public SyncSettingsTest {
protected:
    void TearDown() override {
        // The account look-up starts the container's agent.
        platform::UbiquityContainer::stopSharedAgent();
        // Without a fresh profile the account set by signIn() would carry over into the next test
        // of the same process.
        platform::DeviceProfile::setCurrent(platform::DeviceProfile{});
        SyncSettingsTest::TearDown();
    }
    // Works on a copy of the current profile, so its other fields keep their values, and clears
    // the name when there is no account.
    static void signIn(bool available) {
        platform::DeviceProfile profile = platform::DeviceProfile::current();
        profile.iCloudAccountAvailable = available;
        profile.iCloudAccountName = available ? "grace@icloud.test" : "";
        platform::DeviceProfile::setCurrent(profile);
    }
    void show() {
        auto storyboard = platform::UIStoryboard::storyboardWithName(SettingSynchronizationViewController::kStoryboardName);
        ASSERT_TRUE(storyboard);
        screen = std::dynamic_pointer_cast<SettingSynchronizationViewController>(
            storyboard->instantiateInitialViewController());
        ASSERT_TRUE(screen);
        host(screen);
        // The account is looked up off the main queue: the screen is shown once it is known.
        const bool signedIn = platform::DeviceProfile::current().iCloudAccountAvailable;
        // With an account this waits for the switch to become enabled. Without one the switch is
        // disabled from the start, so the condition holds at the first check and proves nothing
        // about the answer.
        ASSERT_TRUE(settleUntil([&] { return screen->iCloudSwitch()->isEnabled() == signedIn; }));
    }
    long rows(long section) { return screen->tableView()->numberOfRowsInSection(section); }
    // Missing text and empty text both come back as "", so the tests do not tell them apart.
    std::string iCloudDetail() { return screen->icloudMainCell()->detailTextLabel()->text().value_or(""); }

    std::shared_ptr<SettingSynchronizationViewController> screen;
};

TEST_F(SettingSynchronizationViewControllerTest, TheICloudRowWaitsForTheAccountAndExplainsItsAbsence) {
    struct Case {
        bool signedIn;
        bool activated;
        bool enabled;
        const char* detail;
        long iCloudRows;
    };
    // The second row of section 0 needs both conditions: signed in with iCloud off gives one row,
    // signed in with iCloud on gives two.
    for (const Case& c : {Case{false, false, false, "Not available", 1}, Case{true, false, true, "", 1},
                          Case{true, true, true, "", 2}}) {
        SCOPED_TRACE(std::to_string(c.signedIn) + "/" + std::to_string(c.activated));
        signIn(c.signedIn);
        setDefault(ICloudContextUtils::kActivatedKey, c.activated);
        // The screen is built here without show() or host(), because both let time pass and the
        // answer could arrive before the waiting state is checked.
        auto storyboard = platform::UIStoryboard::storyboardWithName(SettingSynchronizationViewController::kStoryboardName);
        screen = std::dynamic_pointer_cast<SettingSynchronizationViewController>(
            storyboard->instantiateInitialViewController());
        navigation = std::make_shared<platform::UINavigationController>(screen);
        window = showInWindow(navigation);
        // Until the answer comes the row reads "Not available" and its switch is disabled.
        EXPECT_FALSE(screen->iCloudSwitch()->isEnabled());
        EXPECT_EQ(iCloudDetail(), "Not available");
        // The account is looked up off the main queue.
        EXPECT_TRUE(settleUntil([&] { return screen->iCloudSwitch()->isEnabled() == c.enabled; }));
        // In the signed-out case the wait above ends at once, as the switch is already disabled.
        // This pause gives the answer time to arrive before the row is checked.
        settle(1);
        EXPECT_EQ(screen->iCloudSwitch()->isEnabled(), c.enabled);
        EXPECT_EQ(iCloudDetail(), c.detail);
        EXPECT_EQ(rows(0), c.iCloudRows);
        EXPECT_DOUBLE_EQ(screen->icloudMainCell()->textLabel()->alpha(),
                         SettingSynchronizationViewController::alphaForVisible(c.enabled));
        if (!c.signedIn) {
            screenshot("older-settings-not-available");
            // The row still reacts to a tap while its switch is disabled: it has to explain the
            // missing account.
            run("tap 1");
            ASSERT_TRUE(shownAlert());
            EXPECT_EQ(shownAlert()->message(),
                      std::optional<std::string>(IcloudSettingManager::kNoAccountMessage));
            run("tap OK");
        }
    }
    EXPECT_DOUBLE_EQ(SettingSynchronizationViewController::alphaForVisible(false), 112.0 / 255.0);
}

TEST_F(SettingSynchronizationViewControllerTest, TurningICloudOffStoresItAndShowsTheNoticeThatClosesOnATap) {
    signIn(true);
    setDefault(ICloudContextUtils::kActivatedKey, true);
    show();
    screenshot("older-settings");
    // The troubleshooting row opens the troubleshooting screen.
    run("tap Troubleshooting");
    EXPECT_TRUE(std::dynamic_pointer_cast<SettingiCloud_TroubleShooting>(navigation->topViewController()));
    // The settings have to be on top again before the switch is used, since the notice is expected
    // over them.
    navigation->popViewControllerAnimated(false);
    settle(1);
    screen->iCloudSwitch()->setOn(false);
    // Setting the switch from code is not a user's change, so the event is sent by hand to make
    // the screen's handler run.
    screen->iCloudSwitch()->sendActionsForControlEvents(platform::UIControlEventValueChanged);
    settle(1);
    EXPECT_FALSE(ICloudContextUtils::iCloudSettingActivated());
    auto notice = std::dynamic_pointer_cast<SettingiCloud_StartiCloud>(topPresented());
    ASSERT_TRUE(notice);
    screenshot("older-settings-stopped");
    run("tap 1");
    // With nothing presented any more, topPresented() ends at the window's root, which is the
    // navigation controller. This shows that the notice has closed.
    EXPECT_EQ(topPresented(), navigation);
    // On again: stored at once, without a question; the troubleshooting row
    // comes back once the account is known again.
    screen->iCloudSwitch()->setOn(true);
    screen->iCloudSwitch()->sendActionsForControlEvents(platform::UIControlEventValueChanged);
    EXPECT_TRUE(ICloudContextUtils::iCloudSettingActivated());
    EXPECT_TRUE(settleUntil([&] { return rows(0) == 2; }));
}

TEST_F(SettingSynchronizationViewControllerTest, TheDropboxRowShowsTheLinkedAccountAndTurningItOffUnlinks) {
    // The link is made before the screen, which then has to show the switch on and some account
    // text from its first load.
    ASSERT_TRUE(linkDropbox());
    show();
    EXPECT_TRUE(screen->dropboxSwitch()->isOn());
    EXPECT_FALSE(screen->dropboxMainCell()->detailTextLabel()->text().value_or("").empty());
    screen->dropboxSwitch()->setOn(false);
    screen->dropboxSwitch()->sendActionsForControlEvents(platform::UIControlEventValueChanged);
    settle(1);
    // Both sides are checked, the link itself and the row, so a switch that moves without
    // unlinking fails here.
    EXPECT_FALSE(DropboxLinkingUtil::isAppCurrentlyLinkedToDropbox());
    EXPECT_FALSE(screen->dropboxSwitch()->isOn());
    EXPECT_EQ(screen->dropboxMainCell()->detailTextLabel()->text().value_or(""), "");
}

TEST_F(SettingSynchronizationViewControllerTest, ADropboxLinkNotMadeSaysWhyAndTurnsTheSwitchBackOff) {
    struct Case {
        const char* name;
        bool screenCanShow;
        const char* told;
    };
    // The two cases fail at different points. For "cancelled" the presenter returns true and a
    // refusing URL follows; for "no screen" it returns false and no URL ever comes, so the message
    // has to follow from the return value alone.
    for (const auto& c : {Case{"cancelled", true, DropboxLinkingUtil::kLinkRefusedMessage},
                          Case{"no screen", false, DropboxLinkingUtil::kLinkScreenNotShownMessage}}) {
        SCOPED_TRACE(c.name);
        platform::DropboxAccountManager::Authorize authorize;
        platform::DropboxAccountManager::setAuthorizationPresenter(
            [&](platform::DropboxAccountManager::Authorize a) {
                // Kept so that the test can answer later, as a user would after looking at the
                // client's screen.
                authorize = std::move(a);
                return c.screenCanShow;
            });
        DropboxLinkingUtil::initDropBoxKey();
        show();
        screen->dropboxSwitch()->setOn(true);
        screen->dropboxSwitch()->sendActionsForControlEvents(platform::UIControlEventValueChanged);
        if (c.screenCanShow) {
            ASSERT_TRUE(authorize);
            // Calling authorize with false makes the URL of a refusal, which goes through the same
            // handler as that of a granted link.
            DropboxLinkingUtil::handleAccountLinkingWithURL(authorize(false, {}));
        }
        settle(1);
        auto alert = shownAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->message().value_or(""), c.told);
        EXPECT_FALSE(DropboxLinkingUtil::isAppCurrentlyLinkedToDropbox());
        // The test turned the switch on itself, so the screen has to turn it back when the link
        // fails.
        EXPECT_FALSE(screen->dropboxSwitch()->isOn());
        if (c.screenCanShow) screenshot("older-settings-dropbox-refused");
        run("tap OK");
        EXPECT_FALSE(shownAlert());
        // The presenter refers to authorize and c, which end with this pass, so it must not
        // outlive them. If an ASSERT leaves the test early, the base TearDown removes it.
        platform::DropboxAccountManager::setAuthorizationPresenter(nullptr);
    }
}

}  // namespace
}  // namespace kestrin::test
