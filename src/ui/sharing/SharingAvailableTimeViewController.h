#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/UITableViewController.h"
#include "sharing/SharingAvailableTimeManager.h"

namespace kestrin {

// "Data availability": the chooser of a share's availability period. Section
// 0 has no rows and carries the question as its footer, above the list;
// section 1 has one row per period, the current one checked in the selection
// colour. A tap makes the row's period current at once; the screen stays
// until the user goes back. Main thread.
class SharingAvailableTimeViewController : public platform::UITableViewController {
public:
    static constexpr const char* kCellIdentifier = "Cell";
    static constexpr const char* kTitle = "Data availability";
    static constexpr const char* kQuestion =
        "For how long would you like to have your shared items available to the recipients?";

    explicit SharingAvailableTimeViewController(std::shared_ptr<SharingAvailableTimeManager> manager);

    std::vector<SharingAvailableTimeManagerObject> contentData;

    // Reloads contentData from the manager and the table.
    void refreshData();

    void viewDidLoad() override;
    long numberOfSectionsInTableView(platform::UITableView&) override { return 2; }
    long tableViewNumberOfRowsInSection(platform::UITableView& tableView, long section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(
        platform::UITableView& tableView, const platform::NSIndexPath& indexPath) override;
    std::optional<std::string> tableViewTitleForFooterInSection(platform::UITableView& tableView,
                                                                long section) override;
    // The question wraps over several lines instead of being cut.
    std::shared_ptr<platform::UIView> tableViewViewForFooterInSection(platform::UITableView& tableView,
                                                                      long section) override;
    double tableViewHeightForFooterInSection(platform::UITableView& tableView, long section) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                          const platform::NSIndexPath& indexPath) override;

private:
    std::shared_ptr<SharingAvailableTimeManager> manager_;
};

}  // namespace kestrin
