/*
 * Gives shell tests a base class that puts a view controller into a window and drives it with text
 * commands. A test calls host() first, then run() for each command, and reads the outcome from the
 * screen text, the navigation stack or the presented controller. Both calls settle before they
 * return, so a test looks at the screen after the change. Mail and service records are
 * process-wide, so they are reset before and after each test.
 */
#pragma once

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/terminal/TerminalPresenter.h"
#include "platform/uikit/MFMailComposeViewController.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIWindow.h"
#include "shell/ErrorManagementIOSonly.h"
#include "shell/RecordingServiceClient.h"
#include "tests/support/uikit/UIKitTestCase.h"
#include "tests/support/TestPaths.h"
#include "ui/common/UIWindow+Utils.h"

namespace kestrin::test {

// A screen of the shell hosted in a test window under a navigation
// controller and used through the terminal front end, as a person would.
// Mail can be sent, the service records start empty; pictures go
// to "screenshots/shell-about".
class HostedScreenTest : public UIKitTestCase {
protected:
    void SetUp() override {
        UIKitTestCase::SetUp();
        RecordingServiceClient::resetAll();
        ErrorManagementIOSonly::resetSharedInstance();
        platform::MFMailComposeViewController::setCanSendMail(true);
        platform::MFMailComposeViewController::clearSentMails();
    }
    void TearDown() override {
        window.reset();
        navigation.reset();
        // Gives work left over from the released screens a chance to run before the mails and
        // service records are cleared, so that it does not write into them afterwards.
        settle(1);
        platform::MFMailComposeViewController::clearSentMails();
        platform::MFMailComposeViewController::setCanSendMail(true);
        ErrorManagementIOSonly::resetSharedInstance();
        RecordingServiceClient::resetAll();
        UIKitTestCase::TearDown();
    }
    // Keeps the window and the navigation controller as members so they last for the whole test; a
    // second call replaces both.
    std::shared_ptr<platform::UINavigationController> host(const std::shared_ptr<platform::UIViewController>& screen) {
        navigation = std::make_shared<platform::UINavigationController>(screen);
        window = showInWindow(navigation);
        settle(1);
        return navigation;
    }
    void run(const std::string& command) {
        std::string error;
        // A refused command is reported with its text and error, but the test goes on.
        EXPECT_TRUE(presenter.runCommand(command, &error)) << command << ": " << error;
        settle(1);
    }
    std::string screenText() { return presenter.currentScreen().text(); }
    bool onScreen(const std::string& text) { return screenText().find(text) != std::string::npos; }
    // The name comes without an extension. The path is returned even when writing failed; the
    // failed expectation is what tells.
    std::filesystem::path screenshot(const std::string& name) {
        const auto folder = screenshotsFolder() / "shell-about";
        std::filesystem::create_directories(folder);
        const auto file = folder / (name + ".png");
        std::string error;
        EXPECT_TRUE(presenter.writeScreenshot(file.string(), &error)) << error;
        return file;
    }
    // Null until host() has been called.
    std::shared_ptr<platform::UIViewController> topScreen() const {
        return navigation ? navigation->topViewController() : nullptr;
    }
    static std::shared_ptr<platform::UIViewController> presented() { return Utils::topViewController(); }

    std::shared_ptr<platform::UINavigationController> navigation;
    std::shared_ptr<platform::UIWindow> window;
    std::ostringstream out, err;
    // Must stay below the two streams: members are initialised in the order of declaration, and
    // the presenter is built from them.
    platform::TerminalPresenter presenter{out, err};
};

}  // namespace kestrin::test
