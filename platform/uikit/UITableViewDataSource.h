#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSIndexPath.h"
#include "platform/uikit/UITableViewCell.h"

namespace platform {

class UITableView;

// Where a table gets its sections, rows and cells. The number of rows and the
// cells are required; the rest have the platform's defaults.
class UITableViewDataSource {
public:
    virtual ~UITableViewDataSource() = default;
    virtual long tableViewNumberOfRowsInSection(UITableView& tableView, long section) = 0;
    virtual std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                            const NSIndexPath& indexPath) = 0;
    virtual long numberOfSectionsInTableView(UITableView&) { return 1; }
    virtual std::optional<std::string> tableViewTitleForHeaderInSection(UITableView&, long) { return std::nullopt; }
    virtual std::optional<std::string> tableViewTitleForFooterInSection(UITableView&, long) { return std::nullopt; }
    virtual bool tableViewCanEditRowAtIndexPath(UITableView&, const NSIndexPath&) { return true; }
    // Rows show a reorder control in editing mode only when this answers true.
    virtual bool tableViewCanMoveRowAtIndexPath(UITableView&, const NSIndexPath&) { return false; }
    // The user deleted or inserted a row; the data source updates its model and the table.
    virtual void tableViewCommitEditingStyleForRowAtIndexPath(UITableView&, UITableViewCellEditingStyle,
                                                              const NSIndexPath&) {}
    // The user moved a row; the table has already moved it on screen.
    virtual void tableViewMoveRowAtIndexPathToIndexPath(UITableView&, const NSIndexPath&, const NSIndexPath&) {}
    virtual std::vector<std::string> sectionIndexTitlesForTableView(UITableView&) { return {}; }
};

}  // namespace platform
