#pragma once

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/dispatch/MainRunLoop.h"
#include "platform/foundation/Clock.h"
#include "platform/terminal/TerminalPresenter.h"
#include "platform/uikit/UIKitSingletons.h"
#include "platform/uikit/UINib.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UIViewAnimationTiming.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "store/ErrorManagement.h"
#include "tests/support/TestDevice.h"
#include "tests/support/TestPaths.h"

namespace kestrin::test {

// What every browsing screen test shares over its vault fixture `Vault`: the
// test's thread as main on the virtual clock, a fresh UI stand-in (no
// storyboard or nib registered, animations immediate), a key window showing
// a root controller, and the terminal front end that reads, drives and
// photographs that window as a person would.
template <class Vault>
class BrowseWindowBase : public Vault {
protected:
    void SetUp() override {
        Vault::SetUp();
        platform::Clock::useVirtual();
        platform::MainRunLoop::makeCurrentThreadMain();
        platform::MainRunLoop::reset();
        platform::UIKitSingletons::resetForTesting();
        platform::UIStoryboard::resetRegistry();
        platform::UINib::resetRegistry();
        platform::UIViewAnimationTiming::setMode(platform::UIViewAnimationTiming::Mode::Immediate);
        ErrorManagement::clearRecordedReports();
    }
    void TearDown() override {
        window.reset();
        platform::UIKitSingletons::resetForTesting();
        platform::UIStoryboard::resetRegistry();
        platform::UINib::resetRegistry();
        platform::MainRunLoop::reset();
        platform::Clock::useReal();
        Vault::TearDown();
    }

    // Makes a new key window with the root controller and lets it settle.
    void show(const std::shared_ptr<platform::UIViewController>& root) {
        window = std::make_shared<platform::UIWindow>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        settle();
    }
    // Runs the main queue and what the clock makes due within `seconds`.
    static void settle(double seconds = 0) { platform::MainRunLoop::advanceVirtualClock(seconds); }
    static void useTablet() { useTabletDevice(); }

    // A command of the terminal front end, then `seconds` of the clock; the
    // test fails when the command cannot run.
    void runCommand(const std::string& command, double seconds) {
        std::string error;
        EXPECT_TRUE(presenter.runCommand(command, &error)) << command << ": " << error;
        settle(seconds);
    }
    // The key window as the terminal front end prints it.
    std::string windowText() { return presenter.currentScreen().text(); }
    // Writes the key window as "screenshots/ui-browse/<file>" (a PNG).
    std::filesystem::path writePicture(const std::string& file) {
        const std::filesystem::path folder = screenshotsFolder() / "ui-browse";
        std::filesystem::create_directories(folder);
        std::string error;
        EXPECT_TRUE(presenter.writeScreenshot((folder / file).string(), &error)) << error;
        return folder / file;
    }

    std::ostringstream out, err;
    platform::TerminalPresenter presenter{out, err};
    std::shared_ptr<platform::UIWindow> window;
};

}  // namespace kestrin::test
