/*
 * Supplies the table's row, reusing a cell the table has to spare and making one otherwise.
 */
#include "ui/auth/legacy/TriPinCreditViewController.h"

#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"

namespace kestrin {

std::shared_ptr<platform::UITableViewCell> TriPinCreditViewController::tableViewCellForRowAtIndexPath(
    platform::UITableView& tableView, const platform::NSIndexPath&) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell)
        cell = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Default, std::string(kCellIdentifier));
    // Set after the branch, so a reused cell and a new one both get the text.
    cell->textLabel()->setText(std::string("fuuu"));
    return cell;
}

}  // namespace kestrin
