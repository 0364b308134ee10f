#pragma once

#include <memory>
#include <vector>

#include "platform/uikit/UITableViewController.h"

namespace kestrin {

class PasteBoardManagerItemIOS;

// The clipboard options: one row per clearing option of the pasteboard
// manager, the current one checked in the tint colour; choosing a row makes
// it the current option. Main thread.
class SettingPasteBoardController : public platform::UITableViewController {
public:
    static constexpr const char* kCellIdentifier = "Cell";

    SettingPasteBoardController();

    // contentData <- the manager's options, then the table reloads.
    void refreshData();
    const std::vector<std::shared_ptr<PasteBoardManagerItemIOS>>& contentData() const { return contentData_; }

    void viewDidLoad() override;
    long tableViewNumberOfRowsInSection(platform::UITableView& tableView, long section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(
        platform::UITableView& tableView, const platform::NSIndexPath& indexPath) override;
    // The question above the options, wrapped over several lines.
    std::shared_ptr<platform::UIView> tableViewViewForHeaderInSection(platform::UITableView& tableView,
                                                                      long section) override;
    double tableViewHeightForHeaderInSection(platform::UITableView& tableView, long section) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                          const platform::NSIndexPath& indexPath) override;

private:
    std::vector<std::shared_ptr<PasteBoardManagerItemIOS>> contentData_;
};

}  // namespace kestrin
