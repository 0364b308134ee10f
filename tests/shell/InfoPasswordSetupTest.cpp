/*
 * Walks the first-launch workflow through its passcode step by tapping visible labels, and
 * compares the screen, the model behind it and the vault. The tests take in a key file that cannot
 * be written, both ways of cancelling, the shorter route of an existing user, and pictures of the
 * screens from the welcome to the open door. Each starts with launch() and moves on to the list of
 * passcode types, from which the passcode step opens. In the failing and cancelling tests the
 * vault must hold nothing until the step has really succeeded.
 */
#include <gtest/gtest.h>

#include "crypto/DataKeyFactory.h"
#include "crypto/PasswordTypes.h"
#include "platform/uikit/UIStoryboard.h"
#include "shell/BasicWorkflowViewController.h"
#include "shell/ContextInstallerManager.h"
#include "shell/DataStorageController.h"
#include "shell/FirstLaunchWorkflowStoryboard.h"
#include "shell/InfoPasswordSetup.h"
#include "shell/Kestrin3WelcomeViewController.h"
#include "shell/PrepareForPasswordController.h"
#include "shell/ThumbnailsGenerationInWorklowController.h"
#include "shell/WelcomController.h"
#include "store/EncFileManagement.h"
#include "store/Vault.h"
#include "tests/shell/FirstLaunchFixture.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

// Nothing of a vault: no key file, no type, no recovery entries.
void expectNothingStored() {
    // Each trace is checked on its own, as a set-up stopped halfway could leave one without the
    // others. The expectations do not stop at the first failure, so all that was left behind is
    // reported.
    EXPECT_FALSE(fs::exists(EncFileManagement::fileAppKeys()));
    EXPECT_EQ(PasswordClass::mainPassword()->passwordType(), std::nullopt);
    EXPECT_EQ(PasswordClass::mainPassword()->getFirstQuestion(), std::nullopt);
    EXPECT_FALSE(AuthenticationManagement::isAuthenticated());
}

TEST_F(FirstLaunchTest, AKeyFileThatCannotBeWrittenKeepsTheStepWithNothingStoredAndTheRetrySucceeds) {
    launch();
    goToPasscodeTypes();
    tapAndSettle("PIN");
    auto step = top<InfoPasswordSetup>();
    ASSERT_TRUE(step);
    typePinTwice("2468");
    // Put in place before the question about recovery questions is answered, because storing
    // starts only with that answer. Each write then fails with ENOSPC, the error of a full disk,
    // until the writer is taken away again.
    Vault::app()->dataKeys()->setKeyFileWriter([](const fs::path&, const platform::Bytes&, platform::Error* e) {
        return platform::fail(e, platform::Error(platform::NSPOSIXErrorDomain, ENOSPC));
    });
    tapAndSettle("No");
    ASSERT_TRUE(alert()) << screenText();
    EXPECT_EQ(alert()->title().value_or(""), InfoPasswordSetup::kSetupFailedTitle);
    firstLaunchPicture("password-step-failed.png");
    EXPECT_GT(errorsShown, 0) << "the slot's error is shown";
    // Compares the object and not just its type: the workflow has neither moved on nor rebuilt the
    // step.
    EXPECT_EQ(top<InfoPasswordSetup>(), step);
    expectNothingStored();
    // The model must not keep a passcode that the vault refused, or later steps would carry on
    // with it.
    EXPECT_EQ(step->model()->password(), std::nullopt);
    // Still failing: the same alert again, still nothing.
    tapAndSettle("Try again");
    ASSERT_TRUE(alert());
    expectNothingStored();

    // Ends the forced failure; without this the next try would bring the same alert again.
    Vault::app()->dataKeys()->setKeyFileWriter(nullptr);
    // The PIN is not typed again. The step still knows it, which is why 2468 turns up in the model
    // of the storage screen below.
    tapAndSettle("Try again");
    ASSERT_TRUE(alert()) << screenText();
    EXPECT_EQ(alert()->title().value_or(""), "Touch ID");
    tapAndSettle("No");
    ASSERT_TRUE(top<DataStorageController>()) << screenText();
    EXPECT_TRUE(AuthenticationManagement::isAuthenticated());
    EXPECT_EQ(PasswordClass::mainPassword()->passwordType(), std::string(PasswordTypes::kFourDigit));
    EXPECT_EQ(top<DataStorageController>()->model()->password(), std::optional<std::string>("2468"));
}

