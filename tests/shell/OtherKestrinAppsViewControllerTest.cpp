/*
 * Checks the screen that lists other apps, from its table to what its Open button does. The
 * fixture hosts the controller and keeps it in a member from which the cells are read, so
 * showScreen has to run before cellAt. Calls to the analytics service are recorded as strings in
 * the order they are made, and opened URLs are read from the shared application. Comparing both
 * shows that a tap gives one event and one page, and that a cell without an address gives only an
 * alert.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIKitSingletons.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableView.h"
#include "shell/KestrinAppCell.h"
#include "shell/KestrinAppDeviceFamilyFactory.h"
#include "shell/KestrinAppFactory.h"
#include "shell/OtherKestrinAppsViewController.h"
#include "tests/shell/HostedScreenFixture.h"

namespace kestrin::test {
namespace {

using platform::NSIndexPath;

class OtherKestrinAppsViewControllerTest : public HostedScreenTest {
protected:
    std::shared_ptr<OtherKestrinAppsViewController> showScreen() {
        screen = std::make_shared<OtherKestrinAppsViewController>();
        host(screen);
        return screen;
    }
    // Null when the table has no such cell or the cell is of another type, so callers assert on it
    // first.
    std::shared_ptr<KestrinAppCell> cellAt(long section, long row) {
        return std::dynamic_pointer_cast<KestrinAppCell>(
            screen->tableView()->cellForRowAtIndexPath(NSIndexPath{section, row}));
    }
    // Returns a reference to the recorder's list; a test that needs an earlier state has to copy
    // it.
    static const std::vector<std::string>& analytics() { return RecordingServiceClient::analytics()->calls(); }

    std::shared_ptr<OtherKestrinAppsViewController> screen;
};

TEST_F(OtherKestrinAppsViewControllerTest, ListsTheMacThenTheAndroidFamilyOneEditionEach) {
    showScreen();
    EXPECT_EQ(screen->title().value_or(""), "Other Kestrin Apps");
    EXPECT_EQ(screen->tableView()->style(), platform::UITableViewStyle::Grouped);
    // Showing the screen records exactly these two entries, which the count in the opening test
    // builds on.
    EXPECT_EQ(analytics(), (std::vector<std::string>{"screen:OtherKestrinAppsViewController", "appview"}));
    auto& table = *screen->tableView();
    ASSERT_EQ(table.numberOfSections(), 2);
    const struct {
        const char* family;
        const char* title;
        std::string url;
    } families[] = {
        {"Mac", KestrinAppFactory::kMacTitle, std::string(KestrinAppFactory::kMacPage) + KestrinAppFactory::trackingURL()},
        {"Android", KestrinAppFactory::kAndroidTitle, KestrinAppFactory::kAndroidPage},
    };
    for (long section = 0; section < 2; ++section) {
        SCOPED_TRACE(section);
        EXPECT_EQ(table.titleForHeaderInSection(section).value_or(""), families[section].family);
        ASSERT_EQ(table.numberOfRowsInSection(section), 1);
        // Asks the delegate method itself, not the laid out cell.
        EXPECT_EQ(screen->tableViewHeightForRowAtIndexPath(table, NSIndexPath{section, 0}), 135);
        auto cell = cellAt(section, 0);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->appTitle()->text().value_or(""), families[section].title);
        EXPECT_FALSE(cell->appDescription()->text().value_or("").empty());
        EXPECT_EQ(cell->actionURL, families[section].url);
        EXPECT_EQ(cell->selectionStyle(), platform::UITableViewCellSelectionStyle::None);
        EXPECT_TRUE(onScreen(families[section].title)) << screenText();
    }
    screenshot("other-apps");
}

TEST_F(OtherKestrinAppsViewControllerTest, TrackingQueryNamesTheEditionAndTheCampaign) {
    EXPECT_EQ(KestrinAppFactory::trackingURL(), "?utm_source=kestrin-iOS&utm_medium=popup&utm_campaign=other-apps");
    const auto mac = KestrinAppFactory::macApp();
    // The first match must start where the last trackingURL().size() characters begin, so the
    // query occurs once and at the very end.
    EXPECT_EQ(mac->urlToOpen.find(KestrinAppFactory::trackingURL()), mac->urlToOpen.size() - KestrinAppFactory::trackingURL().size())
        << "the query ends the maker's page";
    // The pattern leaves out the leading "?" and the campaign, so it would be found even if the
    // query had been joined in another way.
    EXPECT_EQ(KestrinAppFactory::androidApp()->urlToOpen.find("utm_source=kestrin-iOS&utm_medium=popup"),
              std::string::npos)
        << "the Android page keeps its own campaign";
}

TEST_F(OtherKestrinAppsViewControllerTest, OpeningRecordsTheEventForTheDeviceAndAnEmptyAddressOnlyAlerts) {
    // The phone comes first because useTablet is not undone between passes.
    const struct {
        bool tablet;
        const char* suffix;
    } devices[] = {{false, "-iPhone"}, {true, "-iPad"}};
    for (const auto& device : devices) {
        SCOPED_TRACE(device.suffix);
        // The old screen is let go and given time to leave before the singletons are reset; the
        // new pass then starts with empty lists, as its exact counts require.
        window.reset();
        navigation.reset();
        settle(1);
        if (device.tablet) useTablet();
        platform::UIKitSingletons::resetForTesting();
        RecordingServiceClient::resetAll();
        showScreen();
        run("tap Open");
        const std::string title = KestrinAppFactory::kMacTitle;
        // The two entries from showing the screen, then the event. For the phone its label ends in
        // "-iPhone", for the tablet in "-iPad".
        ASSERT_EQ(analytics().size(), 3u);
        EXPECT_EQ(analytics().back(), "event:otherApps|" + title + "|otherApps-" + title + device.suffix);
        EXPECT_EQ(platform::UIApplication::sharedApplication()->openedURLs(),
                  std::vector<std::string>{cellAt(0, 0)->actionURL});
    }

    // A record without an address: the alert, no event, nothing opened.
    auto cell = cellAt(1, 0);
    ASSERT_TRUE(cell);
    // Clears the address on the cell alone, which is where actionTouched has to look for it.
    cell->actionURL.clear();
    const auto opened = platform::UIApplication::sharedApplication()->openedURLs();
    // Both lists are copied here, since a reference would change along with the recorder and the
    // comparison would always hold.
    const auto events = analytics();
    cell->actionTouched();
    settle(1);
    auto alert = std::dynamic_pointer_cast<platform::UIAlertController>(presented());
    ASSERT_TRUE(alert) << screenText();
    EXPECT_EQ(alert->title().value_or(""), "There is no URL associated to this application!");
    EXPECT_FALSE(alert->message().has_value());
    ASSERT_EQ(alert->actions().size(), 1u);
    EXPECT_EQ(alert->actions()[0]->title().value_or(""), "OK");
    EXPECT_EQ(alert->actions()[0]->style(), platform::UIAlertActionStyle::Cancel);
    EXPECT_EQ(analytics(), events);
    EXPECT_EQ(platform::UIApplication::sharedApplication()->openedURLs(), opened);
    run("tap OK");
    // The cast gives null for nothing presented as well as for another kind of controller.
    EXPECT_FALSE(std::dynamic_pointer_cast<platform::UIAlertController>(presented()));
}

}  // namespace
}  // namespace kestrin::test
