/*
 * Drives the remote storage screen against two open category stores and checks what each section
 * lists, where a dragged row may land and what a move or an unlink leaves behind. SetUp opens and
 * fills the stores; show() then stores the CloudKit setting, hands the second store to the fake
 * CloudKit kind and builds the screen, so a test calls show() before it uses the screen. The
 * sections are 0 for iCloud, 1 for Dropbox and 2 for this device.
 */
#include "ui/sync/SettingRemoteStorageViewController.h"

#include "items/CategoryInteractionController.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UISwitch.h"
#include "platform/uikit/UITableView.h"
#include "sync/cloudkit/CloudKitContextUtils.h"
#include "tests/support/SettleUntil.h"
#include "tests/ui/sync/SyncSettingsFixture.h"

namespace kestrin::test {
namespace {

using platform::NSIndexPath;

// The categories of the local store ("Wallet", "Work") and of an open store
// standing for the linked CloudKit store ("Travel"), with CloudKit on.
class SettingRemoteStorageViewControllerTest : public SyncSettingsTest {
protected:
    void SetUp() override {
        SyncSettingsTest::SetUp();
        local = ContextManagement::sharedInstance()->availableDefaultContext();
        ASSERT_TRUE(local);
        // The callback has to run before fileContextTest returns, since the next line already
        // checks the store it delivers.
        ContextObjectFactory::fileContextTest([this](std::shared_ptr<ContextObject> store) { cloud = store; });
        ASSERT_TRUE(cloud && cloud->moc());
        addCategory(local, "Wallet", 1);
        addCategory(local, "Work", 2);
        addCategory(cloud, "Travel", 1);
    }
    void TearDown() override {
        screen.reset();
        SyncSettingsTest::TearDown();
    }
    // The store passed in decides which section lists the category, and the order its place there:
    // Wallet (1) is expected ahead of Work (2). A failed ASSERT leaves only this helper, not the
    // test that called it.
    static void addCategory(const std::shared_ptr<ContextObject>& store, const std::string& name, double order) {
        auto category = CategoryInteractionController::CatICNewinMoc(store->moc(), order);
        ASSERT_TRUE(category);
        category->setName(name);
        ASSERT_TRUE(category->commitChangesWithChangeNotification(false));
    }
    void show(bool cloudKitOn) {
        // The setting and the linked store are in place before the storyboard builds the screen,
        // so its first load already finds both.
        setDefault(CloudKitContextUtils::kActivatedKey, cloudKitOn);
        kinds[ContextObjectFactory::kCloudKit]->linked = cloud;
        auto storyboard = platform::UIStoryboard::storyboardWithName(SettingRemoteStorageViewController::kStoryboardName);
        ASSERT_TRUE(storyboard);
        screen = std::dynamic_pointer_cast<SettingRemoteStorageViewController>(storyboard->instantiateInitialViewController());
        ASSERT_TRUE(screen);
        host(screen);
    }
    static std::vector<std::string> names(const std::vector<std::shared_ptr<CategoryInteractionController>>& list) {
        std::vector<std::string> out;
        // A category without a name becomes an empty string, so it still counts in the comparison
        // instead of vanishing.
        for (const auto& category : list) out.push_back(category->localizedName().value_or(""));
        return out;
    }
    NSIndexPath target(const NSIndexPath& from, const NSIndexPath& proposed) {
        return screen->tableViewTargetIndexPathForMoveFromRowAtIndexPathToProposedIndexPath(*screen->tableView(), from,
                                                                                            proposed);
    }

