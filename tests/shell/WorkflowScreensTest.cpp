/*
 * Walks through the screens of the first launch and checks where each choice leads. One
 * ContextInstallerManager is handed from screen to screen and collects the answers, so the tests
 * compare model pointers as well as screen types. The first test builds the storage screen from
 * the storyboard and selects rows directly; the others start with launch() and tap texts on the
 * screen. Taps and selections are followed by settling, so that pending work is done before the
 * result is read.
 */
#include <gtest/gtest.h>

#include "platform/uikit/UIStoryboard.h"
#include "shell/BasicWorkflowViewController.h"
#include "shell/ConnectingToExternalStorageController.h"
#include "shell/ContextInstallerManager.h"
#include "shell/DataStorageController.h"
#include "shell/ExplanationViewController.h"
#include "shell/FirstLaunchWorkflowStoryboard.h"
#include "shell/Kestrin3WelcomeViewController.h"
#include "shell/RestoreDataController.h"
#include "shell/ThumbnailsGenerationInWorklowController.h"
#include "shell/WelcomController.h"
#include "tests/shell/FirstLaunchFixture.h"

namespace kestrin::test {
namespace {

TEST_F(FirstLaunchTest, StorageRowsGiveTheirInstallTypeAndTheExplanationRowDoesNothing) {
    // The type is compared only for rows that move on; the explanation row is checked against the
    // value set before the selection.
    const struct {
        long row;
        InstallType type;
        bool movesOn;
    } rows[] = {
        {DataStorageController::kExplanationRow, InstallType::InstallTypeLocal, false},
        {1, InstallType::InstallTypeCloudKit, true},
        {2, InstallType::InstallTypeICloud, true},
        {3, InstallType::InstallTypeDropbox, true},
        {DataStorageController::kLocalRow, InstallType::InstallTypeLocal, true},
    };
    // Registration comes first, because the storyboard is then looked up by name.
    FirstLaunchWorkflowStoryboard::registerStoryboard(services);
    auto board = platform::UIStoryboard::storyboardWithName(FirstLaunchWorkflowStoryboard::kName);
    ASSERT_TRUE(board);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.row);
        // Each row gets a fresh scene, model and window, so a choice made for one row cannot show
        // up in the next.
        auto storage = std::dynamic_pointer_cast<DataStorageController>(
            board->instantiateViewControllerWithIdentifier(FirstLaunchWorkflowStoryboard::kStorageScene));
        ASSERT_TRUE(storage);
        auto model = std::make_shared<ContextInstallerManager>(services);
        // A type that no row gives, to see whether the row wrote one.
        model->setInstallType(InstallType::InstallTypeDropbox);
        if (row.row == DataStorageController::kExplanationRow) model->setInstallType(InstallType::InstallTypeICloud);
        storage->setModel(model);
        // The scene is the root of its own navigation stack: a row that moves on puts another
        // controller on top, a row that does nothing leaves the scene there.
        auto navigation = std::make_shared<platform::UINavigationController>(storage);
        window = showInWindow(navigation);
        settle();
        EXPECT_EQ(storage->actions().size(), 5u);
        storage->tableViewDidSelectRowAtIndexPath(*storage->tableView(), platform::NSIndexPath{0, row.row});
        if (row.movesOn) {
            EXPECT_EQ(model->installType(), row.type);
            auto last = std::dynamic_pointer_cast<ThumbnailsGenerationInWorklowController>(navigation->topViewController());
            ASSERT_TRUE(last);
            EXPECT_EQ(last->model(), model);
        } else {
            // The explanation row must not write a type: had it stored the local type, the iCloud
            // value set beforehand would be gone.
            EXPECT_EQ(model->installType(), InstallType::InstallTypeICloud) << "unchanged";
            EXPECT_EQ(navigation->topViewController(), storage);
        }
        // The window is released between two settles, so work still queued for this row ends
        // before the next row builds its screens.
        settle(1);
        window.reset();
        settle(1);
    }
}

