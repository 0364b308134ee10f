/*
 * Launches the app as on a new device and follows the set-up to the moment the door opens. The
 * first test walks every screen of the PIN path; the others replace parts of it by setting a
 * passcode directly or posting the notifications that the screens and the hand-over would send.
 * The slots for waiting files, backups and links are filled before `launch`, because an offer can
 * come as soon as the welcome appears. What the tests compare is mostly timing: what happens
 * during the set-up and what waits until its end.
 */
#include <gtest/gtest.h>

#include "auth/TouchIDManager.h"
#include "crypto/PasswordTypes.h"
#include "platform/security/LAContext.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITabBarController.h"
#include "shell/ContextInstallerManager.h"
#include "shell/DataStorageController.h"
#include "shell/ExplanationViewController.h"
#include "shell/InfoPasswordSetup.h"
#include "shell/PrepareForPasswordController.h"
#include "shell/RestoreDataController.h"
#include "shell/ThumbnailsGenerationInWorklowController.h"
#include "shell/WelcomController.h"
#include "store/ContextObject.h"
#include "tests/shell/FirstLaunchFixture.h"
#include "ui/auth/LoginController.h"

namespace kestrin::test {
namespace {

// Answers 0 when there is no default store, so the check for more than 0 fails cleanly instead of
// following a null pointer.
size_t defaultStoreCategories() {
    auto store = ContextManagement::sharedInstance()->availableDefaultContext();
    return store ? ContextManagement::sharedInstance()->categoryCountInManagedContext(store->moc(), nullptr) : 0;
}

// The steps depend on each other: each tap needs the screen or alert that the one before brought
// up. The ASSERT checks stop the test at the first missing screen and print the text shown
// instead.
TEST_F(FirstLaunchTest, APinFirstLaunchOpensTheDoorOnTheNewVaultWithItsDefaultCategories) {
    launch();
    EXPECT_TRUE(door->isPerformingFirstInstallation());
    ASSERT_TRUE(top<WelcomController>()) << screenText();
    EXPECT_EQ(door->firstInstallationController()->modalTransitionStyle(),
              platform::UIModalTransitionStyle::CrossDissolve);
    // Nothing is locked while the workflow runs.
    platform::NSNotificationCenter::defaultCenter().postNotificationName(kTryToLockDoorNotification);
    // The notification's effects get time to show before the next check; without the wait, a
    // welcome that was about to be covered would still pass.
    settle(1);
    ASSERT_TRUE(top<WelcomController>());

    goToPasscodeTypes();
    ASSERT_TRUE(top<PrepareForPasswordController>()) << screenText();
    tapAndSettle("PIN");
    auto step = top<InfoPasswordSetup>();
    ASSERT_TRUE(step) << screenText();
    EXPECT_EQ(step->passwordType(), PasswordTypes::kFourDigit);
    // Sends eight taps, 2-4-6-8 and the same again, with a pause after each round for the screen
    // to move from entry to confirmation.
    typePinTwice("2468");
    ASSERT_TRUE(alert()) << screenText();
    EXPECT_EQ(alert()->title().value_or(""), "Define secret questions");
    tapAndSettle("Yes");
    defineQuestions();
    ASSERT_TRUE(alert()) << screenText();
    EXPECT_EQ(alert()->title().value_or(""), "Touch ID");
    tapAndSettle("Yes");
    EXPECT_TRUE(TouchIDManager::isTouchIDActivated());

    auto storage = top<DataStorageController>();
    ASSERT_TRUE(storage) << screenText();
    // The vault exists and is open before the store is installed.
    EXPECT_TRUE(AuthenticationManagement::isAuthenticated());
    EXPECT_EQ(storage->model()->password(), std::optional<std::string>("2468"));
    EXPECT_EQ(storage->model()->passwordType(), std::optional<std::string>(PasswordTypes::kFourDigit));
    EXPECT_EQ(PasswordClass::mainPassword()->getFirstQuestion(), std::string("First pet?"));
    // The passcode is set by now, but the first launch does not count as done until the workflow
    // ends. The same key is expected to be true at the bottom of this test.
    EXPECT_FALSE(platform::NSUserDefaults::standardUserDefaults()->boolForKey(kIsNotFirstLaunchKey));

    tapAndSettle("On this device only");
    // Comes on top of the wait inside tapAndSettle, to leave time for the store's installation and
    // for the thumbnail step that follows it.
    settle(2);
    ASSERT_TRUE(top<ThumbnailsGenerationInWorklowController>()) << screenText();
    EXPECT_TRUE(top<ThumbnailsGenerationInWorklowController>()->thumbnailGenerated()) << screenText();
    EXPECT_GT(defaultStoreCategories(), 0u);
    tapAndSettle("Enter");
    settle(1);

    EXPECT_TRUE(announced(kInfoFirstLaunchDidFinishNotification));
    EXPECT_TRUE(announced(kLockDoorWillOpenNotification));
    // Only the "will open" announcement is expected after a first launch. Code that waits for "did
    // open" does not run here, and that includes the start-up prompts.
    EXPECT_FALSE(announced(kLockDoorDidOpenNotification)) << "the start-up prompts do not run";
    EXPECT_FALSE(door->isPerformingFirstInstallation());
    EXPECT_FALSE(door->isLocked());
    // The door has let go of the workflow, so from here on `workflow` and `top` give null.
    EXPECT_FALSE(door->firstInstallationController());
    ASSERT_TRUE(door->embededTabController());
    EXPECT_TRUE(onScreen("All items")) << screenText();
    EXPECT_TRUE(platform::NSUserDefaults::standardUserDefaults()->boolForKey(kIsNotFirstLaunchKey));
    firstLaunchPicture("pin-door-open.png");
}

TEST_F(FirstLaunchTest, TheInstallationDefaultsAreWrittenOnlyWhenTheWorkflowEnds) {
    auto defaults = platform::NSUserDefaults::standardUserDefaults();
    // Walked twice, once to see that no key is set after the launch and once to compare the values
    // after the end. The reminder is expected as the text "7", not as a number.
    const struct {
        const char* key;
        platform::Value expected;
    } table[] = {
        {"isNotFirstLaunch", platform::Value(true)},
        {"welcomeScreenKestrin3", platform::Value(true)},
        {"welcomeScreenWithings", platform::Value(true)},
        {"backupReminder", platform::Value("7")},
    };
    launch();
    // Uses objectForKey because boolForKey answers false both for a missing key and for a stored
    // false, and here the key must be missing.
    for (const auto& row : table) EXPECT_TRUE(defaults->objectForKey(row.key).isNull()) << row.key;
    EXPECT_TRUE(defaults->objectForKey("lastBackupTimeStamp").isNull());
    // The workflow's last step posts the end, with the vault set up by then.
    setUpMainPasscode(false);
    platform::NSNotificationCenter::defaultCenter().postNotificationName(kInfoFirstLaunchDidFinishNotification);
    settle(1);
    for (const auto& row : table) EXPECT_EQ(defaults->objectForKey(row.key), row.expected) << row.key;
    // Held in a local because `stamp` is a pointer obtained from this value and is used in the
    // checks below.
    const platform::Value stored = defaults->objectForKey("lastBackupTimeStamp");
    const platform::Date* stamp = stored.date();
    ASSERT_TRUE(stamp);
    // The two seconds leave room for the wait above and for a fraction dropped from the stamp.
    EXPECT_LT(std::abs(platform::Date::now().timeIntervalSinceDate(*stamp)), 2.0);
    // The stamp must hold whole seconds: 1000.0 equals its floor and passes, while 1000.4 has the
    // floor 1000.0 and fails.
    EXPECT_EQ(std::floor(stamp->timeIntervalSinceReferenceDate()), stamp->timeIntervalSinceReferenceDate());
    EXPECT_FALSE(door->isLocked());
    // A second end changes nothing: the installation is over.
    announcements.clear();
    platform::NSNotificationCenter::defaultCenter().postNotificationName(kInfoFirstLaunchDidFinishNotification);
    settle(1);
    // The list was emptied before the second post; otherwise the announcement from the first
    // opening would still be found in it.
    EXPECT_FALSE(announced(kLockDoorWillOpenNotification));
}

TEST_F(FirstLaunchTest, FilesHandedOverDuringTheSetUpAreOfferedWhenTheVaultFirstOpens) {
    std::vector<bool> offersWhileInstalling;
    // Notes for each offer whether the set-up was still running at that moment, so one list shows
    // both how often the files were offered and when.
    services->slots.promptImportOfWaitingFiles = [&](const std::shared_ptr<platform::UIViewController>&) {
        offersWhileInstalling.push_back(door->isPerformingFirstInstallation());
        return true;
    };
    launch();
    setUpMainPasscode(false);
    // Something handed over once the vault exists, the set-up still running:
    // the workflow stays where it is.
    platform::NSNotificationCenter::defaultCenter().postNotificationName(kImportSharedItemsNotification);
    settle(1);
    EXPECT_TRUE(offersWhileInstalling.empty());
    EXPECT_TRUE(workflow()) << screenText();
    platform::NSNotificationCenter::defaultCenter().postNotificationName(kInfoFirstLaunchDidFinishNotification);
    settle(2);
    // The expected list has one element, false: a single offer, made after the installation had
    // ended. No offer, a second offer or one during the set-up would each give a different list.
    EXPECT_EQ(offersWhileInstalling, std::vector<bool>{false}) << "offered once, as the door opened";
}

// A backup handed over before anything is installed is offered at once while
// the workflow stands at its welcome or its restore choice (and on the
// welcome's first appearance, for one handed over before the launch); once
// the user has left for the set-up steps it waits. "Yes, import" takes the
// existing user's path to the restore choice.
TEST_F(FirstLaunchTest, ABackupHandedOverAtTheWelcomeIsOfferedAtOnceAndLeadsToTheRestoreChoice) {
    std::vector<std::string> offeredOn;
    std::function<void()> restore;
    services->slots.promptRestoreOfWaitingBackup = [&](const std::shared_ptr<platform::UIViewController>& on,
                                                       std::function<void()> restoreIt) {
        // The offer comes with the navigation controller, so the screen the user sees is its top
        // one. If another kind of controller is passed, `shown` is null, both casts fail and the
        // label is "elsewhere".
        auto navigation = std::dynamic_pointer_cast<platform::UINavigationController>(on);
        auto shown = navigation ? navigation->topViewController() : nullptr;
        offeredOn.push_back(std::dynamic_pointer_cast<WelcomController>(shown)        ? "welcome"
                            : std::dynamic_pointer_cast<RestoreDataController>(shown) ? "restore choice"
                                                                                       : "elsewhere");
        // Kept so that the test can call it below as the user's "Yes, import". A later offer
        // replaces it, so `restore` is the action of the latest one.
        restore = std::move(restoreIt);
        return true;
    };
    auto handOver = [&] {
        platform::NSNotificationCenter::defaultCenter().postNotificationName(kImportSharedItemsNotification);
        settle(1);
    };
    launch();
    ASSERT_TRUE(top<WelcomController>()) << screenText();
    EXPECT_EQ(offeredOn, std::vector<std::string>{"welcome"}) << "a backup that waited is offered as the welcome shows";
    handOver();
    EXPECT_EQ(offeredOn, (std::vector<std::string>{"welcome", "welcome"}));

    tapAndSettle("No, I am new to Kestrin");
    ASSERT_TRUE(top<ExplanationViewController>()) << screenText();
    handOver();
    // The count stays at the two offers made on the welcome, which shows that this hand-over
    // brought up none.
    EXPECT_EQ(offeredOn.size(), 2u) << "on the set-up steps the backup waits";
    // Goes back to the welcome, so that the restore below starts from a screen where a backup may
    // be offered.
    run("back");
    settle(1);
    ASSERT_TRUE(top<WelcomController>()) << screenText();

    // Calling an empty std::function would throw, so the test stops here if no offer ever supplied
    // the action.
    ASSERT_TRUE(restore);
    restore();
    settle(1);
    auto choice = top<RestoreDataController>();
    ASSERT_TRUE(choice) << screenText();
    ASSERT_TRUE(choice->model());
    EXPECT_TRUE(choice->model()->isExistingUser());
    handOver();
    // Only the last entry is compared, so the check does not depend on how many offers were made
    // before it.
    EXPECT_EQ(offeredOn.back(), "restore choice");
}

TEST_F(FirstLaunchTest, ASharingLinkReceivedDuringTheSetUpIsImportedWhenTheVaultFirstOpensWithoutFiles) {
    std::vector<std::string> calls;
    // Answering false says that there were no files to offer, which is what lets the shell turn to
    // the waiting link.
    services->slots.promptImportOfWaitingFiles = [&](const std::shared_ptr<platform::UIViewController>&) {
        calls.push_back("files");
        return false;
    };
    services->awaiting->importPendingSharingLink = [&](const std::shared_ptr<platform::UIViewController>&) {
        // The label carries the stage: a link imported too early would be listed as "link while
        // installing" and fail the comparison at the end.
        calls.push_back(door->isPerformingFirstInstallation() ? "link while installing" : "link");
        return true;
    };
    launch();
    setUpMainPasscode(false);
    platform::NSNotificationCenter::defaultCenter().postNotificationName(kInfoFirstLaunchDidFinishNotification);
    settle(2);
    // Fixes the order as well as the count: the files are asked about once, then the link is
    // imported once, both on the same opening of the door.
    EXPECT_EQ(calls, (std::vector<std::string>{"files", "link"}));
}

}  // namespace
}  // namespace kestrin::test
