#pragma once

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/dispatch/MainRunLoop.h"
#include "platform/foundation/DeviceProfile.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/terminal/TerminalPresenter.h"
#include "tests/support/uikit/UIKitTestCase.h"
#include "tests/support/SettleUntil.h"
#include "tests/support/TestPaths.h"
#include "ui/common/AdvancedTableViewController.h"

namespace kestrin::test {

// A window fixture for the HUD, alert, table and bar components: the
// terminal presenter to act as a person and take pictures, counters of the
// touch-screen notifications, device profiles and a translated string table.
class WaitingScreensFixture : public UIKitTestCase {
protected:
    void SetUp() override {
        UIKitTestCase::SetUp();
        disables = 0;
        enables = 0;
        auto& center = platform::NSNotificationCenter::defaultCenter();
        disableObserver_ = center.addObserverForName(kDisableTouchScreenNotification, nullptr,
                                                     [this](const platform::NSNotification&) { ++disables; });
        enableObserver_ = center.addObserverForName(kEnableTouchScreenNotification, nullptr,
                                                    [this](const platform::NSNotification&) { ++enables; });
        originalResources_ = platform::NSBundle::mainBundle().resourcePath();
    }

    void TearDown() override {
        platform::NSBundle::setResourcePath(originalResources_);
        disableObserver_.reset();
        enableObserver_.reset();
        UIKitTestCase::TearDown();
    }

    // Writes the key window as screenshots/ui-common/NAME.png.
    void screenshot(const std::string& name) {
        const auto folder = screenshotsFolder() / "ui-common";
        std::filesystem::create_directories(folder);
        std::string error;
        EXPECT_TRUE(presenter.writeScreenshot((folder / (name + ".png")).string(), &error)) << error;
    }

    // The screen as text, one line per string.
    std::vector<std::string> lines() { return presenter.currentScreen().lines; }
    bool run(const std::string& command, std::string* error = nullptr) {
        std::string ignored;
        return presenter.runCommand(command, error ? error : &ignored);
    }

    // A phone of the given model identifier, or a tablet.
    static void useModel(const std::string& machine, bool tablet = false) {
        platform::DeviceProfile profile;
        profile.machine = machine;
        if (tablet) {
            profile.idiom = platform::DeviceProfile::Idiom::Pad;
            profile.screenWidth = 768;
            profile.screenHeight = 1024;
            profile.model = "iPad";
        }
        platform::DeviceProfile::setCurrent(profile);
    }

    // Makes the main bundle translate with the given table (.strings text).
    void useStrings(const std::string& table) {
        const auto folder = root() / "resources";
        std::filesystem::create_directories(folder);
        ASSERT_TRUE(platform::NSFileManager::writeAtomically(folder / "Localizable.strings",
                                                             platform::Bytes(table.begin(), table.end()),
                                                             platform::NSFileManager::Protection::None));
        platform::NSBundle::setResourcePath(folder);
    }

    int disables = 0;
    int enables = 0;
    std::ostringstream out;
    std::ostringstream err;
    platform::TerminalPresenter presenter{out, err};

private:
    std::shared_ptr<platform::NotificationObserver> disableObserver_;
    std::shared_ptr<platform::NotificationObserver> enableObserver_;
    std::filesystem::path originalResources_;
};

}  // namespace kestrin::test
