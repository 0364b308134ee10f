#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/dispatch/BackgroundWork.h"
#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/log/DDFileLogger.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UIApplication.h"
#include "shell/AppDelegateIOS.h"
#include "common/DoorNotifications.h"
#include "shell/DoorViewController.h"
#include "shell/RecordingServiceClient.h"
#include "shell/UIApplicationKestrin.h"
#include "tests/shell/FakeShellServices.h"
#include "tests/support/TestPaths.h"
#include "tests/ui/auth/LoginScreenFixture.h"

namespace kestrin::test {

// The real app, launched as the system does with its own application class
// and delegate on the virtual clock, on the device the test prepared; the
// door's announcements are recorded. The shell's services are the test's
// `services`, doing nothing until a test says otherwise. Driven through the
// terminal presenter's commands as a person would.
class AppLaunchTest : public LoginScreenTest {
protected:
    void SetUp() override {
        LoginScreenTest::SetUp();
        RecordingServiceClient::resetAll();
        for (const char* name : {kLockDoorWillOpenNotification, kLockDoorDidOpenNotification,
                                 kLockDoorWillCloseNotification, kLockDoorDidCloseNotification,
                                 kTryToLockDoorNotification, kForceLockDoorNotification,
                                 kInfoFirstLaunchDidFinishNotification}) {
            observers.push_back(platform::NSNotificationCenter::defaultCenter().addObserverForName(
                name, nullptr, [this](const platform::NSNotification& n) { announcements.push_back(n.name); }));
        }
    }
    void TearDown() override {
        // The app's work still running on its queues (the door's background
        // written to its cache) ends on the device it was given, before the
        // device and the core go.
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (platform::BackgroundWork::busyCount() != 0 && std::chrono::steady_clock::now() < bound)
            std::this_thread::yield();
        observers.clear();
        if (app && app->fileLogger()) platform::DDLog::removeLogger(app->fileLogger());
        door.reset();
        app.reset();
        platform::UIApplication::resetSharedApplication();
        LoginScreenTest::TearDown();
    }

    // Starts the app as the system does; the door is the window's root.
    void launch() {
        auto application = std::make_shared<UIApplicationKestrin>();
        platform::UIApplication::setSharedApplication(application);
        app = std::make_shared<AppDelegateIOS>(services->dependencies());
        application->setDelegate(app);
        ASSERT_TRUE(application->launchWithOptions());
        settle();
        door = std::dynamic_pointer_cast<DoorViewController>(app->mainViewController());
        ASSERT_TRUE(door);
    }
    // The user-defaults file as the disk leaves it after a damage (cut in
    // half), read again as a relaunch would.
    static void damageUserDefaultsFile() {
        platform::NSUserDefaults::standardUserDefaults()->synchronize();
        const auto file =
            platform::DeviceFolder::preferences() / (platform::NSBundle::mainBundle().bundleIdentifier() + ".plist");
        auto bytes = platform::NSFileManager::contentsAtPath(file);
        ASSERT_TRUE(bytes);
        bytes->resize(bytes->size() / 2);
        ASSERT_TRUE(platform::NSFileManager::writeAtomically(file, *bytes));
        platform::NSUserDefaults::resetSharedInstances();
    }
    bool announced(const std::string& name) const {
        return std::find(announcements.begin(), announcements.end(), name) != announcements.end();
    }

    std::shared_ptr<FakeShellServices> services = std::make_shared<FakeShellServices>();
    std::shared_ptr<AppDelegateIOS> app;
    std::shared_ptr<DoorViewController> door;
    std::vector<std::string> announcements;
    std::vector<std::shared_ptr<platform::NotificationObserver>> observers;
};

// The real app on a device whose first installation is done: the main
// passcode "2468" (PIN) and the decoy passcode "1357" set up by the login
// core, the door closed over the main interface.
class DoorAppTest : public AppLaunchTest {
protected:
    static constexpr const char* kDecoyPasscode = "1357";

    void SetUp() override {
        AppLaunchTest::SetUp();
        setUpMainVault();
        ASSERT_TRUE(PasswordClass::fakePassword()->setPasswordForTheFirstTime(
            std::string(kDecoyPasscode), std::string(PasswordTypes::kFourDigit), "", "", "", ""));
        // What the end of a first installation writes: no welcome over the door.
        setDefault(kIsNotFirstLaunchKey, true);
        setDefault("welcomeScreenKestrin3", true);
    }

    // The main passcode of the vault; the PIN "2468" unless a test says otherwise.
    virtual void setUpMainVault() { setUpMainPasscode(false); }

    // Types the code on the door's PIN screen and lets the opening run.
    void enterCode(const std::string& code) {
        for (char digit : code) run(std::string("tap ") + digit);
        settle(1);
        settle(1);
    }
    void unlock() {
        enterCode(kPasscode);
        ASSERT_FALSE(door->isLocked()) << screenText();
    }
    std::filesystem::path picture(const std::string& name) {
        const auto folder = screenshotsFolder() / "shell";
        std::filesystem::create_directories(folder);
        std::string error;
        EXPECT_TRUE(presenter.writeScreenshot((folder / name).string(), &error)) << error;
        return folder / name;
    }
};

}  // namespace kestrin::test
