#pragma once

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "auth/LoginScreens.h"
#include "items/CategoryPasswordBridge.h"
#include "items/CurrentCategoryManager.h"
#include "platform/dispatch/MainRunLoop.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DeviceProfile.h"
#include "platform/terminal/TerminalPresenter.h"
#include "platform/uikit/UIKitSingletons.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINib.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UIViewAnimationTiming.h"
#include "platform/uikit/UIWindow.h"
#include "store/ErrorManagement.h"
#include "tests/support/TestPaths.h"
#include "tests/ui/browse/BrowseItemsFixture.h"
#include "ui/browse/BrowseStoryboards.h"
#include "ui/browse/MultipleItemViewController.h"

namespace kestrin::test {

// The items vault with the browsing screens registered, on the virtual clock,
// the test's thread as main: a container is shown in a navigation controller
// of a key window and driven through the terminal front end's commands.
class BrowseScreenTest : public BrowseItemsTest {
protected:
    void SetUp() override {
        BrowseItemsTest::SetUp();
        platform::Clock::useVirtual();
        platform::MainRunLoop::makeCurrentThreadMain();
        platform::MainRunLoop::reset();
        platform::UIKitSingletons::resetForTesting();
        platform::UIStoryboard::resetRegistry();
        platform::UINib::resetRegistry();
        platform::UIViewAnimationTiming::setMode(platform::UIViewAnimationTiming::Mode::Immediate);
        CurrentCategoryManager::resetSharedInstance();
        CategoryPasswordBridge::install();
        LoginScreens::registerStoryboard();
        BrowseStoryboards::registerStoryboards();
        ErrorManagement::clearRecordedReports();
    }
    void TearDown() override {
        window.reset();
        platform::UIKitSingletons::resetForTesting();
        platform::UIStoryboard::resetRegistry();
        platform::UINib::resetRegistry();
        CurrentCategoryManager::resetSharedInstance();
        platform::MainRunLoop::reset();
        platform::Clock::useReal();
        BrowseItemsTest::TearDown();
    }

    // A container over the category (or the smart view), shown in a navigation controller.
    std::shared_ptr<MultipleItemViewController> showContainer(
        const std::shared_ptr<CategoryInteractionController>& category, int smartViewType = 0) {
        auto container = std::make_shared<MultipleItemViewController>();
        container->setSmartViewType(smartViewType);
        if (category) container->setCatIc(category);
        navigation = std::make_shared<platform::UINavigationController>(container);
        window = std::make_shared<platform::UIWindow>();
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        settle();
        return container;
    }

    void settle(double seconds = 0) { platform::MainRunLoop::advanceVirtualClock(seconds); }

    // Runs a terminal command; fails the test when it cannot run.
    void run(const std::string& command) {
        std::ostringstream out, err;
        platform::TerminalPresenter presenter{out, err};
        std::string error;
        EXPECT_TRUE(presenter.runCommand(command, &error)) << command << ": " << error;
        settle();
    }
    static std::string screenText() {
        std::ostringstream out, err;
        platform::TerminalPresenter presenter{out, err};
        return presenter.currentScreen().text();
    }
    // Writes the key window as "screenshots/ui-browse/<name>.png".
    static std::filesystem::path screenshot(const std::string& name) {
        const auto folder = screenshotsFolder() / "ui-browse";
        std::filesystem::create_directories(folder);
        const auto file = folder / (name + ".png");
        std::ostringstream out, err;
        platform::TerminalPresenter presenter{out, err};
        std::string error;
        EXPECT_TRUE(presenter.runCommand("screenshot " + file.string(), &error)) << error;
        return file;
    }
    // The controller on top of everything presented over the window's root.
    std::shared_ptr<platform::UIViewController> topPresented() const {
        std::shared_ptr<platform::UIViewController> top = navigation;
        while (top && top->presentedViewController()) top = top->presentedViewController();
        return top;
    }

    std::shared_ptr<platform::UINavigationController> navigation;
    std::shared_ptr<platform::UIWindow> window;
};

}  // namespace kestrin::test
