/*
 * Shows the chooser for how long shared data stays available and checks which row carries the
 * check mark: the default, a tapped period, or none for a stored value the list does not have. The
 * choice lives in the standard user defaults, which the tests share with the screen's manager, so
 * a test can write it before show() or read it after a tap.
 */
#include "ui/sharing/SharingAvailableTimeViewController.h"

#include <gtest/gtest.h>

#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITableViewCell.h"
#include "tests/ui/sharing/SharingScreenFixture.h"

namespace kestrin::test {
namespace {

class SharingAvailableTimeViewControllerTest : public SharingScreenTest {
protected:
    // The navigation controller and the window are kept in members, so the screen stays up after
    // this returns.
    std::shared_ptr<SharingAvailableTimeViewController> show() {
        auto chooser = std::make_shared<SharingAvailableTimeViewController>(
            std::make_shared<SharingAvailableTimeManager>(platform::NSUserDefaults::standardUserDefaults()));
        navigation = std::make_shared<platform::UINavigationController>(chooser);
        window = showInWindow(navigation);
        settle();
        return chooser;
    }
    // The titles of the checked rows.
    std::vector<std::string> checked(SharingAvailableTimeViewController& chooser) {
        std::vector<std::string> titles;
        auto table = chooser.tableView();
        // The periods stand in section 1. Cells are asked for directly, so a row counts even when
        // it is not scrolled into view.
        for (long row = 0; row < chooser.tableViewNumberOfRowsInSection(*table, 1); ++row) {
            auto cell = chooser.tableViewCellForRowAtIndexPath(*table, platform::NSIndexPath{1, row});
            if (cell->accessoryType() == platform::UITableViewCellAccessoryType::Checkmark)
                titles.push_back(*cell->textLabel()->text());
        }
        return titles;
    }
    std::shared_ptr<platform::UINavigationController> navigation;
    std::shared_ptr<platform::UIWindow> window;
};

TEST_F(SharingAvailableTimeViewControllerTest, TheQuestionStandsAboveThePeriodsAndTheDefaultIsChecked) {
    auto chooser = show();
    EXPECT_EQ(chooser->title(), "Data availability");
    EXPECT_EQ(navigation->title(), "Data availability");
    EXPECT_EQ(chooser->contentData.size(), 6u);
    EXPECT_EQ(checked(*chooser), std::vector<std::string>{"24 hours"});
    const std::string screen = screenText();
    // A missing question fails as well, because find then gives npos, the largest position.
    EXPECT_LT(screen.find("For how long would you like"), screen.find("10 minutes")) << screen;
    writePicture("data-availability.png");
}

TEST_F(SharingAvailableTimeViewControllerTest, ATapStoresThePeriodAndMovesTheCheckMark) {
    auto chooser = show();
    run("tap 1 week");
    // The period is stored in minutes: one week is 7 * 24 * 60 = 10080.
    EXPECT_EQ(platform::NSUserDefaults::standardUserDefaults()->integerForKey("sharingAvailable"), 10080);
    EXPECT_EQ(checked(*chooser), std::vector<std::string>{"1 week"});
    // The screen stays until the user goes back.
    EXPECT_EQ(navigation->topViewController(), chooser);
    writePicture("data-availability-one-week.png");
}

TEST_F(SharingAvailableTimeViewControllerTest, AStoredPeriodOutsideTheListChecksNoRow) {
    // 360 minutes, or six hours, has no row. The check mark must not fall back to the default of
    // 24 hours.
    platform::NSUserDefaults::standardUserDefaults()->setInteger(360, "sharingAvailable");
    auto chooser = show();
    EXPECT_TRUE(checked(*chooser).empty());
}

}  // namespace
}  // namespace kestrin::test
