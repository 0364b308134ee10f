#include <gtest/gtest.h>

#include <vector>

#include "platform/foundation/NSLocale.h"
#include "common/DoorNotifications.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UISplitViewController.h"
#include "platform/uikit/UIStoryboard.h"
#include "ui/auth/LoginController.h"
#include "ui/auth/tracker/Kestrin3WithingsWelcomeViewController.h"
#include "ui/settings/SecurityOptionsController.h"
#include "ui/settings/SettingContainerController.h"
#include "ui/settings/SettingController.h"
#include "ui/settings/SettingObject.h"
#include "ui/settings/SettingObjectFactory.h"
#include "ui/settings/SettingsStoryboards.h"
#include "store/ContextManagement.h"
#include "store/PasswordClass.h"
#include "store/PasswordClassFake.h"
#include "tests/ui/settings/SettingsTabTestCase.h"
#include "ui/settings/SettingsTabLinks.h"

namespace kestrin {
namespace {

using Titles = std::vector<std::vector<std::string>>;

// A screen that stands for one the shell makes.
class StandInScreen : public platform::UIViewController {
public:
    // The title is all the tests need to recognise the screen, on a navigation stack or in the
    // detail column.
    explicit StandInScreen(std::string title) { setTitle(std::move(title)); }
};

// The handlers installed in SetUp capture the fixture and work on its members, so a test steers
// them by setting the unread flag and reads back the addresses they collected.
class SettingControllerTest : public test::SettingsTabTestCase {
protected:
    void SetUp() override {
        SettingsTabTestCase::SetUp();
        // The vault state sits in a shared instance, so it is set to the real vault here and again
        // in TearDown; a test that ends in the decoy vault, or stops early at an assertion,
        // doesn't pass it on.
        ContextManagement::sharedInstance()->setFakeSafeState(false);
        auto links = SettingsTabLinks::sharedInstance();
        links->makeAboutScreen = [] { return std::make_shared<StandInScreen>("About Screen"); };
        // Records the address and loads nothing, which lets a test check the exact text handed
        // over by the row.
        links->makeWebPageScreen = [this](const std::string& address) {
            openedAddresses.push_back(address);
            return std::make_shared<StandInScreen>("Web Page");
        };
        // Read at the time of the call, so a test can change the flag after the screen has been
        // built.
        links->isRemoteMessageUnread = [this] { return unread; };
        // The flag is cleared before the post because observers run during the post and rebuild
        // the list from it; the other way round the badge would come back. With nothing unread
        // there is no post, so no rebuild either.
        links->cleanRemoteNotification = [this] {
            if (!unread) return;
            unread = false;
            platform::NSNotificationCenter::defaultCenter().postNotificationName(
                SettingsTabLinks::kRemoteNotificationCleanedNotification);
        };
    }
    void TearDown() override {
        ContextManagement::sharedInstance()->setFakeSafeState(false);
        // Drops the locale forced by the documentation test, which would otherwise stay set for
        // the tests that follow.
        platform::NSLocale::setCurrentLocaleIdentifier(std::nullopt);
        SettingsTabTestCase::TearDown();
    }
    // Gives one inner list per section, in order. A section without rows still adds an empty list,
    // so "no rows" and "no section" remain different results.
    static Titles titlesOf(const std::vector<SettingObjectSection>& sections) {
        Titles titles;
        for (const auto& section : sections) {
            titles.emplace_back();
            for (const auto& row : section.objectsList) titles.back().push_back(row->mainTitle());
        }
        return titles;
    }

    // The Settings tab of a tablet in a window: the list and its detail column.
    std::shared_ptr<SettingContainerController> openTabletSettings() {
        // The machine comes first, since the storyboard's screens are made further down and have
        // to find a tablet. The storyboards must be registered before one can be looked up by
        // name.
        useMachine("iPad4,1");
        SettingsStoryboards::registerStoryboards();
        auto container = std::dynamic_pointer_cast<SettingContainerController>(
            platform::UIStoryboard::storyboardWithName(SettingsStoryboards::kSettingsStoryboard)
                ->instantiateInitialViewController());
        // If the initial screen has another type the cast gives null; it is then not hosted, and
        // the caller's assertion reports it.
        if (container) hostRoot(container);
        return container;
    }

