/*
 * Drives a settings table screen whose rows are built by a test subclass, and checks what each
 * kind of row shows and does when selected. The subclass counts its builds and records the effects
 * of its rows in public members. The fixture hosts it as the root of a navigation controller, so
 * the size of the stack tells whether a row pushed something. Each test calls show() before it
 * asks for cells.
 */
#include "ui/settings/SettingObjectViewController.h"

#include <gtest/gtest.h>

#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UISwitch.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "ui/settings/SettingObject.h"
#include "tests/support/uikit/UIKitTestCase.h"
#include "ui/common/BadgeOvaleView.h"

namespace kestrin {
namespace {

// A screen whose sections are rebuilt from a counter at each call.
class CountingSettings : public SettingObjectViewController {
public:
    // The counter goes up before the rows are made, so the push row's text names the build it came
    // from: the first call gives "built 1". The tests address rows by position, so the order push,
    // action, toggle, info must stay.
    std::vector<SettingObjectSection> sectionContent() override {
        ++builds;
        auto push = SettingObject::objectTitle("Push", std::nullopt);
        push->nextViewController = [] { return std::make_shared<platform::UIViewController>(); };
        push->setSecondaryEnglishInformation("built " + std::to_string(builds));
        auto action = SettingObject::objectTitle("Action", std::nullopt);
        // This lambda and the toggle's hold a raw this, so the rows must not be used after the
        // screen is gone.
        action->executeImmediateAction = [this] { ++actions; };
        auto toggle = SettingObject::objectTitle("Toggle", std::nullopt);
        // The switch starts on, so the test's move to off is a real change.
        toggle->switchValue = true;
        toggle->switchValueChanged = [this](platform::UISwitch& sender) { lastSwitch = sender.isOn(); };
        auto info = SettingObject::objectTitle("Info", std::nullopt);
        // The badge is copied at build time; a later change to the member reaches the row only
        // through another build.
        info->badgeValue = badge;
        return {SettingObjectSection{{push, action, toggle, info}, std::string("Header"), std::nullopt}};
    }
    int builds = 0;
    int actions = 0;
    std::optional<bool> lastSwitch;
    std::optional<std::string> badge = std::string("3");
};

class SettingObjectViewControllerTest : public test::UIKitTestCase {
protected:
    std::shared_ptr<platform::UITableViewCell> cell(long row) {
        return screen_->tableView()->cellForRowAtIndexPath(platform::NSIndexPath::indexPathForRow(row, 0));
    }
    // The three members keep the screen, its navigation controller and the window alive for the
    // whole test. The screen is the root, so the stack holds one controller afterwards.
    void show() {
        screen_ = std::make_shared<CountingSettings>();
        navigation_ = std::make_shared<platform::UINavigationController>(screen_);
        window_ = showInWindow(navigation_);
        settle();
    }
    std::shared_ptr<CountingSettings> screen_;
    std::shared_ptr<platform::UINavigationController> navigation_;
    std::shared_ptr<platform::UIWindow> window_;
};

TEST_F(SettingObjectViewControllerTest, EachRowHasOneBehaviour) {
    show();
    EXPECT_EQ(cell(0)->accessoryType(), platform::UITableViewCellAccessoryType::DisclosureIndicator);
    EXPECT_EQ(cell(1)->accessoryType(), platform::UITableViewCellAccessoryType::None);
    ASSERT_TRUE(std::dynamic_pointer_cast<platform::UISwitch>(cell(2)->accessoryView()));
    EXPECT_EQ(cell(2)->selectionStyle(), platform::UITableViewCellSelectionStyle::None);
    EXPECT_EQ(cell(3)->accessoryView(), nullptr);

    // The selection method is called directly with the row's path. The action row must run its
    // closure once and leave the stack at one controller.
    screen_->tableViewDidSelectRowAtIndexPath(*screen_->tableView(), platform::NSIndexPath::indexPathForRow(1, 0));
    EXPECT_EQ(screen_->actions, 1);
    EXPECT_EQ(navigation_->viewControllers().size(), 1u);
    auto toggle = std::dynamic_pointer_cast<platform::UISwitch>(cell(2)->accessoryView());
    toggle->setOn(false);
    // The event is sent by hand once the switch is off, so the handler reads false from the
    // sender.
    toggle->sendActionsForControlEvents(platform::UIControlEventValueChanged);
    // The member starts empty, and an empty optional does not equal false, so this also fails if
    // the handler never ran.
    EXPECT_EQ(screen_->lastSwitch, false);
    // An informative row does nothing; a push row pushes its screen.
    screen_->tableViewDidSelectRowAtIndexPath(*screen_->tableView(), platform::NSIndexPath::indexPathForRow(3, 0));
    EXPECT_EQ(navigation_->viewControllers().size(), 1u);
    screen_->tableViewDidSelectRowAtIndexPath(*screen_->tableView(), platform::NSIndexPath::indexPathForRow(0, 0));
    settle(1);
    EXPECT_EQ(navigation_->viewControllers().size(), 2u);
}

TEST_F(SettingObjectViewControllerTest, BadgeSitsOverTheIconsTopRightCornerAndLeavesWithItsValue) {
    // For an icon 30 wide, the 16-point badge starts at x = 30 - 32/3, about 19.33, and ends at
    // about 35.33. It therefore sticks out by 16/3, a third of its size, on the right and by the
    // same amount at the top. A radius of 8, half the side, makes it a circle.
    const auto row = SettingObject::objectTitle("Info", std::nullopt);
    row->badgeValue = "3";
    const auto badge = row->badgeView(30);
    EXPECT_NEAR(badge->frame().origin.x, 30 - 32.0 / 3, 1e-9);
    EXPECT_NEAR(badge->frame().origin.y, -16.0 / 3, 1e-9);
    EXPECT_EQ(badge->frame().size.width, 16);
    EXPECT_EQ(badge->frame().size.height, 16);
    EXPECT_EQ(badge->cornerRadius(), 8);
    EXPECT_EQ(badge->layerBackgroundColor(), platform::UIColor::redColor());

    show();
    auto imageView = cell(3)->imageView();
    ASSERT_FALSE(imageView->subviews().empty());
    EXPECT_TRUE(std::dynamic_pointer_cast<BadgeOvaleView>(imageView->subviews().back()));
    screen_->badge.reset();
    // The rows in use still carry the old badge until this rebuild, and the cell is fetched again
    // afterwards to see the result.
    screen_->refreshData();
    for (const auto& view : cell(3)->imageView()->subviews()) {
        EXPECT_FALSE(std::dynamic_pointer_cast<BadgeOvaleView>(view));
    }
}

TEST_F(SettingObjectViewControllerTest, RowsAreRebuiltOnEachAppearance) {
    show();
    // The count is read rather than assumed to be 1, since showing the screen may build the rows
    // more than once.
    const int afterFirst = screen_->builds;
    EXPECT_EQ(cell(0)->detailTextLabel()->text(), "built " + std::to_string(afterFirst));
    navigation_->pushViewController(std::make_shared<platform::UIViewController>(), false);
    settle(1);
    navigation_->popViewControllerAnimated(false);
    settle(1);
    // Covering the screen and coming back must cause at least one more build, and the visible cell
    // must come from the latest one, not merely from a newer one.
    EXPECT_GT(screen_->builds, afterFirst);
    EXPECT_EQ(cell(0)->detailTextLabel()->text(), "built " + std::to_string(screen_->builds));
}

}  // namespace
}  // namespace kestrin
