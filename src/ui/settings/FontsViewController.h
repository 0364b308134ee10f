/*
 * Declares a table screen for picking the notes font, in which one list of names feeds the row
 * count, the cells and the tap handler, with the row number as the shared index.
 */
#pragma once

#include <string>
#include <vector>

#include "platform/uikit/UITableViewController.h"

namespace kestrin {

// The choice of the notes font among six: the stored one checked; tapping
// another stores its name. Main thread.
class FontsViewController : public platform::UITableViewController {
public:
    static constexpr const char* kCellIdentifier = "Cell";

    explicit FontsViewController(platform::UITableViewStyle style = platform::UITableViewStyle::Grouped);

    // Filled by viewDidLoad; row n shows entry n. Code that replaces the list while the table is
    // on screen must also reload it, or the rows shown no longer match the names a tap stores.
    std::vector<std::string> availableFonts;

    void viewDidLoad() override;
    long tableViewNumberOfRowsInSection(platform::UITableView& tableView, long section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(
        platform::UITableView& tableView, const platform::NSIndexPath& indexPath) override;
    std::shared_ptr<platform::UIView> tableViewViewForHeaderInSection(platform::UITableView& tableView,
                                                                      long section) override;
    double tableViewHeightForHeaderInSection(platform::UITableView& tableView, long section) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                          const platform::NSIndexPath& indexPath) override;
};

}  // namespace kestrin
