/*
 * Checks how the base controllers put another controller on screen: modally on a phone, in a
 * popover on a tablet, or as a child inside a view of the screen. The controller tests call
 * show(), which puts a fresh screen in the window and lets the main loop settle before anything is
 * presented. The tablet test picks its device first, so the screen is built and shown under that
 * device. The last test needs no window and checks the plain row and section objects of a menu.
 */
#include "ui/common/iPhoneIpadViewController.h"

#include <gtest/gtest.h>

#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIPopoverController.h"
#include "tests/ui/common/WaitingScreensFixture.h"
#include "ui/common/CellItem.h"
#include "ui/common/SectionItem.h"
#include "ui/common/iPhoneIpadTableViewController.h"

namespace kestrin::test {
namespace {

class iPhoneIpadViewControllerTest : public WaitingScreensFixture {
protected:
    // Builds a new controller on each call. The navigation controller around it supplies the bar
    // in which the tablet test puts the button it anchors on.
    void show() {
        screen = std::make_shared<iPhoneIpadViewController>();
        showInWindow(std::make_shared<platform::UINavigationController>(screen));
        settle(1);
    }
    std::shared_ptr<iPhoneIpadViewController> screen;
};

TEST_F(iPhoneIpadViewControllerTest, PhonePresentsModally) {
    show();
    auto list = std::make_shared<platform::UIViewController>();
    screen->presentiPhoneIpadVC(list, std::shared_ptr<platform::UIView>(screen->view()));
    settle(1);
    EXPECT_EQ(list->presentingViewController() != nullptr, true);
    // On a phone the modal path is taken, so no popover may be left behind.
    EXPECT_FALSE(screen->ipadPopover());

    auto table = std::make_shared<iPhoneIpadTableViewController>();
    showInWindow(table);
    auto wrapped = std::make_shared<platform::UIViewController>();
    // Unlike the call above, this one wraps the controller: what the table presents is a
    // navigation controller, and the given controller is its top. The sender is empty, as the
    // phone path needs no anchor.
    table->presentiPhoneIpadVCinNav(wrapped, platform::UISender());
    settle(1);
    auto navigation = std::dynamic_pointer_cast<platform::UINavigationController>(table->presentedViewController());
    ASSERT_TRUE(navigation);
    EXPECT_EQ(navigation->topViewController(), wrapped);
}

TEST_F(iPhoneIpadViewControllerTest, TabletAnchorsThePopoverOnItsSender) {
    useTablet();
    show();
    auto item = std::make_shared<platform::UIBarButtonItem>(std::optional<std::string>("Pick"),
                                                            platform::UIBarButtonItemStyle::Plain);
    screen->navigationItem()->setRightBarButtonItem(item);
    settle(1);
    auto first = std::make_shared<platform::UIViewController>();
    screen->presentiPhoneIpadVC(first, item);
    // Holding this pointer keeps the first popover alive, so the later comparison cannot be fooled
    // by a new popover at a reused address.
    auto fromItem = screen->ipadPopover();
    ASSERT_TRUE(fromItem);
    EXPECT_EQ(fromItem->contentViewController(), first);

    auto button = std::make_shared<platform::UIButton>();
    button->setFrame({{40, 200}, {100, 30}});
    screen->view()->addSubview(button);
    auto second = std::make_shared<platform::UIViewController>();
    screen->presentiPhoneIpadVC(second, std::shared_ptr<platform::UIView>(button));
    ASSERT_TRUE(screen->ipadPopover());
    EXPECT_NE(screen->ipadPopover(), fromItem) << "each presentation replaces the popover";
    EXPECT_EQ(screen->ipadPopover()->contentViewController(), second);
}

TEST_F(iPhoneIpadViewControllerTest, ChildJoinsThePlaceHolderWithItsFrame) {
    show();
    auto holder = std::make_shared<platform::UIView>(platform::CGRect{{0, 100}, {300, 200}});
    screen->view()->addSubview(holder);
    auto child = std::make_shared<platform::UIViewController>();
    // The frame counts from the holder's corner and must survive the move: {10, 10} in a holder at
    // y 100 appears at y 110 of the screen's view.
    child->view()->setFrame({{10, 10}, {50, 50}});
    screen->addControllerInPlaceHolder(child, holder);
    EXPECT_EQ(child->parentViewController(), screen);
    EXPECT_EQ(child->view()->superview(), holder);
    EXPECT_EQ(child->view()->frame(), (platform::CGRect{{10, 10}, {50, 50}}));
}

TEST(CellItemTest, RowsAndSectionsOfASimpleMenu) {
    auto row = CellItem::cellItem("Credit card");
    EXPECT_EQ(row->title, std::optional<std::string>("Credit card"));
    EXPECT_FALSE(row->subTitle);
    row->setColorTheme(3);
    // Components run from 0 to 1. The divisor is 255.0 because 27 / 255 in integers would give 0.
    EXPECT_EQ(row->imageColor, platform::UIColor::colorWithRed(27 / 255.0, 173 / 255.0, 248 / 255.0, 1));
    // A theme number as high as 99 is accepted and still ends in the colour of theme 3.
    row->setColorTheme(99);
    EXPECT_EQ(row->imageColor, platform::UIColor::colorWithRed(27 / 255.0, 173 / 255.0, 248 / 255.0, 1));
    row->setImageName("no-such-picture");
    EXPECT_FALSE(row->image);
    // The block writes to this variable by reference, so it must outlive the row's use of the
    // block. The path is built with the row first: row 2 of section 1.
    std::optional<platform::NSIndexPath> chosen;
    row->actionBlock = [&](const platform::NSIndexPath& path) { chosen = path; };
    row->actionBlock(platform::NSIndexPath::indexPathForRow(2, 1));
    EXPECT_EQ(chosen, platform::NSIndexPath::indexPathForRow(2, 1));

    auto section = SectionItem::sectionItem("Cards", {row, CellItem::cellItem("Passport")});
    EXPECT_EQ(section->title, std::optional<std::string>("Cards"));
    ASSERT_EQ(section->content.size(), 2u);
    EXPECT_EQ(section->content[1]->title, std::optional<std::string>("Passport"));
}

}  // namespace
}  // namespace kestrin::test
