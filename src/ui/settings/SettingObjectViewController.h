#pragma once

#include <memory>
#include <vector>

#include "platform/foundation/NSIndexPath.h"
#include "platform/uikit/UITableViewController.h"
#include "ui/settings/SettingObjectSection.h"

namespace platform {
class UISwitch;
}

namespace kestrin {

class SettingObject;

// The one table screen (grouped) that shows any settings list. A screen
// subclass says where its sections come from (sectionContent); the rows are
// rebuilt each time the screen is shown, so their secondary texts show the
// current state. Main thread.
class SettingObjectViewController : public platform::UITableViewController {
public:
    static constexpr const char* kCellIdentifier = "Cell";

    SettingObjectViewController();

    // The sections to show; none here, each screen overrides it.
    virtual std::vector<SettingObjectSection> sectionContent();
    // contentSection <- sectionContent, then the table reloads.
    void refreshData();
    // The row at that section and row; null outside the list.
    std::shared_ptr<SettingObject> settingObject(const platform::NSIndexPath& indexPath) const;
    // A switch in the app's tint, set to the value, that calls the action on
    // each value change.
    static std::shared_ptr<platform::UISwitch> switchWithValue(bool value,
                                                               std::function<void(platform::UISwitch&)> action);
    const std::vector<SettingObjectSection>& contentSection() const { return contentSection_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    long numberOfSectionsInTableView(platform::UITableView& tableView) override;
    long tableViewNumberOfRowsInSection(platform::UITableView& tableView, long section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(
        platform::UITableView& tableView, const platform::NSIndexPath& indexPath) override;
    std::optional<std::string> tableViewTitleForHeaderInSection(platform::UITableView& tableView,
                                                                long section) override;
    std::optional<std::string> tableViewTitleForFooterInSection(platform::UITableView& tableView,
                                                                long section) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                          const platform::NSIndexPath& indexPath) override;
    // A footer's text wraps over several lines instead of being cut.
    std::shared_ptr<platform::UIView> tableViewViewForFooterInSection(platform::UITableView& tableView,
                                                                      long section) override;
    double tableViewHeightForFooterInSection(platform::UITableView& tableView, long section) override;

private:
    std::vector<SettingObjectSection> contentSection_;
};

}  // namespace kestrin
