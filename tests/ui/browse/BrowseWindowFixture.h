#pragma once

#include <filesystem>
#include <sstream>
#include <string>

#include "platform/dispatch/MainRunLoop.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DeviceProfile.h"
#include "platform/terminal/TerminalPresenter.h"
#include "platform/uikit/UIKitSingletons.h"
#include "platform/uikit/UINib.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UIViewAnimationTiming.h"
#include "platform/uikit/UIWindow.h"
#include "store/AuthenticationManagement.h"
#include "store/ErrorManagement.h"
#include "tests/items/CategoryViewsFixture.h"
#include "tests/support/TestPaths.h"

namespace kestrin::test {

// The browsing screens over an unlocked vault of a few dozen items in the
// local store, a Dropbox account's store and the decoy store, shown in a key
// window of the UI stand-in on the virtual clock and driven through the
// terminal presenter as a person would.
class BrowseWindowTest : public CategoryViewsTest {
protected:
    void SetUp() override {
        CategoryViewsTest::SetUp();
        platform::Clock::useVirtual();
        platform::MainRunLoop::makeCurrentThreadMain();
        platform::MainRunLoop::reset();
        platform::UIKitSingletons::resetForTesting();
        platform::UIStoryboard::resetRegistry();
        platform::UINib::resetRegistry();
        platform::UIViewAnimationTiming::setMode(platform::UIViewAnimationTiming::Mode::Immediate);
        AuthenticationManagement::sharedInstance()->setIsLoggued(true);
        ErrorManagement::clearRecordedReports();
    }
    void TearDown() override {
        window.reset();
        AuthenticationManagement::sharedInstance()->setIsLoggued(false);
        platform::UIKitSingletons::resetForTesting();
        platform::UIStoryboard::resetRegistry();
        platform::UINib::resetRegistry();
        platform::MainRunLoop::reset();
        platform::Clock::useReal();
        CategoryViewsTest::TearDown();
    }

    void show(const std::shared_ptr<platform::UIViewController>& root) {
        window = std::make_shared<platform::UIWindow>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        settle();
    }
    // Runs the main queue and what the clock makes due.
    static void settle(double seconds = 0) { platform::MainRunLoop::advanceVirtualClock(seconds); }
    static void useTablet() {
        platform::DeviceProfile profile;
        profile.idiom = platform::DeviceProfile::Idiom::Pad;
        profile.screenWidth = 768;
        profile.screenHeight = 1024;
        profile.model = "iPad";
        platform::DeviceProfile::setCurrent(profile);
    }

    // A command of the terminal front end; the test fails when it cannot run.
    void run(const std::string& command) {
        std::string error;
        EXPECT_TRUE(presenter.runCommand(command, &error)) << command << ": " << error;
        settle(0.5);
    }
    std::string screenText() { return presenter.currentScreen().text(); }
    // Writes the key window as a PNG into screenshots/ui-browse.
    std::filesystem::path picture(const std::string& name) {
        const std::filesystem::path folder = screenshotsFolder() / "ui-browse";
        std::filesystem::create_directories(folder);
        std::string error;
        EXPECT_TRUE(presenter.writeScreenshot((folder / name).string(), &error)) << error;
        return folder / name;
    }

    std::ostringstream out, err;
    platform::TerminalPresenter presenter{out, err};
    std::shared_ptr<platform::UIWindow> window;
};

}  // namespace kestrin::test
