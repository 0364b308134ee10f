#pragma once

#include <filesystem>
#include <string>

#include "tests/items/ItemsFixture.h"
#include "tests/support/TestPaths.h"
#include "tests/ui/browse/BrowseWindowBase.h"

namespace kestrin::test {

// The editors over an unlocked vault with the seeded configuration store, in
// a key window that the terminal front end reads, drives and photographs.
class EditWindowTest : public BrowseWindowBase<ItemsTest> {
protected:
    // Writes the key window as "screenshots/ui-edit/<file>".
    std::filesystem::path writeEditPicture(const std::string& file) {
        const auto folder = screenshotsFolder() / "ui-edit";
        std::filesystem::create_directories(folder);
        std::string error;
        EXPECT_TRUE(presenter.writeScreenshot((folder / file).string(), &error)) << error;
        return folder / file;
    }
};

}  // namespace kestrin::test
