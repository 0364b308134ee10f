/*
 * Turns a row object into a configured table cell: the row's identifier picks the registered cell,
 * and the cell sets itself up from the row.
 */
#include "ZMExtensions/UITableView+Extensions.h"

#include "ZMExtensions/ZMRowObject.h"
#include "ZMExtensions/ZMTableViewCell.h"
#include "platform/log/DDLog.h"

namespace zm {

std::shared_ptr<ZMTableViewCell> dequeueAndSetupCellWithRow(platform::UITableView& tableView,
                                                            const std::shared_ptr<platform::UIViewController>& controller,
                                                            const std::shared_ptr<ZMRowObject>& row,
                                                            const platform::NSIndexPath& indexPath) {
    if (!row) return nullptr;
    const std::string identifier = row->cellIdentifier.value_or(kDefaultCellIdentifier);
    // The cast gives null for a cell of another class too, so a wrong registration ends in the
    // same log line.
    auto cell = std::dynamic_pointer_cast<ZMTableViewCell>(
        tableView.dequeueReusableCellWithIdentifierForIndexPath(identifier, indexPath));
    if (!cell) {
        DDLogError("No row-driven table cell is registered under the identifier \"{}\"", identifier);
        return nullptr;
    }
    cell->setup(row, controller);
    // Runs after setup, so setup cannot overwrite what the block changes.
    if (row->cellDisplayBlock) row->cellDisplayBlock(indexPath);
    return cell;
}

}  // namespace zm
