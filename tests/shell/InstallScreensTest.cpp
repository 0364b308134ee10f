// The connecting, thumbnails and activation screens in a window, driven
// through the terminal presenter over a real installer and the local stores;
// pictures go to "screenshots/install".
#include <gtest/gtest.h>

#include <sstream>

#include "crypto/CoreSingletons.h"
#include "common/DoorNotifications.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/terminal/TerminalPresenter.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIProgressView.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIStoryboardSegue.h"
#include "platform/uikit/UIWindow.h"
#include "shell/ActivateViewController.h"
#include "shell/ConnectingToExternalStorageController.h"
#include "shell/ExternalPasscodeScreen.h"
#include "shell/InstallProgressPanel.h"
#include "shell/PrepareForPasswordController.h"
#include "shell/SynchronizationInstallerScreens.h"
#include "shell/ThumbnailsGenerationInWorklowController.h"
#include "store/Vault.h"
#include "tests/shell/FakeShellServices.h"
#include "tests/shell/ShellScreenTestCase.h"
#include "tests/support/uikit/UIKitTestCase.h"
#include "tests/shell/InstallerFixture.h"
#include "tests/support/SettleUntil.h"
#include "tests/support/TestPaths.h"
#include "ui/common/UIWindow+Utils.h"

namespace kestrin::test {
namespace {

// Puts the installer screens on a real ContextInstallerManager over fake shell services. Another
// device's passcode screen is replaced by a plain one whose request is kept, so a test plays the
// user by calling didAuthenticate with the outcome it wants. The usual order is to make a screen,
// set its model, call show(), and then tap through command().
class InstallScreensTest : public ShellScreenTestCase {
protected:
    InstallScreensTest() : ShellScreenTestCase("install") {}

    static constexpr const char* kPasscode = "2468";
    static constexpr const char* kType = "FourDigitController";

    void SetUp() override {
        UIKitTestCase::SetUp();
        // Runs before the databases are opened, so they start without keys or a login from an
        // earlier test.
        resetCore();
        ContextManagement::sharedInstance()->startAllDB();
        // The fake drawing is synchronous: it reports 0.5 and 1 and completes before the call
        // returns. Starts are counted, so a test can tell a run that never began from one that
        // ended.
        services->slots.generateMissingThumbnails = [this](std::function<void(double)> progress,
                                                           std::function<void(bool)> completion) {
            ++thumbnailRuns;
            progress(0.5);
            progress(1);
            completion(true);
        };
        installer = std::make_shared<ContextInstallerManager>(services);
        // Tests that show the other device's passcode screen get a plain one.
        ExternalPasscodeScreen::setFactory([this](const ExternalPasscodeScreen::Request& request) {
            // Kept beyond this call so that the test can answer the request later, after it has
            // looked at the screen.
            passcodeRequest = request;
            auto screen = std::make_shared<platform::UIViewController>();
            screen->setTitle(std::string("Other device"));
            return std::make_shared<platform::UINavigationController>(screen);
        });
    }
    void TearDown() override {
        // The factory captures this fixture, so it must be gone before the fixture is; a later
        // request would otherwise write into a destroyed object.
        ExternalPasscodeScreen::setFactory(nullptr);
        // The screens and the installer are released before the login and the singletons they work
        // with are taken away.
        window.reset();
        navigation.reset();
        installer.reset();
        AuthenticationManagement::logOut();
        resetCore();
        UIKitTestCase::TearDown();
    }
    // Used on both sides of a test. A master or data key left in memory, or a login flag still
    // set, could let the next test pass a check that needs a real login.
    static void resetCore() {
        CoreSingletons::resetForTesting();
        Vault::app()->masterKeys()->unloadMasterKeyFromMemory();
        Vault::app()->dataKeys()->removeDataKeyFromMemory();
        Vault::app()->authentication()->setKeyFilePath(std::nullopt);
        Vault::app()->authentication()->setIsLoggued(false);
        ErrorManagement::setPresenter(nullptr);
        ErrorManagement::clearRecordedReports();
    }

    // The screen on top of a previous one in a navigation controller.
    void show(const std::shared_ptr<platform::UIViewController>& screen) {
        // Gives Cancel somewhere to return to; a test can then check that the first controller of
        // the stack is on top again.
        auto previous = std::make_shared<platform::UIViewController>();
        previous->setTitle(std::string("Storage"));
        navigation = std::make_shared<platform::UINavigationController>(previous);
        window = showInWindow(navigation);
        settle(1);
        // Pushed only once the window is up, because the screens start their work when they appear
        // and may present an alert straight away.
        navigation->pushViewController(screen, false);
        settle(1);
    }
    // Setting the passcode also logs in, which is what the thumbnails step asks for. A failed
    // ASSERT leaves only this helper: the failure is recorded, but the calling test goes on.
    void setPasscode() { ASSERT_TRUE(installer->setPassword(kPasscode, kType, "", "", "", "")); }
    std::shared_ptr<ContextObject> local() { return ContextManagement::sharedInstance()->availableDefaultContext(); }

