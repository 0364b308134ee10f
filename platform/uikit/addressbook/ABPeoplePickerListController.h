#pragma once

#include <cstddef>
#include <vector>

#include "platform/addressbook/ABRecord.h"
#include "platform/uikit/UITableViewController.h"

namespace platform {

class ABPeoplePickerNavigationController;

// The people picker's list: "Contacts", one row per e-mail address (the
// person's name, the address below it), in address-book order. Main thread only.
class ABPeoplePickerListController : public UITableViewController {
public:
    struct Row {
        std::size_t person = 0;
        long identifier = 0;
    };

    ABPeoplePickerListController();

    // The people listed (read when the view loads).
    const std::vector<ABRecord>& people() const { return people_; }
    const std::vector<Row>& rows() const { return rows_; }
    void cancel();

    void viewDidLoad() override;
    long tableViewNumberOfRowsInSection(UITableView&, long) override { return static_cast<long>(rows_.size()); }
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                    const NSIndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

private:
    std::shared_ptr<ABPeoplePickerNavigationController> picker() const;

    std::vector<ABRecord> people_;
    std::vector<Row> rows_;
};

}  // namespace platform
