#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "platform/terminal/TerminalPresenter.h"
#include "tests/support/TestPaths.h"
#include "tests/support/uikit/UIKitTestCase.h"

namespace kestrin::test {

// The sharing screens in a test window, read, driven and photographed by the
// terminal front end.
class SharingScreenTest : public UIKitTestCase {
protected:
    void run(const std::string& command) {
        std::string error;
        EXPECT_TRUE(presenter.runCommand(command, &error)) << command << ": " << error;
        settle();
    }
    std::string screenText() { return presenter.currentScreen().text(); }
    // Writes the key window as "screenshots/ui-sharing/<file>".
    void writePicture(const std::string& file) {
        const auto folder = screenshotsFolder() / "ui-sharing";
        std::filesystem::create_directories(folder);
        std::string error;
        EXPECT_TRUE(presenter.writeScreenshot((folder / file).string(), &error)) << error;
    }

    std::ostringstream out, err;
    platform::TerminalPresenter presenter{out, err};
};

}  // namespace kestrin::test
