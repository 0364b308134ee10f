#pragma once

#include "platform/uikit/UITableViewController.h"

namespace kestrin {

// The credits of the earlier TriPin screens, kept with the app and reached
// by no flow: one row reading "fuuu"; selecting it does nothing. Main thread.
class TriPinCreditViewController : public platform::UITableViewController {
public:
    static constexpr const char* kCellIdentifier = "Cell";

    long tableViewNumberOfRowsInSection(platform::UITableView&, long) override { return 1; }
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView& tableView,
                                                                              const platform::NSIndexPath& indexPath) override;
};

}  // namespace kestrin
