#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "platform/terminal/TerminalPresenter.h"
#include "tests/support/uikit/UIKitTestCase.h"
#include "tests/support/TestPaths.h"

namespace kestrin::test {

// A window test of the screen components, driven through the terminal
// presenter as a person would; pictures go to "screenshots/ui-common".
class ComponentScreenTest : public UIKitTestCase {
protected:
    // Runs a presenter command and expects it to succeed.
    void command(const std::string& line) {
        std::string error;
        EXPECT_TRUE(presenter.runCommand(line, &error)) << line << ": " << error;
    }
    // Writes the key window as "screenshots/ui-common/<name>.png".
    void screenshot(const std::string& name) {
        const auto folder = screenshotsFolder() / "ui-common";
        std::filesystem::create_directories(folder);
        std::string error;
        EXPECT_TRUE(presenter.writeScreenshot((folder / (name + ".png")).string(), &error)) << error;
    }

    std::ostringstream out, err;
    platform::TerminalPresenter presenter{out, err};
};

}  // namespace kestrin::test
