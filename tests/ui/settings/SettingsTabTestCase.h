/*
 * Provides the shared base for tests of the Settings tab: it prepares global state, hosts a screen
 * in a window and works it through terminal commands. SetUp() resets the shared objects and fixes
 * the tint before a test builds its screens, and TearDown() drops the window before it resets them
 * again. Derived fixtures that override either method must call it here as well.
 */
#pragma once

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "platform/foundation/DeviceProfile.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/terminal/TerminalPresenter.h"
#include "platform/uikit/UIAppearance.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UITableViewController.h"
#include "settings/PasteBaordManager.h"
#include "settings/SettingsKeys.h"
#include "settings/UIColor+util.h"
#include "ui/settings/SettingsTabLinks.h"
#include "tests/support/uikit/UIKitTestCase.h"
#include "tests/support/TestPaths.h"
#include "ui/common/AppearanceManager.h"

namespace kestrin::test {

// The Settings tab's screens in a test window, used through the terminal
// front end as a person would: fresh links, a fixed tint, a phone unless
// the test makes the device a tablet.
class SettingsTabTestCase : public UIKitTestCase {
protected:
    void SetUp() override {
        UIKitTestCase::SetUp();
        platform::UIAppearance::reset();
        PasteBaordManager::resetSharedInstance();
        // The links are shared by all screens, so a closure that one test puts there must not
        // reach the next.
        SettingsTabLinks::resetSharedInstance();
        defaults()->setInteger(util::kColorThemeBlue, kTintColorKey);
        AppearanceManager::sharedInstance()->setDefaultParameter();
    }
    void TearDown() override {
        // Releasing the window first lets its screens go while the shared objects they may use are
        // still in place.
        window_.reset();
        SettingsTabLinks::resetSharedInstance();
        PasteBaordManager::resetSharedInstance();
        platform::UIAppearance::reset();
        UIKitTestCase::TearDown();
    }
    static std::shared_ptr<platform::NSUserDefaults> defaults() {
        return platform::NSUserDefaults::standardUserDefaults();
    }
    // Makes the device the given model (and a tablet for an "iPad" one).
    static void useMachine(const std::string& machine) {
        // Starts from a copy of the current profile. Only names that begin with "iPad" change the
        // idiom, size and model; another name changes the machine alone, so it does not turn a
        // tablet back into a phone.
        platform::DeviceProfile profile = platform::DeviceProfile::current();
        profile.machine = machine;
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        if (machine.rfind("iPad", 0) == 0) {
            profile.idiom = platform::DeviceProfile::Idiom::Pad;
            profile.screenWidth = 768;
            profile.screenHeight = 1024;
            profile.model = "iPad";
        }
        platform::DeviceProfile::setCurrent(profile);
    }
    // The returned controller lets a test inspect the stack, while the member keeps the window
    // alive. Hosting again replaces the earlier window.
    std::shared_ptr<platform::UINavigationController> host(const std::shared_ptr<platform::UIViewController>& screen) {
        auto navigation = std::make_shared<platform::UINavigationController>(screen);
        window_ = showInWindow(navigation);
        settle();
        return navigation;
    }
    // For a root that must not be wrapped in a navigation controller.
    void hostRoot(const std::shared_ptr<platform::UIViewController>& root) {
        window_ = showInWindow(root);
        settle();
    }
    void run(const std::string& command) {
        std::ostringstream out, err;
        platform::TerminalPresenter presenter{out, err};
        std::string error;
        EXPECT_TRUE(presenter.runCommand(command, &error)) << command << ": " << error;
        // Every command is followed by a settled second, so pushes and pops have time to finish
        // before the next check. A state that lasts less than that cannot be observed after this
        // call.
        settle(1);
    }
    std::string screenText() {
        std::ostringstream out, err;
        platform::TerminalPresenter presenter{out, err};
        return presenter.currentScreen().text();
    }
    bool shows(const std::string& text) { return screenText().find(text) != std::string::npos; }
    void screenshot(const std::string& name) {
        const auto folder = screenshotsFolder() / "settings-tab";
        std::filesystem::create_directories(folder);
        // Going through run() turns a failed screenshot into a test failure.
        run("screenshot " + (folder / (name + ".png")).string());
    }
    static std::shared_ptr<platform::UITableViewCell> cellAt(platform::UITableViewController& screen, long row,
                                                            long section) {
        return screen.tableView()->cellForRowAtIndexPath(platform::NSIndexPath::indexPathForRow(row, section));
    }

    std::shared_ptr<platform::UIWindow> window_;
};

}  // namespace kestrin::test
