// The two-row template list that only announces a choice by notification.

#include "ui/edit/EssentialPreviewViewController.h"

#include <gtest/gtest.h>

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UIImageView.h"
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
    // The storyboard is looked up by name on the next line, so it has to be registered before
    // that.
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
    std::vector<std::shared_ptr<platform::UIViewController>> controllers;
    std::vector<std::shared_ptr<platform::UIImageView>> fromViews;
    // The null sender lets the notification through from any object. The observer is declared
    // after the vectors its block fills by reference, so it is destroyed before them.
    auto observer = platform::NSNotificationCenter::defaultCenter().addObserverForName(
        EssentialPreviewViewController::kTemplatePreviewControllerDidSelectTemplate, nullptr,
        [&](const platform::NSNotification& n) {
            announced.push_back(n.userInfo);
            senders.push_back(n.object);
            // Gives null for a key that is not there, so a missing object ends as a failed check
            // below and not as an exception from at().
            const auto object = [&](const char* key) { return n.objects.count(key) ? &n.objects.at(key) : nullptr; };
            const auto* controller = object("controller");
            const auto* fromView = object("fromView");
            // any_cast needs the exact stored type: the screen has to be put in as a pointer to
            // the base view controller, since a pointer to its own class would throw.
            controllers.push_back(controller ? std::any_cast<std::shared_ptr<platform::UIViewController>>(*controller)
                                             : nullptr);
            fromViews.push_back(fromView ? std::any_cast<std::shared_ptr<platform::UIImageView>>(*fromView) : nullptr);
        });
    const platform::NSIndexPath second = platform::NSIndexPath::indexPathForRow(1, 0);
    // Fetched before the tap, so that the spinner and the picture are checked on the very cell
    // that was on screen.
    auto cell = screen->tableView()->cellForRowAtIndexPath(second);
    ASSERT_TRUE(cell);
    // Called directly and not through the window, so no turn of the run loop passes before the two
    // checks that follow.
    screen->tableViewDidSelectRowAtIndexPath(*screen->tableView(), second);
    // The spinner shows first; the choice is announced on the next turn.
    EXPECT_TRUE(std::dynamic_pointer_cast<platform::UIActivityIndicatorView>(cell->accessoryView()));
    EXPECT_TRUE(announced.empty());
    settle(0);
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0]["preview"].stringOr(), "huhu");
    // The notification names no sender; the screen travels in the objects under "controller"
    // instead.
    EXPECT_EQ(senders[0], nullptr);
    EXPECT_EQ(controllers[0], screen);
    ASSERT_TRUE(fromViews[0]);
    // The picture view is handed over as the same object the cell shows, not as a copy.
    EXPECT_EQ(fromViews[0], cell->imageView());
}

}  // namespace
}  // namespace kestrin::test
