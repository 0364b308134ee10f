#pragma once

#include <filesystem>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "common/NSDate+Formatter.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Date.h"
#include "platform/terminal/TerminalPresenter.h"
#include "tests/support/uikit/UIKitTestCase.h"
#include "tests/support/TestPaths.h"

namespace kestrin::test {

// The pickers in a test window on the virtual clock, with the terminal front
// end that reads, drives and photographs them.
class PickerTest : public UIKitTestCase {
protected:
    // A local date from its stored form ("2027-03-01T00:00:00").
    static platform::Date local(const std::string& text) {
        const auto date = Formatter::dateWithUniversalString(text);
        EXPECT_TRUE(date) << text;
        return date.value_or(platform::Date());
    }
    // Makes that local time "now".
    static void setNow(const std::string& text) { platform::Clock::useVirtual(local(text).timeIntervalSince1970()); }

    void run(const std::string& command) {
        std::string error;
        EXPECT_TRUE(presenter.runCommand(command, &error)) << command << ": " << error;
        settle();
    }
    std::string screenText() { return presenter.currentScreen().text(); }
    // Writes the key window as "screenshots/ui-edit/<file>".
    std::filesystem::path writePicture(const std::string& file) {
        const auto folder = screenshotsFolder() / "ui-edit";
        std::filesystem::create_directories(folder);
        std::string error;
        EXPECT_TRUE(presenter.writeScreenshot((folder / file).string(), &error)) << error;
        return folder / file;
    }

    std::ostringstream out, err;
    platform::TerminalPresenter presenter{out, err};
};

}  // namespace kestrin::test
