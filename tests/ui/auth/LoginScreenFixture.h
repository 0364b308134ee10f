#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "auth/WrongLoginItems.h"
#include "crypto/CoreSingletons.h"
#include "crypto/DataKeyFactory.h"
#include "crypto/MasterKeyManagement.h"
#include "crypto/PasswordTypes.h"
#include "platform/dispatch/MainRunLoop.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/media/AudioServices.h"
#include "platform/security/LAContext.h"
#include "platform/terminal/TerminalPresenter.h"
#include "platform/uikit/UIWindow.h"
#include "store/AuthenticationManagement.h"
#include "store/ContextManagement.h"
#include "store/ErrorManagement.h"
#include "store/PasswordClass.h"
#include "store/PasswordClassFake.h"
#include "store/PasswordClassMain.h"
#include "store/Vault.h"
#include "tests/support/uikit/UIKitTestCase.h"
#include "tests/support/MainQueueFixture.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestPaths.h"
#include "ui/auth/LoginDigitViewController.h"
#include "ui/auth/LoginScreens.h"
#include "ui/auth/tripin/TriPinScreens.h"

namespace kestrin::test {

// What a login screen told its host, in order ("authenticated:2468"). Like
// the lock door, it logs in with a code the main lock screen accepted.
class RecordingLoginDelegate : public LoginControllerDelegate {
public:
    void userDidAuthenticateWithPassword(const std::string& password) override {
        events.push_back("authenticated:" + password);
        if (!logsIn) return;
        const bool decoy = ContextManagement::sharedInstance()->fakeSafeState();
        loggedIn = decoy ? AuthenticationManagement::authenticateWithFakePassword(password)
                         : AuthenticationManagement::authenticateWithMainPassword(password);
    }
    // The screen's own check logged in (the lock door's unlock service).
    void userDidUnlock(bool opened) override { events.push_back(opened ? "unlocked" : "refused"); }
    void userDidSetupPassword(const std::string& password) override { events.push_back("setup:" + password); }
    void userDidCancelPasswordSetup() override { events.push_back("cancel"); }
    void userDidEnterPassword(const std::string& password) override { events.push_back("entered:" + password); }
    bool askSecurityQuestions() override {
        events.push_back("questions");
        return answersQuestions;
    }
    void loginControllerDidOpen() override { events.push_back("open"); }
    void loginControllerDidClose() override { events.push_back("close"); }

    bool answersQuestions = true;
    bool logsIn = true;
    bool loggedIn = false;
    std::vector<std::string> events;
};

// A fresh device with the four local stores open and the main passcode
// "2468" (PIN) set up by the login core, so "keys" is a real key file; the
// vault is locked. The PIN screen is shown in a key window of the UI stand-in
// on the virtual clock, driven through the terminal presenter as a person
// would: "tap 2", "tap Touch ID", "advance 1".
class LoginScreenTest : public UIKitTestCase {
protected:
    static constexpr const char* kPasscode = "2468";

    void SetUp() override {
        UIKitTestCase::SetUp();
        resetCore();
        platform::AudioServicesRecorder::reset();
        ContextManagement::sharedInstance()->startAllDB();
        ErrorManagement::setPresenter([this](const ErrorManagement::Report&) { ++errorsShown; });
        LoginScreens::registerStoryboard();
        TriPinScreens::registerScreens();
    }
    void TearDown() override {
        window.reset();
        screen.reset();
        AuthenticationManagement::logOut();
        resetCore();
        UIKitTestCase::TearDown();
    }

    static void resetCore() {
        CoreSingletons::resetForTesting();
        Vault::app()->masterKeys()->unloadMasterKeyFromMemory();
        Vault::app()->dataKeys()->removeDataKeyFromMemory();
        Vault::app()->authentication()->setKeyFilePath(std::nullopt);
        Vault::app()->authentication()->setIsLoggued(false);
        ErrorManagement::setPresenter(nullptr);
        ErrorManagement::clearRecordedReports();
        WrongLoginItems::resetSharedInstance();
    }

    // The main passcode, with or without security questions.
    static void setUpMainPasscode(bool withQuestions) {
        ASSERT_TRUE(PasswordClass::mainPassword()->setPasswordForTheFirstTime(
            std::string(kPasscode), std::string(PasswordTypes::kFourDigit), withQuestions ? "First pet?" : "",
            withQuestions ? "Rex" : "", withQuestions ? "Town of birth?" : "", withQuestions ? "Lyon" : ""));
    }

    static void setDefault(const char* key, bool on) {
        platform::NSUserDefaults::standardUserDefaults()->setBool(on, key);
    }

    // The PIN screen of the storyboard in a new key window (a launch of the lock screen).
    std::shared_ptr<LoginDigitViewController> showPinScreen(int mode = LoginController::Unlock, bool dark = false) {
        screen = std::dynamic_pointer_cast<LoginDigitViewController>(
            LoginScreens::loginControllerForPasswordType(std::string(PasswordTypes::kFourDigit)));
        EXPECT_TRUE(screen);
        if (!screen) return nullptr;
        screen->setMode(mode);
        screen->setIsDarkMode(dark);
        screen->setDelegate(delegate);
        window = showInWindow(screen);
        settle();
        return screen;
    }

    // A command of the terminal front end; the test fails when it cannot run.
    void run(const std::string& command) {
        std::string error;
        EXPECT_TRUE(presenter.runCommand(command, &error)) << command << ": " << error;
    }
    std::string screenText() { return presenter.currentScreen().text(); }
    // Writes the key window as a PNG into the suite's picture folder; answers its path.
    std::filesystem::path picture(const std::string& name, const std::string& suite = "ui-auth") {
        const std::filesystem::path folder = screenshotsFolder() / suite;
        std::filesystem::create_directories(folder);
        std::string error;
        EXPECT_TRUE(presenter.writeScreenshot((folder / name).string(), &error)) << error;
        return folder / name;
    }

    // Runs the lines as a script file (what `kestrin --script` reads); answers what the presenter printed.
    std::string runScript(const std::string& lines) {
        const std::filesystem::path path = root() / ("script-" + std::to_string(++scripts) + ".txt");
        std::ofstream(path) << lines;
        out.str("");
        EXPECT_EQ(presenter.runScript(path.string()), 0) << err.str();
        return out.str();
    }
    // Four digits, then the pause before the check.
    void typeCode(const std::string& code) {
        for (char digit : code) run(std::string("tap ") + digit);
        settle(LoginDigitViewController::kSubmitDelay);
    }
    // A wrong code and its shake, after which it is counted.
    void typeWrongCode(const std::string& code = "1111") {
        typeCode(code);
        settle(LoginDigitViewController::kShakeDuration);
    }

    // Pumps the main queue until `done` holds (replies of worker threads).
    static bool waitFor(const std::function<bool()>& done) { return settleUntil(done); }

    std::shared_ptr<RecordingLoginDelegate> delegate = std::make_shared<RecordingLoginDelegate>();
    std::shared_ptr<LoginDigitViewController> screen;
    std::shared_ptr<platform::UIWindow> window;
    std::ostringstream out, err;
    platform::TerminalPresenter presenter{out, err};
    int errorsShown = 0;
    int scripts = 0;
};

}  // namespace kestrin::test