    // Stands for the unread mark of a remote message: read for the badge, cleared by the clean
    // handler.
    bool unread = false;
    std::vector<std::string> openedAddresses;
};

TEST_F(SettingControllerTest, RootListsFourSectionsAndOnlyAboutInTheDecoyVault) {
    const Titles full = {{"About Kestrin", "Documentation"},
                         {"Change Unlock Code", "Decoy Password", "Break-in Report"},
                         {"Synchronization", "Export Backup", "Import Backup", "Export as PDF"},
                         {"Tint color", "Security Options", "Backup options"}};
    EXPECT_EQ(titlesOf(SettingObjectFactory::availableSettingSections()), full);

    ContextManagement::sharedInstance()->setFakeSafeState(true);
    // The decoy vault empties the later sections but keeps them, so there are four in both vaults
    // and a section number means the same in each.
    const Titles decoy = {{"About Kestrin", "Documentation"}, {}, {}, {}};
    EXPECT_EQ(titlesOf(SettingObjectFactory::availableSettingSections()), decoy);
}

TEST_F(SettingControllerTest, SecondaryTextsFollowTheStoredState) {
    // Builds the sections anew on each call, so the second round sees the changed state. The index
    // runs over all rows: two in the first section put the decoy password at 3 and the break-in
    // report at 4, and the tint color, after three and four more, at 9.
    auto texts = [] {
        std::vector<std::string> found;
        for (const auto& section : SettingObjectFactory::availableSettingSections())
            for (const auto& row : section.objectsList) found.push_back(row->secondaryInformation().value_or(""));
        return found;
    };
    // Decoy, break-in report and tint in order of the rows.
    EXPECT_EQ(texts()[3], "OFF");
    EXPECT_EQ(texts()[4], "OFF");
    EXPECT_EQ(texts()[9], "Blue");

    // The two rows have different sources: the decoy row follows the password store, the report
    // row a flag in the defaults.
    PasswordClass::fakePassword()->setFakeSafeAvailable(true);
    defaults()->setBool(true, kWrongPasswordActivatedKey);
    EXPECT_EQ(texts()[3], "ON");
    EXPECT_EQ(texts()[4], "ON");
}

TEST_F(SettingControllerTest, BackupOptionsOnlyOnRecentDevices) {
    const struct {
        const char* machine;
        // The pairs sit on both sides of the limit for each family: iPhone6,1 is out and iPhone7,2
        // in, iPad3,4 is out and iPad4,1 in. The last of each family shows that later models stay
        // in.
        bool listed;
    } cases[] = {{"iPhone6,1", false}, {"iPhone7,2", true}, {"iPhone9,3", true},
                 {"iPad3,4", false},   {"iPad4,1", true},   {"iPad6,7", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.machine);
        useMachine(c.machine);
        // The single section is wrapped in a list to fit the helper, hence the one entry read with
        // front().
        const auto titles = titlesOf({SettingObjectFactory::newSettingsSection()});
        const std::vector<std::string> expected =
            c.listed ? std::vector<std::string>{"Tint color", "Security Options", "Backup options"}
                     : std::vector<std::string>{"Tint color", "Security Options"};
        EXPECT_EQ(titles.front(), expected);
    }
}

TEST_F(SettingControllerTest, DocumentationAddressEncodesEachParameter) {
    const std::string base = "https://www.kestrin.invalid/help/howto?app=kestrin";
    // Only the device and the language vary. The language is the part of the locale before the
    // underscore, so "fr_FR" gives "fr". In the last case "&", "=" and "#" become %26, %3D and
    // %23, so the "e=0" inside the model name stays part of the device value.
    const struct {
        const char* machine;
        const char* locale;
        std::string tail;
    } cases[] = {
        // The model's readable name, spaces removed.
        {"iPhone7,1", "fr_FR", "&d=iPhone6Plus&v=1&l=fr&e=1"},
        // A model unknown to the table is sent as its identifier, escaped.
        {"iPhone99,1", "en_US", "&d=iPhone99%2C1&v=1&l=en&e=1"},
        // Nothing in a value can add a parameter.
        {"iPhone&e=0#y", "de_DE", "&d=iPhone%26e%3D0%23y&v=1&l=de&e=1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.machine);
        useMachine(c.machine);
        platform::NSLocale::setCurrentLocaleIdentifier(std::string(c.locale));
        EXPECT_EQ(SettingObjectFactory::documentationAddress(), base + c.tail);
    }
}

TEST_F(SettingControllerTest, DocumentationRowClearsTheBadgeAndOpensTheAddress) {
    // Set before the screen is made, so the first list it builds already carries the badge.
    unread = true;
    auto screen = std::make_shared<SettingController>();
    auto navigation = host(screen);
    EXPECT_TRUE(shows("Setting"));
    // Row 1 of section 0 is the documentation row; the same index path is used after the tap, as
    // the rebuild changes the badge and not the order.
    auto documentation = screen->settingObject(platform::NSIndexPath::indexPathForRow(1, 0));
    ASSERT_TRUE(documentation);
    EXPECT_EQ(documentation->badgeValue, std::optional<std::string>("1"));
    screenshot("root-phone");

    run("tap Documentation");
    ASSERT_EQ(openedAddresses.size(), 1u);
    // Compares the start alone, 22 characters being the length of the expected text. The full
    // address with its parameters has its own test.
    EXPECT_EQ(openedAddresses.front().substr(0, 22), "https://www.kestrin.in");
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
    // The cleaned mark rebuilt the list without the badge.
    EXPECT_FALSE(screen->settingObject(platform::NSIndexPath::indexPathForRow(1, 0))->badgeValue);
}

TEST_F(SettingControllerTest, ARemoteMessageAddsTheBadgeAndKeepsTheSelection) {
    auto screen = std::make_shared<SettingController>();
    host(screen);
    const auto tint = platform::NSIndexPath::indexPathForRow(0, 3);
    // Selects without a tap, so no screen is opened and the selection is the one thing the rebuild
    // could lose.
    screen->tableView()->selectRowAtIndexPath(tint, false, platform::UITableViewScrollPosition::None);
    // The notification says only that something changed; the list reads the flag while it
    // rebuilds, so the flag has to be set first.
    unread = true;
    platform::NSNotificationCenter::defaultCenter().postNotificationName(
        SettingsTabLinks::kRemoteNotificationAddedNotification);
    EXPECT_EQ(screen->settingObject(platform::NSIndexPath::indexPathForRow(1, 0))->badgeValue,
              std::optional<std::string>("1"));
    // Reloading a table clears its selection, so finding the tint row still selected means that
    // the list put it back.
    EXPECT_EQ(screen->tableView()->indexPathForSelectedRow(), std::optional<platform::NSIndexPath>(tint));
}

TEST_F(SettingControllerTest, TheDoorOpeningOnTheOtherVaultRebuildsTheList) {
    auto screen = std::make_shared<SettingController>();
    host(screen);
    EXPECT_TRUE(shows("Security Options"));
    // The vault is switched before the door notification, because the list compares and rebuilds
    // from the state it finds at that moment.
    ContextManagement::sharedInstance()->setFakeSafeState(true);
    platform::NSNotificationCenter::defaultCenter().postNotificationName(
        kLockDoorWillOpenNotification);
    settle();
    EXPECT_TRUE(screen->lastFakeState());
    EXPECT_FALSE(shows("Security Options"));
    EXPECT_TRUE(shows("Documentation"));
    screenshot("root-decoy");

    // "selectAdvancedSecurity" finds no row in the decoy vault.
    platform::NSNotificationCenter::defaultCenter().postNotificationName(
        Kestrin3WithingsWelcomeViewController::kSelectAdvancedSecurityNotification);
    // The post must leave the list alone on the stack: the decoy list has no security row to open.
    EXPECT_EQ(screen->navigationController()->viewControllers().size(), 1u);

    // Back in the real vault the same notification now has a row to find. It pushes the security
    // options, which shows that the earlier silence came from the vault and not from a missing
    // observer.
    ContextManagement::sharedInstance()->setFakeSafeState(false);
    platform::NSNotificationCenter::defaultCenter().postNotificationName(
        kLockDoorWillOpenNotification);
    EXPECT_TRUE(shows("Security Options"));
    platform::NSNotificationCenter::defaultCenter().postNotificationName(
        Kestrin3WithingsWelcomeViewController::kSelectAdvancedSecurityNotification);
    settle(1);
    const auto& stack = screen->navigationController()->viewControllers();
    ASSERT_EQ(stack.size(), 2u);
    EXPECT_TRUE(std::dynamic_pointer_cast<SecurityOptionsController>(stack.back()));
    // The pushed screen bears the title of the row that opened it.
    EXPECT_EQ(stack.back()->title(), "Security Options");
}

TEST_F(SettingControllerTest, RowsWithoutTheirScreenOpenNothingAndActionRowsStaySelected) {
    auto screen = std::make_shared<SettingController>();
    auto navigation = host(screen);
    // The last rows are below the fold.
    screen->tableView()->scrollToRowAtIndexPath(platform::NSIndexPath::indexPathForRow(2, 3),
                                                platform::UITableViewScrollPosition::Bottom, false);
    settle();
    // The stack is counted after both taps, so a push by the first row can't hide behind the
    // second. Presented screens are checked apart, as they don't appear on the stack.
    for (const char* title : {"Synchronization", "Backup options"}) {
        SCOPED_TRACE(title);
        run(std::string("tap ") + title);
        EXPECT_EQ(navigation->viewControllers().size(), 1u);
        EXPECT_FALSE(navigation->presentedViewController());
    }
    // These rows act in place and push nothing, so the selection is the trace a tap leaves. Its
    // index path is turned back into a title to prove that the tapped row holds it, and the
    // assertion guards the optional before it is dereferenced.
    for (const char* title : {"Export Backup", "Import Backup", "Export as PDF"}) {
        SCOPED_TRACE(title);
        run(std::string("tap ") + title);
        EXPECT_FALSE(navigation->presentedViewController());
        ASSERT_TRUE(screen->tableView()->indexPathForSelectedRow());
        EXPECT_EQ(screen->settingObject(*screen->tableView()->indexPathForSelectedRow())->mainTitle(), title);
    }
}

TEST_F(SettingControllerTest, ATabletShowsTheListAndAboutSideBySide) {
    auto container = openTabletSettings();
    ASSERT_TRUE(container);
    auto split = container->settingsSplitViewController();
    ASSERT_TRUE(split);
    // Both columns are there only while the split is not collapsed, so this comes before the
    // detail column is taken by its index.
    EXPECT_FALSE(split->isCollapsed());
    ASSERT_EQ(split->viewControllers().size(), 2u);
    auto detail = std::dynamic_pointer_cast<platform::UINavigationController>(split->viewControllers()[1]);
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->topViewController()->title(), "About Screen");
    // About is open in the detail column from the start, so its row has to be the selected one in
    // the list.
    EXPECT_EQ(container->settingController()->tableView()->indexPathForSelectedRow(),
              std::optional<platform::NSIndexPath>(platform::NSIndexPath::indexPathForRow(0, 0)));
    EXPECT_TRUE(shows("Backup options"));
    screenshot("root-tablet");

    // A push row opens in the detail column; the list stays.
    run("tap Security Options");
    // Taken from the split again after the tap, so the check looks at the column now shown and not
    // at a controller kept from before.
    detail = std::dynamic_pointer_cast<platform::UINavigationController>(split->viewControllers()[1]);
    ASSERT_TRUE(detail);
    EXPECT_TRUE(std::dynamic_pointer_cast<SecurityOptionsController>(detail->topViewController()));
    EXPECT_TRUE(shows("When inactive"));
    screenshot("security-options-tablet");

    // "settingsSelectAbout" brings About back.
    platform::NSNotificationCenter::defaultCenter().postNotificationName(LoginController::kSettingsSelectAboutNotification);
    settle(1);
    detail = std::dynamic_pointer_cast<platform::UINavigationController>(split->viewControllers()[1]);
    EXPECT_EQ(detail->topViewController()->title(), "About Screen");
}

TEST_F(SettingControllerTest, ATabletShowsEachSettingsScreenInTheDetailColumn) {
    auto container = openTabletSettings();
    ASSERT_TRUE(container);
    auto split = container->settingsSplitViewController();
    ASSERT_TRUE(split);
    // Reads the column afresh on each call. A missing title or a column of another type gives an
    // empty string, which fails the comparison with the expected title instead of crashing.
    const auto detailTitle = [&] {
        auto detail = std::dynamic_pointer_cast<platform::UINavigationController>(split->viewControllers().back());
        return detail ? detail->topViewController()->title().value_or("") : std::string();
    };
    struct Screen {
        std::string row;       // tapped in the list, or in the security options for the nested ones
        bool nested;           // reached from the security options
        std::string title;     // the detail column's title once open
        std::string picture;
    };
    // Row and title are separate because they can differ: "When inactive" opens a screen titled
    // "Auto-lock".
    const std::vector<Screen> screens = {
        {"Tint color", false, "Tint color", "tint-color-tablet"},
        {"Clear clipboard", true, "Clear clipboard", "clipboard-options-tablet"},
        {"When inactive", true, "Auto-lock", "time-picker-tablet"},
        {"Encryption settings", true, "Encryption settings", "encryption-settings-tablet"},
    };
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.row);
        // The list stays beside the detail column, so a nested case gets there by tapping
        // "Security Options" again, whatever the case before left open.
        if (screen.nested) {
            run("tap Security Options");
            // The encryption row is in the last but one section of the options, so the list is
            // swiped up twice to bring it into reach of the tap.
            if (screen.row == "Encryption settings") {
                run("swipe up");
                run("swipe up");
            }
        }
        run("tap " + screen.row);
        EXPECT_EQ(detailTitle(), screen.title);
        screenshot(screen.picture);
    }
}

}  // namespace
}  // namespace kestrin
