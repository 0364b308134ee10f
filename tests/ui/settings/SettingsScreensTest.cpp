/*
 * Runs the clipboard, time picker, tint colour and font screens in a test window and checks that a
 * choice moves the checkmark and reaches the user defaults. Commands and screen text go through a
 * terminal presenter, while cells are read straight from the table. Defaults, appearance proxies
 * and the pasteboard manager are shared state, so the fixture resets or presets them around each
 * test. Tests host a screen first, then tap, and call settle() where a transition or timer has to
 * run.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "platform/foundation/NSNotificationCenter.h"
#include "common/DoorNotifications.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/terminal/TerminalPresenter.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIAppearance.h"
#include "platform/uikit/UIBarItemView.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UISwitch.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/ViewRenderer.h"
#include "settings/PasteBaordManager.h"
#include "settings/SettingsKeys.h"
#include "settings/TimePickerModel.h"
#include "settings/UIColor+util.h"
#include "store/PasswordClassMain.h"
#include "ui/settings/ColorChangeWaitingViewController.h"
#include "ui/settings/FontsViewController.h"
#include "ui/settings/SettingColorThemeViewController.h"
#include "ui/settings/SettingPasteBoardController.h"
#include "ui/settings/TimePickerController.h"
#include "tests/support/uikit/UIKitTestCase.h"
#include "tests/support/TestPaths.h"
#include "ui/common/AppearanceManager.h"

namespace kestrin {
namespace {

using platform::UITableViewCellAccessoryType;

// Settings screens hosted in a test window under a navigation controller and
// used through the terminal front end, as a person would.
class SettingsScreensTest : public test::UIKitTestCase {
protected:
    // The base set-up comes first, and the blue theme is stored before setDefaultParameter() is
    // called, so the call finds that value in the defaults.
    void SetUp() override {
        UIKitTestCase::SetUp();
        platform::UIAppearance::reset();
        PasteBaordManager::resetSharedInstance();
        // Screenshots repeat: a fixed theme.
        defaults()->setInteger(util::kColorThemeBlue, kTintColorKey);
        AppearanceManager::sharedInstance()->setDefaultParameter();
    }
    // The window goes first, so its screens are released before the shared objects are reset; the
    // base class is torn down last.
    void TearDown() override {
        window_.reset();
        PasteBaordManager::resetSharedInstance();
        platform::UIAppearance::reset();
        UIKitTestCase::TearDown();
    }
    static std::shared_ptr<platform::NSUserDefaults> defaults() {
        return platform::NSUserDefaults::standardUserDefaults();
    }
    // The pixels of the bar's back button close to the theme colour Red and
    // to the system tint.
    struct ColourCount {
        // The two counts are independent: a pixel near both colours would add to each.
        int theme = 0;
        int system = 0;
    };
    // Finds the bar's back item, renders it to an image and compares each pixel with the two
    // colours. Without a back item it records a test failure and returns zero counts, so the
    // caller goes on without a null view.
    static ColourCount backButtonColours(platform::UINavigationBar& bar) {
        // Layout runs before the search so that the bar's item views are up to date.
        bar.layoutIfNeeded();
        std::shared_ptr<platform::UIBarItemView> back;
        for (const auto& view : bar.subviews())
            if (auto item = std::dynamic_pointer_cast<platform::UIBarItemView>(view))
                if (item->kind() == platform::UIBarItemView::Kind::Back) back = item;
        if (!back) {
            ADD_FAILURE() << "no back button";
            return {};
        }
        auto image = platform::ViewRenderer::imageOfView(*back, 1, false)->cgImage();
        auto near = [](const platform::CGPixel& pixel, const platform::UIColor& colour) {
            // Colour components run from 0 to 1 and pixels from 0 to 255, hence the scaling. A
            // component of 1.0 accepts pixel values from 244 to 255. The alpha limit leaves out
            // faint edge pixels, whose colour says little.
            return pixel.alpha > 200 && std::abs(pixel.red - colour.red * 255) < 12 &&
                   std::abs(pixel.green - colour.green * 255) < 12 && std::abs(pixel.blue - colour.blue * 255) < 12;
        };
        ColourCount count;
        for (size_t y = 0; y < image->height(); ++y)
            for (size_t x = 0; x < image->width(); ++x) {
                const platform::CGPixel pixel = image->pixelAt(x, y);
                // Theme 6 is the number that tapping Red stores, as the tint test checks.
                if (near(pixel, util::colorForColorTheme(6))) ++count.theme;
                if (near(pixel, platform::UIColor::systemTintColor())) ++count.system;
            }
        return count;
    }
    // The window is kept in the member, so a second call in the same test replaces the first
    // window with the new one.
    std::shared_ptr<platform::UINavigationController> host(const std::shared_ptr<platform::UIViewController>& screen) {
        auto navigation = std::make_shared<platform::UINavigationController>(screen);
        window_ = showInWindow(navigation);
        settle();
        return navigation;
    }
    // Each call uses its own presenter and throwaway streams. A failed command is reported with
    // its error text but does not stop the test. Nothing settles here, so a caller that starts a
    // transition must call settle() itself.
    void run(const std::string& command) {
        std::ostringstream out, err;
        platform::TerminalPresenter presenter{out, err};
        std::string error;
        EXPECT_TRUE(presenter.runCommand(command, &error)) << command << ": " << error;
    }
    std::string screenText() {
        std::ostringstream out, err;
        platform::TerminalPresenter presenter{out, err};
        return presenter.currentScreen().text();
    }
    void screenshot(const std::string& name) {
        const auto folder = test::screenshotsFolder() / "settings";
        std::filesystem::create_directories(folder);
        run("screenshot " + (folder / (name + ".png")).string());
    }
    static std::shared_ptr<platform::UITableViewCell> cellAt(platform::UITableViewController& screen, long row,
                                                            long section = 0) {
        return screen.tableView()->cellForRowAtIndexPath(platform::NSIndexPath::indexPathForRow(row, section));
    }

    std::shared_ptr<platform::UIWindow> window_;
};

TEST_F(SettingsScreensTest, ClipboardOptionsCheckTheCurrentOneAndStoreTheChoice) {
    auto screen = std::make_shared<SettingPasteBoardController>();
    host(screen);
    EXPECT_NE(screenText().find("Clear clipboard"), std::string::npos);
    // Nothing stored: 30 s is checked, in the tint colour.
    ASSERT_EQ(screen->contentData().size(), 7u);
    EXPECT_EQ(cellAt(*screen, 1)->accessoryType(), UITableViewCellAccessoryType::Checkmark);
    EXPECT_EQ(cellAt(*screen, 0)->accessoryType(), UITableViewCellAccessoryType::None);
    screenshot("clipboard-options");

    // Two minutes are stored as the integer 120, which is 2 × 60 seconds. Both the new and the old
    // row are checked, so a checkmark left behind on 30 seconds would be noticed.
    run("tap 2 Minutes");
    EXPECT_EQ(defaults()->objectForKey(kClearingPeriodInSecondKey), platform::Value(120LL));
    EXPECT_EQ(cellAt(*screen, 2)->accessoryType(), UITableViewCellAccessoryType::Checkmark);
    EXPECT_EQ(cellAt(*screen, 1)->accessoryType(), UITableViewCellAccessoryType::None);

    // A stored period of no option: no row is checked.
    defaults()->setInteger(45, kClearingPeriodInSecondKey);
    // The value was written past the screen, so the table has to be told to read it again.
    screen->refreshData();
    for (long row = 0; row < 7; ++row) {
        EXPECT_EQ(cellAt(*screen, row)->accessoryType(), UITableViewCellAccessoryType::None) << row;
    }
}

TEST_F(SettingsScreensTest, TimePickerStoresPostsAndLeaves) {
    // A plain controller lies under the picker, so that the picker has something to pop back to.
    auto list = std::make_shared<platform::UIViewController>();
    auto navigation = host(list);
    auto picker = TimePickerController::initWithTitle("Auto-Lock", std::string("Lock the vault after"), std::nullopt,
                                                      TimePickerModel::timePickerShortPeriod(), kAutoLockTimeKey);
    // The factory can return null, as the end of this test shows for an empty key, so the result
    // is asserted before it is used.
    ASSERT_TRUE(picker);
    navigation->pushViewController(picker, false);
    settle(1);
    // Nothing stored: "5 Minutes" (360 s) is checked.
    EXPECT_EQ(cellAt(*picker, 2)->accessoryType(), UITableViewCellAccessoryType::Checkmark);
    EXPECT_NE(screenText().find("Auto-Lock"), std::string::npos);
    screenshot("time-picker");

    int resets = 0;
    auto observer = platform::NSNotificationCenter::defaultCenter().addObserverForName(
        kResetIdleTimerNotification, nullptr, [&](const platform::NSNotification&) { ++resets; });
    run("tap Never");
    settle(1);
    // The choice is stored as the text "0", not as a number, unlike the clipboard period.
    EXPECT_EQ(defaults()->objectForKey(kAutoLockTimeKey), platform::Value("0"));
    EXPECT_EQ(resets, 1);
    // Popped back to the list.
    EXPECT_EQ(navigation->viewControllers().size(), 1u);

    // Without a key there is no picker.
    EXPECT_EQ(TimePickerController::initWithTitle("t", std::nullopt, std::nullopt, {}, ""), nullptr);
}

TEST_F(SettingsScreensTest, TimePickerDrivenByAPairedTrackerShowsOneRowAndIgnoresTaps) {
    // The first function says whether a tracker is paired and the second supplies a text. The
    // probe is set on the class and would outlast this test, so it is cleared at the end.
    TimePickerController::setActivityTrackerProbe([] { return true; },
                                                  [] { return std::string("When your watch is out of range"); });
    const struct {
        const char* key;
        bool driven;
    } cases[] = {
        {kAutoLockTimeKey, true}, {kGracePeriodTimeKey, true}, {PasswordClassMain::kPasswordChangeFrequencyKey, false}};
    // The probe answers true throughout, yet only the auto-lock and grace period keys are driven
    // by it. The password change key keeps its six choices, which shows that the key matters as
    // well as the pairing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        auto picker = TimePickerController::initWithTitle("Delay", std::nullopt, std::nullopt,
                                                          TimePickerModel::timePickerShortPeriod(), c.key);
        host(picker);
        EXPECT_EQ(picker->isDrivenByWithingsActivity, c.driven);
        EXPECT_EQ(picker->tableView()->numberOfRowsInSection(0), c.driven ? 1 : 6);
        if (c.driven) {
            picker->tableViewDidSelectRowAtIndexPath(*picker->tableView(), platform::NSIndexPath::indexPathForRow(0, 0));
            // The single row is selected directly, and the defaults must still hold nothing under
            // this key.
            EXPECT_FALSE(defaults()->hasStoredValue(c.key));
        }
    }
    TimePickerController::setActivityTrackerProbe(nullptr, nullptr);
}

TEST_F(SettingsScreensTest, TintColourScreenPicksAThemeAndPostsOnce) {
    SettingColorThemeViewController::registerStoryboard();
    auto screen = std::make_shared<SettingColorThemeViewController>();
    auto navigation = host(screen);
    EXPECT_NE(screenText().find("Tint color"), std::string::npos);
    EXPECT_FALSE(screen->colorfulSwitch()->isOn());
    screenshot("tint-color");

    // One string is added per notification, so a single comparison later checks both that there
    // was exactly one post and that it came at the right time.
    std::vector<std::string> events;
    auto observer = platform::NSNotificationCenter::defaultCenter().addObserverForName(
        kUpdateTintColorNotification, nullptr, [&](const platform::NSNotification&) {
            // The proxies already carry the new theme when screens hear it.
            const auto* tint = platform::UIAppearance::forClass("UITabBar").getAs<platform::UIColor>("tintColor");
            // A missing tint counts as early too, because the pointer is tested before it is read.
            events.push_back(tint && *tint == util::colorForColorTheme(6) ? "posted after the proxies" : "posted early");
        });
    run("tap Custom color");
    settle(1);
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    screenshot("tint-color-picker");
    // No settle() follows this tap on purpose: the waiting cover must still be up when it is
    // checked below.
    run("tap Red");
    EXPECT_EQ(defaults()->objectForKey(kTintColorKey), platform::Value(6LL));
    EXPECT_EQ(events, std::vector<std::string>{"posted after the proxies"});
    // The picker's back button is drawn in the new theme's colour, no longer the system blue.
    const ColourCount back = backButtonColours(*navigation->navigationBar());
    EXPECT_GT(back.theme, 0) << "no pixel of the theme colour in the back button";
    EXPECT_EQ(back.system, 0) << "pixels of the system tint in the back button";
    // The waiting cover goes away by itself one second after it appeared.
    EXPECT_TRUE(screen->colorChangeController()->presentingViewController());
    // Half a second more than the cover's one second leaves room for its dismissal.
    settle(1.5);
    EXPECT_FALSE(screen->colorChangeController()->presentingViewController());

    // Colourful on, then off: off stores blue, not the theme used before.
    navigation->popViewControllerAnimated(false);
    // The colour picker has to be gone before the Colorful switch on the first screen can be
    // tapped.
    settle(1);
    run("tap Colorful");
    settle(1.5);
    // Colourful is stored as theme 13. Switching it off gives 3, although 6 was stored before it
    // was switched on.
    EXPECT_EQ(defaults()->objectForKey(kTintColorKey), platform::Value(13LL));
    run("tap Colorful");
    settle(1.5);
    EXPECT_EQ(defaults()->objectForKey(kTintColorKey), platform::Value(3LL));
}

TEST_F(SettingsScreensTest, FontsScreenChecksTheNotesFontAndStoresAChoice) {
    // Pushed by the "Fonts Options" row, titled with it.
    auto screen = std::make_shared<FontsViewController>();
    screen->setTitle(std::string("Fonts Options"));
    host(screen);
    // With nothing chosen yet, row 3 of the six fonts carries the checkmark.
    ASSERT_EQ(screen->availableFonts.size(), 6u);
    EXPECT_EQ(cellAt(*screen, 3)->accessoryType(), UITableViewCellAccessoryType::Checkmark);
    screenshot("fonts");
    // Georgia-Italic is row 2. The font name itself is what gets stored, and the checkmark must
    // leave row 3.
    run("tap Georgia-Italic");
    EXPECT_EQ(defaults()->objectForKey(kUserSelectedFontKey), platform::Value("Georgia-Italic"));
    EXPECT_EQ(cellAt(*screen, 2)->accessoryType(), UITableViewCellAccessoryType::Checkmark);
    EXPECT_EQ(cellAt(*screen, 3)->accessoryType(), UITableViewCellAccessoryType::None);
}

}  // namespace
}  // namespace kestrin