TEST_F(FirstLaunchTest, TheExistingUserRowOpensTheRestoreChoiceAndItsFlagFollowsTheAnswer) {
    launch();
    auto welcome = top<WelcomController>();
    ASSERT_TRUE(welcome);
    // Kept from the first screen on; later screens must hold this very object, since an equal copy
    // would miss the answers given elsewhere.
    auto model = welcome->model();
    ASSERT_TRUE(model);
    tapAndSettle("Yes, restore my data");
    auto restore = top<RestoreDataController>();
    ASSERT_TRUE(restore) << screenText();
    EXPECT_EQ(restore->model(), model) << "one installer for the whole workflow";
    EXPECT_TRUE(model->isExistingUser());
    for (const char* choice : {"From a backup file", "CloudKit", "iCloud Drive", "Dropbox"})
        EXPECT_TRUE(onScreen(choice)) << choice << "\n" << screenText();
    // Back, then the new-user row: the answer given last counts.
    run("back");
    settle(1);
    // The same controller object as at the start: going back uncovers the welcome screen and does
    // not build a new one.
    ASSERT_EQ(top<WelcomController>(), welcome);
    EXPECT_TRUE(model->isExistingUser()) << "going back alone changes nothing";
    tapAndSettle("No, I am new to Kestrin");
    ASSERT_TRUE(top<ExplanationViewController>());
    EXPECT_EQ(top<ExplanationViewController>()->model(), model);
    // The flag went from true to false on the same model, so the second answer replaces the first
    // and a change of mind leaves no trace.
    EXPECT_FALSE(model->isExistingUser());
}

TEST_F(FirstLaunchTest, ARemoteStoreChosenOnTheRestoreChoiceReachesTheConnectingScreen) {
    launch();
    // Taken before the first tap, because the welcome screen is no longer on top afterwards.
    auto model = top<WelcomController>()->model();
    tapAndSettle("Yes, restore my data");
    ASSERT_TRUE(top<RestoreDataController>()) << screenText();
    tapAndSettle("Dropbox");
    // The tap both records the type and moves on; the connecting screen then finds the choice in
    // the shared model.
    EXPECT_EQ(model->installType(), InstallType::InstallTypeDropbox);
    auto connecting = top<ConnectingToExternalStorageController>();
    ASSERT_TRUE(connecting) << screenText();
    EXPECT_EQ(connecting->model(), model);
}

TEST_F(FirstLaunchTest, TheVersion3WelcomeShowsOnceWhenNotYetSeenAndOKRecordsIt) {
    setUpMainPasscode(false);
    // Together with the passcode this describes a device already in use, which leads to the
    // passcode door and not to the first-launch workflow.
    setDefault(kIsNotFirstLaunchKey, true);
    launch();
    // The welcome is presented over the door and not pushed, so it is reached through the door's
    // presented controller.
    auto welcome = std::dynamic_pointer_cast<Kestrin3WelcomeViewController>(door->presentedViewController());
    ASSERT_TRUE(welcome) << screenText();
    // Already true while the screen is still up: the door notes the prompt when it shows it, and
    // the user default is checked after OK.
    EXPECT_TRUE(door->welcomeKestrin3AlreadyPrompted());
    EXPECT_TRUE(onScreen("Welcome to Kestrin 3")) << screenText();
    picture("kestrin3-welcome.png", "first-launch");
    tapAndSettle("OK");
    EXPECT_FALSE(door->presentedViewController());
    EXPECT_TRUE(platform::NSUserDefaults::standardUserDefaults()->boolForKey("welcomeScreenKestrin3"));
    // Another appearance of the door in this launch asks no more.
    door->viewDidAppear(false);
    // Gives a second prompt the time to appear; without it the check for no presented screen could
    // pass too early.
    settle(1);
    EXPECT_FALSE(door->presentedViewController());
    // The door below shows the PIN screen.
    ASSERT_TRUE(door->loginController());
    EXPECT_TRUE(onScreen("Enter your passcode")) << screenText();
}

}  // namespace
}  // namespace kestrin::test
