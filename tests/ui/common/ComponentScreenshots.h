#pragma once

#include <filesystem>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/terminal/TerminalPresenter.h"
#include "tests/support/TestPaths.h"

namespace kestrin::test {

// Writes the key window as "screenshots/ui-common/<name>.png" for a reviewer,
// through the terminal front end's screenshot command; answers the file.
inline std::filesystem::path writeComponentScreenshot(const std::string& name) {
    const auto folder = screenshotsFolder() / "ui-common";
    std::filesystem::create_directories(folder);
    const auto file = folder / (name + ".png");
    std::ostringstream out, err;
    platform::TerminalPresenter presenter{out, err};
    std::string error;
    EXPECT_TRUE(presenter.runCommand("screenshot " + file.string(), &error)) << error;
    return file;
}

}  // namespace kestrin::test
