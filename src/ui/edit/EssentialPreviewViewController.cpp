#include "ui/edit/EssentialPreviewViewController.h"

#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/Value.h"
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
    if (!cell) return;
    // Only the choice's name travels: the screen and the cell's picture stay
    // with their owners instead of riding in the notification.
    CUSTOM_GUI::animateThenExecuteBlock(cell, [] {
        platform::Value info = platform::Value::Dictionary{};
        info.set("preview", "huhu");
        platform::NSNotificationCenter::defaultCenter().postNotificationName(
            kTemplatePreviewControllerDidSelectTemplate, nullptr, info);
    });
}

}  // namespace kestrin