    std::shared_ptr<FakeShellServices> services = std::make_shared<FakeShellServices>();
    std::shared_ptr<ContextInstallerManager> installer;
    std::shared_ptr<platform::UINavigationController> navigation;
    std::shared_ptr<platform::UIWindow> window;
    // Empty until a screen asks for another device's passcode, so an empty value proves that
    // nobody was asked.
    std::optional<ExternalPasscodeScreen::Request> passcodeRequest;
    int thumbnailRuns = 0;
};

TEST_F(InstallScreensTest, ConnectingOffersTheOtherDevicesPasscodeAndStopsWhenItsKeysAreNotImported) {
    // A new device: no passcode of its own yet.
    writeRecordFile(*local(), "DEV-IPAD", "1357", "Anna's iPad");
    auto screen = std::make_shared<ConnectingToExternalStorageController>();
    screen->setModel(installer);
    show(screen);

    // Both result views are part of the screen and the alpha tells which one shows: 1 and 0 here,
    // the reverse when no data was found.
    EXPECT_DOUBLE_EQ(screen->resultView()->alpha(), 1);
    EXPECT_DOUBLE_EQ(screen->failedResultView()->alpha(), 0);
    EXPECT_EQ(screen->authenticateButton()->titleForState(platform::UIControlStateNormal), "Anna's iPad");
    EXPECT_EQ(screen->resultExplanation()->text(),
              "Please authenticate using the passcode from Anna's iPad or set up a new one.");
    screenshot("connecting-success");

    command("tap Anna's iPad");
    ASSERT_TRUE(passcodeRequest);
    // True because this device has no passcode yet. The activation test sets one first and expects
    // false.
    EXPECT_TRUE(passcodeRequest->isFirstTimeAuthentication);
    EXPECT_EQ(passcodeRequest->keyToAuthenticate, screen->contextKey());
    // The first argument tells whether the keys came over. False together with the correct
    // passcode 1357 is the case where the login matched but the import did not, and the screen
    // must stop there.
    passcodeRequest->didAuthenticate(false, "1357", kType);
    settle(1);
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_NE(alert->message().value_or("").find("could not be imported"), std::string::npos);
    screenshot("connecting-keys-not-imported");

    // Trying again fetches again; this time the keys come over.
    command("tap Try again");
    EXPECT_FALSE(shownAlert());
    // The new tap overwrites passcodeRequest, so the answer below goes to the request made after
    // the retry and not to the used one.
    command("tap Anna's iPad");
    passcodeRequest->didAuthenticate(true, "1357", kType);
    settle(1);
    EXPECT_FALSE(shownAlert());
    EXPECT_TRUE(AuthenticationManagement::isAuthenticated());
    // The installation takes over the passcode of the other device, here 1357, though this test
    // never set one itself.
    EXPECT_EQ(installer->password(), "1357");
}

TEST_F(InstallScreensTest, ConnectingToAStoreWithoutDataOffersAPasscodeOrAnotherTry) {
    // This device has a passcode, but no record of another device is written, so the fetch has
    // nothing to offer and the failed view takes the place of the result.
    setPasscode();
    auto screen = std::make_shared<ConnectingToExternalStorageController>();
    screen->setModel(installer);
    show(screen);
    EXPECT_DOUBLE_EQ(screen->failedResultView()->alpha(), 1);
    EXPECT_DOUBLE_EQ(screen->resultView()->alpha(), 0);
    EXPECT_EQ(screen->panel()->explanationLabel()->text(), "No data has been found.");
    screenshot("connecting-no-data");
}

TEST_F(InstallScreensTest, AKindThatIsNotAvailableEndsInTheTryAgainAlertAndCancelGoesBack) {
    setPasscode();
    // Set before the screen is shown, because its appearance starts the fetch with whatever type
    // the installer holds then.
    installer->setInstallType(InstallType::InstallTypeCloudKit);
    auto screen = std::make_shared<ConnectingToExternalStorageController>();
    screen->setModel(installer);
    show(screen);
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_FALSE(alert->title());
    // The wording is left open; the user must only get some explanation, as this alert has no
    // title.
    EXPECT_FALSE(alert->message().value_or("").empty());
    screenshot("connecting-unavailable");
    command("tap Cancel");
    // The front of the stack is the placeholder from show(), so Cancel has popped the connecting
    // screen.
    EXPECT_EQ(navigation->topViewController(), navigation->viewControllers().front());
}

// Both ways on from the connecting screen carry the installation: the last
// step after the other device's passcode, the passcode set-up for a new one.
TEST_F(InstallScreensTest, TheConnectingScreenHandsTheInstallationToTheNextStep) {
    auto screen = std::make_shared<ConnectingToExternalStorageController>();
    screen->setModel(installer);
    auto last = std::make_shared<ThumbnailsGenerationInWorklowController>();
    auto passcode = std::make_shared<PrepareForPasswordController>();
    // The segues are built by hand and no screen enters a window. Only the handing over is tested
    // here, not which segue the connecting screen picks.
    platform::UIStoryboardSegue toLast(ConnectingToExternalStorageController::kAuthenticationIsSuccessfulSegue, screen,
                                       last);
    platform::UIStoryboardSegue toPasscode(ConnectingToExternalStorageController::kConnectionFailedSegue, screen,
                                           passcode);
    screen->prepareForSegue(toLast, platform::UISender{});
    screen->prepareForSegue(toPasscode, platform::UISender{});
    // Compares pointers: the very same installer moves on, with everything it has gathered so far,
    // and not a new one.
    EXPECT_EQ(last->model(), installer);
    EXPECT_EQ(passcode->model(), installer);
}

TEST_F(InstallScreensTest, TheThumbnailsStepNeedsALoginThenEnablesEnter) {
    auto screen = std::make_shared<ThumbnailsGenerationInWorklowController>();
    screen->setModel(installer);
    show(screen);
    // Not logged in: nothing is started.
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(thumbnailRuns, 0);
    EXPECT_FALSE(screen->thumbnailGenerated());
    screenshot("thumbnails-locked");
    command("tap Cancel");

    setPasscode();
    // The first screen was given up at its alert, so the login is followed by a new screen; show()
    // puts it into a new window.
    screen = std::make_shared<ThumbnailsGenerationInWorklowController>();
    screen->setModel(installer);
    // A counter and not a flag, so a single tap that posted the notification twice would fail as
    // well.
    int finished = 0;
    auto token = platform::NSNotificationCenter::defaultCenter().addObserverForName(
        kInfoFirstLaunchDidFinishNotification, nullptr,
        [&finished](const platform::NSNotification&) { ++finished; });
    // The fake drawing ends at once, so by the time this returns the run is over: the progress bar
    // stands at 1 and the final text is set.
    show(screen);
    EXPECT_FALSE(shownAlert());
    EXPECT_EQ(thumbnailRuns, 1);
    EXPECT_TRUE(screen->thumbnailGenerated());
    EXPECT_FLOAT_EQ(screen->progressView()->progress(), 1.0f);
    EXPECT_EQ(screen->progressLabel()->text(), ContextInstallerManager::lastStringForConfiguration());
    screenshot("thumbnails-finished");
    command("tap Enter");
    EXPECT_EQ(finished, 1);
}

class RecordingActivateDelegate : public ActivateViewControllerDelegate {
public:
    // Counted so that a test sees a missing dismissal as well as a repeated one.
    void ActivateViewControllerDismiss(ActivateViewController&) override { ++dismissed; }
    int dismissed = 0;
};

TEST_F(InstallScreensTest, ActivationEndsAtOnceWithoutRecordsAndSkipsThePasscodeOfThisDevice) {
    setPasscode();
    auto delegate = std::make_shared<RecordingActivateDelegate>();
    // A record of a device whose key is in memory: straight to optimising.
    auto records = Keys::contextKeys(*local());
    // The test does not assume that setting a passcode leaves a record. No list and an empty list
    // both count as none; then activation ends without drawing. With a record of this device the
    // drawing runs once. Either way the delegate hears of it exactly once.
    const bool ownRecord = records && !records->empty();
    auto screen = std::make_shared<ActivateViewController>();
    screen->setModel(installer);
    screen->setDelegate(delegate);
    show(screen);
    // The key of this device is already in memory, so there is no passcode to ask for.
    EXPECT_FALSE(passcodeRequest);
    EXPECT_FALSE(shownAlert());
    EXPECT_EQ(delegate->dismissed, 1);
    EXPECT_EQ(thumbnailRuns, ownRecord ? 1 : 0);
}

TEST_F(InstallScreensTest, ActivationAsksTheOtherDevicesPasscodeAndStopsWhenItsKeysAreNotImported) {
    setPasscode();
    // Adds a record whose key this device does not hold, which is what makes activation ask.
    writeRecordFile(*local(), "DEV-MAC", "1357", "Office Mac");
    auto records = Keys::contextKeys(*local());
    auto delegate = std::make_shared<RecordingActivateDelegate>();
    auto screen = std::make_shared<ActivateViewController>();
    screen->setModel(installer);
    screen->setDelegate(delegate);
    // Make the other device's record the latest.
    show(screen);
    // The request is dereferenced below, so the test has to stop here when none was made.
    ASSERT_TRUE(passcodeRequest) << "the latest record is this device's";
    EXPECT_FALSE(passcodeRequest->isFirstTimeAuthentication);
    screenshot("activate-passcode");
    passcodeRequest->didAuthenticate(false, "1357", kType);
    settle(1);
    ASSERT_TRUE(shownAlert());
    // The alert alone does not end the screen. The dismissal waits for the user's Cancel, which
    // brings the count to 1.
    EXPECT_EQ(delegate->dismissed, 0);
    screenshot("activate-keys-not-imported");
    command("tap Cancel");
    EXPECT_EQ(delegate->dismissed, 1);
}


// A kind whose activation asks the user on a sheet over the top screen and
// waits for the answer, as a link to a cloud account does.
class AskingKind : public ProgressingKind {
public:
    using ProgressingKind::ProgressingKind;
    // Returns before the answer is known. Both actions keep a copy of the completion, and the one
    // that is tapped calls it: "Allow" with success, "Refuse" with an error whose text the
    // try-again alert must show.
    void checkAvailability(const AvailabilityCompletion& completion) override {
        auto sheet = platform::UIAlertController::alertControllerWithTitle(
            std::string("Link"), std::string("Allow this app?"), platform::UIAlertControllerStyle::Alert);
        for (const bool allow : {false, true})
            sheet->addAction(platform::UIAlertAction::actionWithTitle(
                allow ? "Allow" : "Refuse", platform::UIAlertActionStyle::Default,
                [completion, allow](platform::UIAlertAction&) {
                    // The return keeps an allowed link from running on into the refusal below.
                    if (allow) return completion(true, std::nullopt);
                    completion(false, platform::Error::withDescription("TestDomain", 2, "The link was refused"));
                }));
        // Without a controller on top no sheet appears and the completion stays uncalled; the test
        // then stops at its check for the sheet.
        if (auto top = Utils::topViewController()) top->presentViewController(sheet, true);
    }
};

TEST_F(InstallScreensTest, TheInstallerPresentedFromTheSettingsShowsTheSheetOfTheLinkAndGoesOnWithItsAnswer) {
    const struct {
        const char* answer;
        bool installed;
    } cases[] = {{"Allow", true}, {"Refuse", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        setPasscode();
        auto kind = std::make_shared<AskingKind>(ContextObjectFactory::kDropbox, std::make_shared<RemoteLog>());
        // Registered before the installer screen opens, so that the Dropbox install type leads to
        // the asking kind. Each round registers its own object, and the second answer does not
        // depend on the first.
        ContextObjectFactory::registerRemoteKind(ContextObjectFactory::kDropbox, kind);
        auto settings = std::make_shared<platform::UIViewController>();
        settings->setTitle(std::string("Synchronization"));
        window = showInWindow(std::make_shared<platform::UINavigationController>(settings));
        settle(1);
        SynchronizationInstallerScreens screens(services);
        bool finished = false;
        // Presented over the settings screen, so the installer is itself a presented controller
        // when the kind looks for the top screen to show its sheet on.
        settings->presentViewController(
            screens.installerScreen(SynchronizationInstallType::Dropbox, true, [&finished] { finished = true; }),
            true);
        settle(1);
        auto sheet = shownAlert();
        ASSERT_TRUE(sheet && sheet->title() == std::optional<std::string>("Link"))
            << "the sheet asked while the installer was being presented is not shown";
        screenshot(std::string("activate-link-") + c.answer);
        command(std::string("tap ") + c.answer);
        // Refused: the try-again alert tells the kind's error, and Cancel gives up.
        if (!c.installed) {
            auto failure = shownAlert();
            ASSERT_TRUE(failure && failure->message());
            EXPECT_NE(failure->message()->find("The link was refused"), std::string::npos) << *failure->message();
            command("tap Cancel");
        }
        // The closing block must run in both rounds, after an installation and after giving up. It
        // writes to a variable of this loop body, so it has to run before the round ends.
        EXPECT_TRUE(settleUntil([&finished] { return finished; }));
        // Takes the round's window away, so the next round starts from its own settings screen.
        window.reset();
        settle(1);
    }
}

}  // namespace
}  // namespace kestrin::test
