/*
 * Puts an image behind the rows of a table.
 */
#include "ZMExtensions/UITableViewController+Extensions.h"

#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UITableViewController.h"

namespace zm {

void setBackgroundImage(platform::UITableViewController& controller, const std::shared_ptr<platform::UIImage>& image) {
    if (!image) return;
    auto background = std::make_shared<platform::UIImageView>(image);
    background->setFrame(controller.view()->bounds());
    controller.tableView()->setBackgroundView(background);
    // The step is relative: from the default 0 it gives -1, beneath sibling layers left at 0.
    background->layer()->zPosition -= 1.0;
}

}  // namespace zm
