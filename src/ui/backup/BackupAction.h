#pragma once

#include <memory>
#include <string>

#include "platform/uikit/UITableViewController.h"

namespace kestrin {

// The two backup actions as a list: making a backup and restoring one, each
// opening its screen of the backup storyboard. Separators are single grey
// lines. Main thread.
class BackupAction : public platform::UITableViewController {
public:
    static constexpr const char* kStoryboardIdentifier = "BackupAction";
    static constexpr long kActionCount = 2;
    // The grey of the separators, 190 of 255 in each channel.
    static constexpr double kSeparatorGrey = 190.0 / 255.0;

    BackupAction();

    // The outlet of the storyboard scene: the table of the actions.
    std::shared_ptr<platform::UITableView> actionTableView() { return tableView(); }

    void viewDidLoad() override;
    long numberOfSectionsInTableView(platform::UITableView&) override { return 1; }
    long tableViewNumberOfRowsInSection(platform::UITableView&, long section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView& tableView,
                                                                              const platform::NSIndexPath& path) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView, const platform::NSIndexPath& path) override;
};

}  // namespace kestrin
