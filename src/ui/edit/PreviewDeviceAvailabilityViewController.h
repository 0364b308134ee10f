#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/UITableViewController.h"
#include "ui/edit/PreviewDeviceAvailabilityProtocol.h"

namespace kestrin {

// A design-mode screen that edits a template's device-availability mask: one
// row per device family, checked when its bit is set; a tap toggles the bit
// and reports the new mask to the delegate. The table shows all five rows and
// never scrolls; it fits a 320-point popover. Main thread only.
class PreviewDeviceAvailabilityViewController : public platform::UITableViewController {
public:
    static constexpr const char* kCellIdentifier = "Cell";
    static constexpr double kRowHeight = 44;
    static constexpr double kPreferredWidth = 320;

    PreviewDeviceAvailabilityViewController() = default;

    // The row titles in order, and the bit of each.
    std::vector<std::string> devices;
    std::map<std::string, int64_t> availabilityValues;
    // The current mask, set by the presenter before the screen shows.
    int64_t availability = 0;
    // Held weakly.
    std::weak_ptr<PreviewDeviceAvailabilityProtocol> delegate;

    // Fills the devices and replaces the table by a fixed one, 44 points per row.
    void viewDidLoad() override;

    long tableViewNumberOfRowsInSection(platform::UITableView& tableView, long section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(
        platform::UITableView& tableView, const platform::NSIndexPath& indexPath) override;
    // Toggles the row's bit (and its checkmark), then tells the delegate.
    void tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                          const platform::NSIndexPath& indexPath) override;

private:
    int64_t bitOfRow(long row) const;
};

}  // namespace kestrin
