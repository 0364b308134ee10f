/*
 * Base for screen tests that act through text commands to a terminal presenter and then look at
 * the alert on top or write a picture. A command or a wait also turns the main queue, so checks
 * that follow see the screens after their pending work.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/terminal/TerminalPresenter.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "tests/support/SettleUntil.h"
#include "tests/support/TestPaths.h"
#include "tests/support/uikit/UIKitTestCase.h"
#include "ui/common/UIWindow+Utils.h"

namespace kestrin::test {

// A test case of the shell's screens, driven through the terminal presenter,
// with the alert on top at hand; pictures go to "screenshots/<folder>".
class ShellScreenTestCase : public UIKitTestCase {
protected:
    explicit ShellScreenTestCase(std::string folder = "shell") : screenshotFolder_(std::move(folder)) {}

    // A refused command fails the test with the line and the presenter's reason, but does not stop
    // it.
    void command(const std::string& line) {
        std::string error;
        EXPECT_TRUE(presenter.runCommand(line, &error)) << line << ": " << error;
        settle(1);
    }
    void screenshot(const std::string& name) {
        const auto folder = screenshotsFolder() / screenshotFolder_;
        std::filesystem::create_directories(folder);
        std::string error;
        EXPECT_TRUE(presenter.writeScreenshot((folder / (name + ".png")).string(), &error)) << error;
    }
    // Pumps the main queue and moves the clock on until `done` holds.
    bool waitFor(const std::function<bool()>& done) {
        // Gives up after 400 rounds, which moves the clock on by about 40 at 0.1 each. The
        // condition is asked once more at the end, so success in the last round still counts.
        for (int i = 0; i < 400 && !done(); ++i) {
            settleUntil(done, 0.02);
            settle(0.1);
        }
        return done();
    }
    // Null when the top screen is not an alert, so callers assert the result before using it.
    std::shared_ptr<platform::UIAlertController> shownAlert() {
        return std::dynamic_pointer_cast<platform::UIAlertController>(Utils::topViewController());
    }
    static std::vector<std::string> buttons(const platform::UIAlertController& alert) {
        std::vector<std::string> titles;
        // A button without a title gives an empty string, so positions still match the alert's
        // actions.
        for (const auto& action : alert.actions()) titles.push_back(action->title().value_or(""));
        return titles;
    }

    std::ostringstream out, err;
    // Declared after the two streams it refers to, so they are built before it and destroyed after
    // it.
    platform::TerminalPresenter presenter{out, err};

private:
    std::string screenshotFolder_;
};

}  // namespace kestrin::test
