#pragma once

#include <memory>
#include <vector>

#include "platform/uikit/UITableViewController.h"
#include "shell/KestrinAppDeviceFamilyModel.h"

namespace kestrin {

// The maker's editions of the product for other platforms: one section per
// device family, headed by its title, one 135-point row per edition whose
// button opens the edition's page. The screen view is recorded with the
// analytics service. The families are made once per load. Main thread.
class OtherKestrinAppsViewController : public platform::UITableViewController {
public:
    static constexpr const char* kScreenName = "OtherKestrinAppsViewController";
    static constexpr const char* kTitle = "Other Kestrin Apps";
    static constexpr const char* kCellIdentifier = "OtherKestrinAppsCell";
    static constexpr double kRowHeight = 135;

    void viewDidLoad() override;

    const std::vector<std::shared_ptr<KestrinAppDeviceFamilyModel>>& availableAppsFamilies() const {
        return availableAppsFamilies_;
    }

    long numberOfSectionsInTableView(platform::UITableView&) override;
    long tableViewNumberOfRowsInSection(platform::UITableView&, long section) override;
    std::optional<std::string> tableViewTitleForHeaderInSection(platform::UITableView&, long section) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override {
        return kRowHeight;
    }
    // A reused cell, else the cell of the nib "KestrinAppCell", filled from
    // the edition's record; the address is logged.
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(
        platform::UITableView& tableView, const platform::NSIndexPath& indexPath) override;

private:
    std::shared_ptr<KestrinAppModel> appAt(const platform::NSIndexPath& indexPath) const;

    std::vector<std::shared_ptr<KestrinAppDeviceFamilyModel>> availableAppsFamilies_;
};

}  // namespace kestrin
