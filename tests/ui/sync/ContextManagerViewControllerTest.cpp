/*
 * Checks the settings screen that switches the CloudKit, iCloud Drive and Dropbox storage
 * locations on and off. The tests play both the user, who flips switches and answers dialogs, and
 * the surroundings: they write the activation settings, finish the installer and complete the
 * unlinking of stores. The screen must then show the stored state and not the last position of the
 * switch. Stores and settings are prepared before the screen is shown, and each show() builds a
 * new screen, so the loops start from a fresh one.
 */
#include "ui/sync/ContextManagerViewController.h"

#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UISwitch.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UILabel.h"
#include "sync/cloudkit/CloudKitAccountSpaceManager.h"
#include "sync/cloudkit/CloudKitContextUtils.h"
#include "sync/icloud-dropbox/ICloudContextUtils.h"
#include "tests/ui/sync/SyncSettingsFixture.h"
#include "ui/sync/SettingiCloud_TroubleShooting.h"
#include "ui/sync/SynchronizationExplanationTableViewController.h"

namespace kestrin::test {
namespace {

// One storage location as the settings screen shows it.
struct Location {
    // The name is used for failure traces. The prefix selects the kind of store in the fixture,
    // the section is the location's place in the table, and the type is the number expected in the
    // installer request.
    const char* name;
    const char* kindPrefix;
    long section;
    // The user default that says it is on (none: Dropbox, whose link is the client's).
    const char* setting;
    int installType;
};

const Location kCloudKit{"CloudKit", ContextObjectFactory::kCloudKit, 1, CloudKitContextUtils::kActivatedKey, 1};
const Location kICloudDrive{"iCloud Drive", ContextObjectFactory::kiCloud, 2, ICloudContextUtils::kActivatedKey, 2};
const Location kDropbox{"Dropbox", ContextObjectFactory::kDropbox, 3, nullptr, 3};

class ContextManagerViewControllerTest : public SyncSettingsTest {
protected:
    void show() {
        auto storyboard = platform::UIStoryboard::storyboardWithName(ContextManagerViewController::kStoryboardName);
        // These assertions leave only show() itself, not the calling test. After a failure the
        // test would go on with an old or null screen.
        ASSERT_TRUE(storyboard);
        screen = std::dynamic_pointer_cast<ContextManagerViewController>(storyboard->instantiateInitialViewController());
        ASSERT_TRUE(screen);
        host(screen);
    }
    std::shared_ptr<platform::UISwitch> switchOf(const Location& location) {
        // The sections are those of the three constants above; anything other than 1 or 2 is taken
        // as Dropbox.
        if (location.section == 1) return screen->cloudKitSwitch();
        if (location.section == 2) return screen->iCloudSwitch();
        return screen->dropBoxSwitch();
    }
    // The user flips the switch.
    void flip(const Location& location) {
        auto control = switchOf(location);
        // The new value is in place before the event goes out, as with a real flip, so a handler
        // that reads the switch sees where the user put it.
        control->setOn(!control->isOn());
        control->sendActionsForControlEvents(platform::UIControlEventValueChanged);
        settle(1);
    }
    long rows(long section) { return screen->tableViewNumberOfRowsInSection(*screen->tableView(), section); }

