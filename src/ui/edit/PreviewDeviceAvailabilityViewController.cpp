/*
 * Shows a bit mask as a list of checkable rows and edits it by taps. Loading the view fills the
 * row titles and their bits, then swaps in a table sized from the number of rows. Drawing a cell
 * and handling a tap both go from row to title to bit through bitOfRow, so the checkmarks and the
 * mask follow the same mapping. The mask lives in the public availability field, which must be set
 * before the cells are drawn.
 */
#include "ui/edit/PreviewDeviceAvailabilityViewController.h"

#include "platform/dispatch/MainQueueCheck.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UILabel.h"

namespace kestrin {

using platform::UITableViewCellAccessoryType;

void PreviewDeviceAvailabilityViewController::viewDidLoad() {
    platform::assertMainQueue();
    UITableViewController::viewDidLoad();
    devices = {"iOS", "MAC", "Android", "Windows", "Web"};
    availabilityValues = {{"iOS", 1}, {"MAC", 2}, {"Android", 4}, {"Windows", 8}, {"Web", 16}};
    const double width = tableView()->frame().size.width;
    // Needs devices filled first: five rows of 44 give a table 220 points high, and a preferred
    // content height of 219.
    const double height = kRowHeight * static_cast<double>(devices.size());
    auto table = std::make_shared<platform::UITableView>(platform::CGRect{{0, 0}, {width, height}});
    table->setScrollEnabled(false);
    table->setRowHeight(kRowHeight);
    // The controller must already be owned by a shared_ptr here, because shared_from_this depends
    // on it.
    auto self = shared_from_this();
    table->setDelegate(std::dynamic_pointer_cast<platform::UITableViewDelegate>(self));
    table->setDataSource(std::dynamic_pointer_cast<platform::UITableViewDataSource>(self));
    setTableView(table);
    setPreferredContentSize({kPreferredWidth, height - 1});
}

// Returns 0 for a row outside the list or a title with no bit. Callers rely on this: such a row is
// drawn unchecked and a tap on it changes nothing.
int64_t PreviewDeviceAvailabilityViewController::bitOfRow(long row) const {
    if (row < 0 || row >= static_cast<long>(devices.size())) return 0;
    const auto it = availabilityValues.find(devices[static_cast<size_t>(row)]);
    return it == availabilityValues.end() ? 0 : it->second;
}

long PreviewDeviceAvailabilityViewController::tableViewNumberOfRowsInSection(platform::UITableView&, long) {
    platform::assertMainQueue();
    return static_cast<long>(devices.size());
}

std::shared_ptr<platform::UITableViewCell> PreviewDeviceAvailabilityViewController::tableViewCellForRowAtIndexPath(
    platform::UITableView& tableView, const platform::NSIndexPath& indexPath) {
    platform::assertMainQueue();
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) {
        cell = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Subtitle,
                                                           std::string(kCellIdentifier));
    }
    if (indexPath.row >= 0 && indexPath.row < static_cast<long>(devices.size())) {
        cell->textLabel()->setText(devices[static_cast<size_t>(indexPath.row)]);
    }
    const bool on = (availability & bitOfRow(indexPath.row)) != 0;
    // Set in both cases, since a reused cell may still carry the checkmark of another row.
    cell->setAccessoryType(on ? UITableViewCellAccessoryType::Checkmark : UITableViewCellAccessoryType::None);
    return cell;
}

void PreviewDeviceAvailabilityViewController::tableViewDidSelectRowAtIndexPath(
    platform::UITableView& tableView, const platform::NSIndexPath& indexPath) {
    platform::assertMainQueue();
    tableView.deselectRowAtIndexPath(indexPath, true);
    const int64_t bit = bitOfRow(indexPath.row);
    if (bit == 0) return;
    const bool wasOn = (availability & bit) != 0;
    if (wasOn) {
        // The bit is known to be set, so the exclusive or clears it and leaves the others alone:
        // tapping Android turns 5 into 1.
        availability ^= bit;
    } else {
        availability |= bit;
    }
    // The table has no cell for a row that is off screen; the mask is still changed and reported.
    if (auto cell = tableView.cellForRowAtIndexPath(indexPath)) {
        cell->setAccessoryType(wasOn ? UITableViewCellAccessoryType::None : UITableViewCellAccessoryType::Checkmark);
    }
    if (auto d = delegate.lock()) d->tableViewDidSelectNewDeviceAvailability(tableView, availability);
}

}  // namespace kestrin