TEST_F(FirstLaunchTest, CancellingTheSetUpOrTheQuestionsStoresNothingAndReturnsToTheTypes) {
    launch();
    goToPasscodeTypes();
    // The set-up screen's cancel.
    tapAndSettle("PIN");
    ASSERT_TRUE(top<InfoPasswordSetup>());
    tapAndSettle("Cancel");
    ASSERT_TRUE(top<PrepareForPasswordController>()) << screenText();
    // Cancel leads back to the list of types and not out of the workflow, so the second half can
    // tap "PIN" without a new launch.
    expectNothingStored();
    // The questions screen's cancel, after the passcode was typed twice.
    tapAndSettle("PIN");
    typePinTwice("2468");
    tapAndSettle("Yes");
    // The questions belong to the passcode step, which can still be found as the top screen while
    // they are open.
    ASSERT_TRUE(top<InfoPasswordSetup>()->secretQuestionsViewController());
    tapAndSettle("Cancel");
    ASSERT_TRUE(top<PrepareForPasswordController>()) << screenText();
    expectNothingStored();
}

TEST_F(FirstLaunchTest, AnExistingUserLeavesThePasswordStepForTheLastStep) {
    launch();
    goToPasscodeTypes();
    // Has to be set before the passcode step ends, since it decides what follows: the thumbnails
    // step instead of the choice of storage.
    top<PrepareForPasswordController>()->model()->setIsExistingUser(true);
    tapAndSettle("PIN");
    typePinTwice("2468");
    // The first "No" declines the recovery questions, the second one Touch ID.
    tapAndSettle("No");
    tapAndSettle("No");
    auto last = top<ThumbnailsGenerationInWorklowController>();
    ASSERT_TRUE(last) << screenText();
    EXPECT_TRUE(last->model());
    EXPECT_EQ(last->model()->passwordType(), std::optional<std::string>(PasswordTypes::kFourDigit));
}

// Every first-launch screen, and the set-up screen of each passcode type.
TEST_F(FirstLaunchTest, ScreensOfTheWorkflowForEachPasscodeType) {
    // Ties the label tapped in the list to the type the login controller must report. The two need
    // not resemble each other: "DAD-UVE" has to open the set-up for kTriPin.
    const struct {
        const char* row;
        const char* type;
        const char* picture;
    } types[] = {
        {"PIN", PasswordTypes::kFourDigit, "setup-pin.png"},
        {"Password", PasswordTypes::kLongPassword, "setup-password.png"},
        {"Pattern", PasswordTypes::kPatternLock, "setup-pattern.png"},
        {"DAD-UVE", PasswordTypes::kTriPin, "setup-tripin.png"},
    };
    launch();
    firstLaunchPicture("welcome.png");
    tapAndSettle("No, I am new to Kestrin");
    firstLaunchPicture("explanation.png");
    tapAndSettle("Set up your passcode");
    firstLaunchPicture("passcode-types.png");
    for (const auto& type : types) {
        SCOPED_TRACE(type.row);
        tapAndSettle(type.row);
        auto step = top<InfoPasswordSetup>();
        ASSERT_TRUE(step) << screenText();
        ASSERT_TRUE(step->loginController());
        EXPECT_EQ(step->loginController()->matchingPasswordType(), type.type);
        EXPECT_EQ(step->loginController()->mode(), LoginController::Setup);
        firstLaunchPicture(type.picture);
        // Back to the list, where the next round looks for its own label.
        tapAndSettle("Cancel");
        ASSERT_TRUE(top<PrepareForPasswordController>()) << screenText();
    }
    // The screens after the set-up are pictured once, with the PIN. Answering "Yes" takes the
    // route through the recovery questions, which still ends at the Touch ID offer.
    tapAndSettle("PIN");
    typePinTwice("2468");
    firstLaunchPicture("define-questions-alert.png");
    tapAndSettle("Yes");
    firstLaunchPicture("define-questions.png");
    defineQuestions();
    firstLaunchPicture("touch-id-offer.png");
    tapAndSettle("No");
    firstLaunchPicture("storage.png");
    tapAndSettle("On this device only");
    settle(2);
    firstLaunchPicture("last-step.png");
    tapAndSettle("Enter");
    settle(1);
    firstLaunchPicture("door-open.png");
}

}  // namespace
}  // namespace kestrin::test