    std::shared_ptr<ContextManagerViewController> screen;
};

TEST_F(ContextManagerViewControllerTest, SwitchingEachLocationOnOpensItsInstallerWithoutDefaultCategories) {
    for (const Location& location : {kCloudKit, kICloudDrive}) {
        SCOPED_TRACE(location.name);
        show();
        // Requests and refreshes are counted per location, so what the previous pass left is
        // cleared before the flip.
        installer->requests.clear();
        refreshCount = 0;
        // A location that is off has just the switch row. The second row, which opens
        // troubleshooting, appears once it is on.
        EXPECT_EQ(rows(location.section), 1);
        flip(location);
        if (location.section == 1) {
            // CloudKit warns first.
            auto alert = shownAlert();
            ASSERT_TRUE(alert);
            EXPECT_EQ(alert->message(), std::optional<std::string>(platform::NSLocalizedString("cloudkit_only_on_iOS_alert_message")));
            screenshot("settings-cloudkit-warning");
            run("tap Continue");
        }
        // For CloudKit this is "screen:1:prevent" and for iCloud Drive "screen:2:prevent". A
        // single entry also proves that one flip opens one installer.
        ASSERT_EQ(installer->requests,
                  std::vector<std::string>{"screen:" + std::to_string(location.installType) + ":prevent"});
        EXPECT_NE(screenText().find("Installer"), std::string::npos);
        // The installer links the store, then closes: the screen shows the stored truth.
        setDefault(location.setting, true);
        installer->finished();
        settle(1);
        EXPECT_EQ(screen->presentedViewController(), nullptr);
        EXPECT_TRUE(switchOf(location)->isOn());
        EXPECT_EQ(rows(location.section), 2);
        EXPECT_EQ(refreshCount, 1);
    }
    // Dropbox opens its installer at once; an installer given up leaves the switch off.
    show();
    installer->requests.clear();
    flip(kDropbox);
    EXPECT_EQ(installer->requests, std::vector<std::string>{"screen:3:prevent"});
    // Nothing was linked before the installer closed, so the switch must fall back to off although
    // the user had turned it on.
    installer->finished();
    settle(1);
    EXPECT_FALSE(screen->dropBoxSwitch()->isOn());
    EXPECT_EQ(rows(kDropbox.section), 1);
}

TEST_F(ContextManagerViewControllerTest, CancellingTheCloudKitWarningLeavesItOff) {
    show();
    screenshot("settings-all-off");
    flip(kCloudKit);
    run("tap Cancel");
    EXPECT_FALSE(screen->cloudKitSwitch()->isOn());
    // The installer may open only after Continue, so the cancelled warning leaves no request
    // behind.
    EXPECT_TRUE(installer->requests.empty());
    EXPECT_EQ(rows(kCloudKit.section), 1);
}

// Switching a location off asks to keep or remove its categories, or cancel.
TEST_F(ContextManagerViewControllerTest, SwitchingOffOffersKeepRemoveAndCancel) {
    struct Case {
        const char* choice;
        std::vector<std::string> storeEvents;
        bool staysOn;
        int refreshes;
    };
    for (const Location& location : {kCloudKit, kICloudDrive, kDropbox}) {
        // Each choice lists the calls the store should receive, whether the location stays on and
        // how many refreshes follow. Cancel touches nothing. Removing must unlink before it
        // erases, and it still causes one refresh, not two.
        for (const Case& c : {Case{"Cancel", {}, true, 0}, Case{"Keep categories", {"unlink"}, false, 1},
                              Case{"Remove categories", {"unlink", "erase"}, false, 1}}) {
            SCOPED_TRACE(std::string(location.name) + " / " + c.choice);
            // Dropbox has no setting of its own, so it is turned on by linking its client instead.
            if (location.setting) setDefault(location.setting, true);
            else ASSERT_TRUE(linkDropbox());
            auto store = link(location.kindPrefix);
            // The store keeps its completion back instead of calling it, which leaves time to look
            // at the HUD while the unlinking is under way.
            store->holdUnlink = true;
            show();
            ASSERT_TRUE(switchOf(location)->isOn());
            ASSERT_EQ(rows(location.section), 2);
            refreshCount = 0;
            flip(location);
            auto alert = shownAlert();
            ASSERT_TRUE(alert);
            EXPECT_EQ(alert->title(), std::optional<std::string>("Warning"));
            EXPECT_EQ(alert->message(), std::optional<std::string>("Unlink this account?"));
            ASSERT_EQ(alert->actions().size(), 3u);
            // One picture of the dialog is enough, so it is taken only in the Dropbox pass that
            // cancels.
            if (location.section == 3 && c.refreshes == 0) screenshot("settings-unlink-dialog");
            run(std::string("tap ") + c.choice);
            // Removing shows a HUD until the store is unlinked; keeping shows none.
            EXPECT_EQ(shownHUD() != nullptr, std::string(c.choice) == "Remove categories");
            // The kind's unlinking switches its setting off.
            if (location.setting) setDefault(location.setting, c.staysOn);
            // After Cancel there is no completion to call. A moved-from function is left in an
            // unspecified state, so the member is set to null explicitly afterwards.
            if (auto unlinked = std::move(store->pendingUnlink)) unlinked(true);
            store->pendingUnlink = nullptr;
            settle(1);
            EXPECT_EQ(store->events, c.storeEvents);
            EXPECT_EQ(shownHUD(), nullptr);
            // The test changes only stored settings, so the final switch position is checked just
            // for the locations that have one.
            if (location.setting) {
                EXPECT_EQ(switchOf(location)->isOn(), c.staysOn);
            }
            EXPECT_EQ(refreshCount, c.refreshes);
            EXPECT_EQ(shownAlert(), nullptr);
            // The store is taken away again so that the next pass links its own and does not meet
            // this one with its recorded events.
            kinds[location.kindPrefix]->linked.reset();
        }
    }
}

TEST_F(ContextManagerViewControllerTest, AFailedUnlinkIsToldAndTheSwitchShowsTheStoredState) {
    setDefault(CloudKitContextUtils::kActivatedKey, true);
    auto store = link(ContextObjectFactory::kCloudKit, true);
    // The unlinking reports failure, and the setting is left on. The user's flip must therefore be
    // undone: the switch goes back to on and the troubleshooting row remains.
    store->unlinkSucceeds = false;
    show();
    flip(kCloudKit);
    run("tap Keep categories");
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), std::optional<std::string>(ContextManagerViewController::kUnlinkFailedMessage));
    EXPECT_TRUE(screen->cloudKitSwitch()->isOn());
    EXPECT_EQ(rows(kCloudKit.section), 2);
}