    std::shared_ptr<ContextObject> local;
    std::shared_ptr<ContextObject> cloud;
    std::shared_ptr<SettingRemoteStorageViewController> screen;
};

TEST_F(SettingRemoteStorageViewControllerTest, EachStoreFillsItsSectionAndAnOffSwitchEmptiesIt) {
    // The Travel store stays linked in both passes, so the empty iCloud section in the second one
    // comes from the setting alone.
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        show(on);
        EXPECT_EQ(names(screen->iCloudCategories()), on ? std::vector<std::string>{"Travel"} : std::vector<std::string>{});
        EXPECT_EQ(names(screen->localCategories()), (std::vector<std::string>{"Wallet", "Work"}));
        EXPECT_TRUE(screen->dropboxCategories().empty());
        EXPECT_EQ(screen->iCloudTroubleshootingButton()->isHidden(), !on);
        EXPECT_EQ(screen->tableViewHeightForFooterInSection(*screen->tableView(), 0),
                  on ? SettingRemoteStorageViewController::kFooterHeight : 0);
        EXPECT_EQ(screen->tableViewHeightForFooterInSection(*screen->tableView(), 1), 0);
        if (on) screenshot("remote-storage");
    }
}

TEST_F(SettingRemoteStorageViewControllerTest, ADropLandsAtTheEndOfAnotherSectionThatIsOn) {
    show(true);
    struct Case {
        NSIndexPath from;
        NSIndexPath proposed;
        NSIndexPath expected;
    };
    // The row comes first and the section second: at(1, 2) is Work in the local section.
    const auto at = [](long row, long section) { return NSIndexPath::indexPathForRow(row, section); };
    // The expected row is the number of rows the target section holds before the drop: iCloud has
    // one, so row 1; this device has two, so row 2. The proposed row itself does not matter.
    for (const Case& c : {Case{at(0, 2), at(1, 2), at(0, 2)},   // inside its own section: stays
                          Case{at(1, 2), at(0, 0), at(1, 0)},   // over iCloud, on: its end
                          Case{at(0, 2), at(0, 1), at(0, 2)},   // over Dropbox, off: back to the source
                          Case{at(0, 0), at(0, 2), at(2, 2)}}) {  // back to this device: its end
        EXPECT_EQ(target(c.from, c.proposed), c.expected) << c.from.section << ":" << c.from.row << " over "
                                                          << c.proposed.section;
    }
}

TEST_F(SettingRemoteStorageViewControllerTest, MovingARowIntoTheICloudSectionMovesTheCategoryIntoItsStore) {
    show(true);
    ASSERT_TRUE(screen->tableView()->simulateUserMoveRow(NSIndexPath::indexPathForRow(1, 2), NSIndexPath::indexPathForRow(1, 0)));
    // The move ends some time after the drop, so the test waits for the second iCloud category and
    // settles again before it looks at the local list and for an alert.
    ASSERT_TRUE(settleUntil([&] { return screen->iCloudCategories().size() == 2; }, kPumpTimeoutSeconds, 0.1));
    settle(1);
    EXPECT_EQ(names(screen->iCloudCategories()), (std::vector<std::string>{"Travel", "Work"}));
    EXPECT_EQ(names(screen->localCategories()), std::vector<std::string>{"Wallet"});
    EXPECT_EQ(shownAlert(), nullptr);
    screenshot("remote-storage-moved");
}

TEST_F(SettingRemoteStorageViewControllerTest, UnlinkingDropboxWithoutAStartedStoreSaysSoInsteadOfWaiting) {
    // The account is linked but no store is given to the Dropbox kind, so its availableContext()
    // stays null. Linking comes before show() so that the switch starts on.
    ASSERT_TRUE(linkDropbox());
    show(false);
    ASSERT_TRUE(screen->dropboxSwitch()->isOn());
    screen->dropboxSwitch()->setOn(false);
    screen->dropboxSwitch()->sendActionsForControlEvents(platform::UIControlEventValueChanged);
    settle(1);
    ASSERT_TRUE(shownAlert());
    EXPECT_EQ(shownAlert()->actions().size(), 3u);
    screenshot("remote-storage-unlink-dropbox");
    run("tap Remove categories");
    ASSERT_TRUE(settleUntil([&] { return shownAlert() != nullptr; }, kPumpTimeoutSeconds, 0.1));
    EXPECT_EQ(shownAlert()->message(),
              std::optional<std::string>(SettingRemoteStorageViewController::kNoDropboxStoreMessage));
    // A HUD still showing here would mean that the screen waits for a store that will not come.
    EXPECT_EQ(shownHUD(), nullptr);
}

}  // namespace
}  // namespace kestrin::test
