/*
 * Supplies placeholder rows and turns a tap on one into a notification. The tap handler looks up
 * the cell, hands it to the animation helper, and the block that helper runs puts the screen and
 * the cell's picture among the notification's objects. No choice is stored here: the user info is
 * the same whichever row was tapped.
 */
#include "ui/edit/EssentialPreviewViewController.h"

#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/Value.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableViewCell.h"
#include "ui/common/UITableViewCell+CUSTOM_GUI.h"

namespace kestrin {

std::shared_ptr<platform::UITableViewCell> EssentialPreviewViewController::tableViewCellForRowAtIndexPath(
    platform::UITableView&, const platform::NSIndexPath&) {
    auto cell = std::make_shared<platform::UITableViewCell>();
    cell->textLabel()->setText(std::string("a"));
    return cell;
}

void EssentialPreviewViewController::tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                                                      const platform::NSIndexPath& path) {
    platform::assertMainQueue();
    auto cell = tableView.cellForRowAtIndexPath(path);
    // Without a cell there is nothing to animate or to zoom from, so the tap ends here and no
    // notification goes out.
    if (!cell) return;
    // The block holds the screen and the cell weakly: gone before the next
    // turn of the main loop, they are announced as absent.
    std::weak_ptr<platform::UIViewController> weakScreen = sharedAs<platform::UIViewController>();
    std::weak_ptr<platform::UITableViewCell> weakCell = cell;
    CUSTOM_GUI::animateThenExecuteBlock(cell, [weakScreen, weakCell] {
        platform::NSNotification notification;
        notification.name = kTemplatePreviewControllerDidSelectTemplate;
        notification.userInfo = platform::Value::Dictionary{};
        notification.userInfo.set("preview", "huhu");
        // The key is set even when the screen is gone; observers find a null pointer there and
        // have to test it.
        notification.objects["controller"] = weakScreen.lock();
        // Locked once, so that the cell cannot vanish between the test and the read of its image
        // view.
        const auto tapped = weakCell.lock();
        notification.objects["fromView"] = tapped ? tapped->imageView() : std::shared_ptr<platform::UIImageView>();
        platform::NSNotificationCenter::defaultCenter().postNotification(notification);
    });
}

}  // namespace kestrin
