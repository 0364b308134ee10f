// The two-row template list that only announces a choice by notification.

#include "ui/edit/EssentialPreviewViewController.h"

#include <gtest/gtest.h>

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "tests/ui/edit/EditWindowFixture.h"
#include "ui/edit/CreateNewCardViewController.h"

namespace kestrin::test {
namespace {

class EssentialPreviewViewControllerTest : public EditWindowTest {};

TEST_F(EssentialPreviewViewControllerTest, ATappedRowSpinsThenAnnouncesTheChoice) {
    CreateNewCardViewController::registerStoryboard();
    auto storyboard = platform::UIStoryboard::storyboardWithName(CreateNewCardViewController::kStoryboardName);
    ASSERT_TRUE(storyboard);
    auto screen = std::dynamic_pointer_cast<EssentialPreviewViewController>(
        storyboard->instantiateViewControllerWithIdentifier(EssentialPreviewViewController::kStoryboardIdentifier));
    ASSERT_TRUE(screen);
    show(std::make_shared<platform::UINavigationController>(screen));
    settle(1);
    EXPECT_EQ(screen->tableView()->numberOfSections(), 1);
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 2);
    writeEditPicture("essential-preview.png");

    std::vector<platform::Value> announced;
    std::vector<const void*> senders;
    auto observer = platform::NSNotificationCenter::defaultCenter().addObserverForName(
        EssentialPreviewViewController::kTemplatePreviewControllerDidSelectTemplate, nullptr,
        [&](const platform::NSNotification& n) {
            announced.push_back(n.userInfo);
            senders.push_back(n.object);
        });
    const platform::NSIndexPath second = platform::NSIndexPath::indexPathForRow(1, 0);
    auto cell = screen->tableView()->cellForRowAtIndexPath(second);
    ASSERT_TRUE(cell);
    screen->tableViewDidSelectRowAtIndexPath(*screen->tableView(), second);
    // The spinner shows first; the choice is announced on the next turn.
    EXPECT_TRUE(std::dynamic_pointer_cast<platform::UIActivityIndicatorView>(cell->accessoryView()));
    EXPECT_TRUE(announced.empty());
    settle(0);
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0]["preview"].stringOr(), "huhu");
    EXPECT_EQ(senders[0], nullptr);
}

}  // namespace
}  // namespace kestrin::test
