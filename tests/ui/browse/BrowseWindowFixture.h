#pragma once

#include <filesystem>
#include <string>

#include "store/AuthenticationManagement.h"
#include "store/Vault.h"
#include "tests/items/CategoryViewsFixture.h"
#include "tests/ui/browse/BrowseWindowBase.h"

namespace kestrin::test {

// The browsing screens over an unlocked vault of a few dozen items in the
// local store, a Dropbox account's store and the decoy store, shown in a key
// window of the UI stand-in on the virtual clock and driven through the
// terminal presenter as a person would.
class BrowseWindowTest : public BrowseWindowBase<CategoryViewsTest> {
protected:
    void SetUp() override {
        BrowseWindowBase::SetUp();
        Vault::app()->authentication()->setIsLoggued(true);
    }
    void TearDown() override {
        window.reset();
        Vault::app()->authentication()->setIsLoggued(false);
        BrowseWindowBase::TearDown();
    }

    // A command of the terminal front end, then half a second of the clock.
    void run(const std::string& command) { runCommand(command, 0.5); }
    std::string screenText() { return windowText(); }
    // Writes the key window as a PNG into screenshots/ui-browse.
    std::filesystem::path picture(const std::string& name) { return writePicture(name); }
};

}  // namespace kestrin::test
