/*
 * Supplies the settings list with the security option sections of a factory and refreshes it after
 * a tap in the first section.
 */
#include "settings/screens/SecurityOptionsController.h"

#include "settings/screens/SecurityOptionSettingObjectFactory.h"

namespace kestrin {

std::vector<SettingObjectSection> SecurityOptionsController::sectionContent() {
    return SecurityOptionSettingObjectFactory::availableSecurityOption();
}

void SecurityOptionsController::tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                                                 const platform::NSIndexPath& indexPath) {
    SettingObjectViewController::tableViewDidSelectRowAtIndexPath(tableView, indexPath);
    // The base class handles the tap before the refresh.
    if (indexPath.section == 0) refreshData();
}

}  // namespace kestrin
