#pragma once

#include "ui/settings/SettingObjectViewController.h"

namespace kestrin {

// The security options list (grouped), built from
// SecurityOptionSettingObjectFactory each time it is shown. Choosing a row of
// the first section rebuilds the list afterwards. Main thread.
class SecurityOptionsController : public SettingObjectViewController {
public:
    std::vector<SettingObjectSection> sectionContent() override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                          const platform::NSIndexPath& indexPath) override;
};

}  // namespace kestrin
