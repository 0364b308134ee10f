/*
 * Drives the first-launch restore screen through its table delegate and reads back what each
 * choice leaves in the installer object handed to it. Rows 2 to 4 set a remote install type and
 * move to a further screen, row 1 presents the restore screens, and row 0 changes nothing. The
 * backup path ends with a FIRST_IMPORT_DID_FINISH notification that the test posts itself, so no
 * file is really imported. Both storyboards have to be registered before a screen is built.
 */
#include <gtest/gtest.h>

#include "ui/backup/BackupTransferStoryboard.h"
#include "ui/backup/BackupUploadType.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIStoryboard.h"
#include "shell/ContextInstallerManager.h"
#include "shell/FirstLaunchWorkflowStoryboard.h"
#include "shell/RestoreDataController.h"
#include "shell/ThumbnailsGenerationInWorklowController.h"
#include "tests/shell/FirstLaunchFixture.h"

namespace kestrin::test {
namespace {

// The restore choice in a navigation controller of its own, with a fresh installer.
class RestoreDataControllerTest : public FirstLaunchTest {
protected:
    void SetUp() override {
        FirstLaunchTest::SetUp();
        FirstLaunchWorkflowStoryboard::registerStoryboard(services);
        BackupTransferStoryboard::registerStoryboard();
    }
    // Each call replaces model, navigation and window, so later checks concern the latest screen
    // only. The model is set before the window is shown, so the screen already has its installer
    // when it appears.
    std::shared_ptr<RestoreDataController> showChoice() {
        auto board = platform::UIStoryboard::storyboardWithName(FirstLaunchWorkflowStoryboard::kName);
        auto choice = std::dynamic_pointer_cast<RestoreDataController>(
            board->instantiateViewControllerWithIdentifier(FirstLaunchWorkflowStoryboard::kRestoreScene));
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile
        // in a function that returns a pointer.
        EXPECT_TRUE(choice);
        model = std::make_shared<ContextInstallerManager>(services);
        // Local is none of the types the remote rows hand over, so a different type later on must
        // come from the selection, and Local still being there means nothing was chosen.
        model->setInstallType(InstallType::InstallTypeLocal);
        choice->setModel(model);
        navigation = std::make_shared<platform::UINavigationController>(choice);
        window = showInWindow(navigation);
        settle();
        return choice;
    }
    // Keeps the order of a real table: the selection is reported only if the will-select call has
    // agreed to the row.
    void select(const std::shared_ptr<RestoreDataController>& choice, long row) {
        auto table = choice->tableView();
        if (choice->tableViewWillSelectRowAtIndexPath(*table, platform::NSIndexPath{0, row})) {
            choice->tableViewDidSelectRowAtIndexPath(*table, platform::NSIndexPath{0, row});
        }
        settle(1);
    }

    std::shared_ptr<ContextInstallerManager> model;
    std::shared_ptr<platform::UINavigationController> navigation;
};

TEST_F(RestoreDataControllerTest, RemoteRowsHandTheirInstallTypeToTheInstaller) {
    const struct {
        long row;
        InstallType type;
    } rows[] = {{2, InstallType::InstallTypeCloudKit}, {3, InstallType::InstallTypeICloud}, {4, InstallType::InstallTypeDropbox}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.row);
        auto choice = showChoice();
        select(choice, row.row);
        EXPECT_EQ(model->installType(), row.type);
        EXPECT_NE(navigation->topViewController(), choice) << "connectToRemote was followed";
        // Takes this row's screen down before the next round builds another with a fresh
        // installer.
        window.reset();
        settle(1);
    }
}

TEST_F(RestoreDataControllerTest, TheExplanationRowIsNoChoice) {
    auto choice = showChoice();
    EXPECT_FALSE(choice->tableViewWillSelectRowAtIndexPath(*choice->tableView(), platform::NSIndexPath{0, 0}));
    // Calls the did-select method directly, past the refusal just checked, so the row must stay
    // without effect even when a selection is reported.
    choice->tableViewDidSelectRowAtIndexPath(*choice->tableView(), platform::NSIndexPath{0, 0});
    settle(1);
    EXPECT_EQ(navigation->topViewController(), choice);
    EXPECT_EQ(model->installType(), InstallType::InstallTypeLocal);
}

TEST_F(RestoreDataControllerTest, ABackupOpensTheRestoreScreensAndARestoreMovesOnOnce) {
    auto choice = showChoice();
    select(choice, 1);
    // The restore screens come in a navigation controller of their own, so the chooser is the top
    // of the sheet and not of navigation.
    auto sheet = std::dynamic_pointer_cast<platform::UINavigationController>(navigation->presentedViewController());
    ASSERT_TRUE(sheet);
    auto chooser = std::dynamic_pointer_cast<BackupUploadType>(sheet->topViewController());
    ASSERT_TRUE(chooser);
    EXPECT_TRUE(chooser->isBackupForFirstLaunch);
    EXPECT_TRUE(chooser->model);

    platform::Value info;
    info.set("file", "/restored/b.vqbx");
    platform::NSNotificationCenter::defaultCenter().postNotificationName("FIRST_IMPORT_DID_FINISH", nullptr, info);
    settle(1);
    EXPECT_EQ(model->backupFile(), "/restored/b.vqbx");
    EXPECT_TRUE(model->hasImportedABackup());
    EXPECT_TRUE(std::dynamic_pointer_cast<ThumbnailsGenerationInWorklowController>(navigation->topViewController()));
    EXPECT_FALSE(navigation->presentedViewController()) << "the restore screens are closed";
    // Only the first restore counts.
    const auto depth = navigation->viewControllers().size();
    // The depth was taken after the move to the thumbnails screen, so a second move would make the
    // stack deeper and the other path would show up in backupFile.
    info.set("file", "/restored/other.vqbx");
    platform::NSNotificationCenter::defaultCenter().postNotificationName("FIRST_IMPORT_DID_FINISH", nullptr, info);
    settle(1);
    EXPECT_EQ(model->backupFile(), "/restored/b.vqbx");
    EXPECT_EQ(navigation->viewControllers().size(), depth);
}

}  // namespace
}  // namespace kestrin::test