TEST_F(ContextManagerViewControllerTest, SwitchingOffWithoutALinkedStoreShowsNothing) {
    // The setting says on, but no store is linked, so there is nothing to unlink and no dialog to
    // show. The switch stays where the user put it until a refresh reads the setting, which is
    // still on.
    setDefault(ICloudContextUtils::kActivatedKey, true);
    show();
    flip(kICloudDrive);
    EXPECT_EQ(shownAlert(), nullptr);
    EXPECT_FALSE(screen->iCloudSwitch()->isOn());
    // The next refresh shows the stored state again.
    screen->refreshData();
    EXPECT_TRUE(screen->iCloudSwitch()->isOn());
}

TEST_F(ContextManagerViewControllerTest, TheFullAccountIsShownUntilSpaceIsReportedAgain) {
    show();
    // The account's state is announced through static calls, not through the screen, so the text
    // must change while the screen is already showing.
    CloudKitAccountSpaceManager::accountIsFull();
    settle(1);
    EXPECT_EQ(screen->cloudKitCell()->detailTextLabel()->text().value_or(""), "Not Enough Storage");
    screenshot("settings-not-enough-storage");
    CloudKitAccountSpaceManager::accountHasNowFreeSpace();
    settle(1);
    // A missing text and an empty one both count as no warning.
    EXPECT_EQ(screen->cloudKitCell()->detailTextLabel()->text().value_or(""), "");
}

TEST_F(ContextManagerViewControllerTest, TroubleshootingRowsOpenTheirScreenWithTheLinkedStore) {
    setDefault(CloudKitContextUtils::kActivatedKey, true);
    setDefault(ICloudContextUtils::kActivatedKey, true);
    // Only iCloud Drive gets a linked store. CloudKit is on by its setting alone, so its
    // troubleshooting screen must open with a null context.
    auto store = link(ContextObjectFactory::kiCloud);
    show();
    screenshot("settings-cloudkit-and-icloud-on");
    struct Case {
        long section;
        const char* title;
        std::shared_ptr<ContextObject> store;
    };
    for (const Case& c : {Case{1, "CloudKit", nullptr}, Case{2, "iCloud Drive", store}}) {
        SCOPED_TRACE(c.title);
        // Row 1 is the second row of a section, which exists only because both settings were
        // turned on before the screen was shown.
        screen->tableViewDidSelectRowAtIndexPath(*screen->tableView(), platform::NSIndexPath::indexPathForRow(1, c.section));
        settle(1);
        auto pushed = std::dynamic_pointer_cast<SettingiCloud_TroubleShooting>(navigation->topViewController());
        ASSERT_TRUE(pushed);
        EXPECT_EQ(pushed->title(), std::optional<std::string>(c.title));
        EXPECT_EQ(pushed->context(), c.store);
        // Going back puts the settings screen on top again, so the next pass cannot mistake this
        // pushed screen for its own.
        navigation->popViewControllerAnimated(false);
        settle(1);
    }
    // "Learn more" shows the explanation.
    run("tap Learn more");
    auto explanation = std::dynamic_pointer_cast<SynchronizationExplanationTableViewController>(navigation->topViewController());
    ASSERT_TRUE(explanation);
    EXPECT_EQ(explanation->explanationLabel()->text().value_or(""),
              platform::NSLocalizedString("settings_synchronization_full_explanation"));
    screenshot("explanation");
}

}  // namespace
}  // namespace kestrin::test
