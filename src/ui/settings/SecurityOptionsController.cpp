/*
 * Supplies the factory's sections to the base list screen and refreshes them after certain taps.
 */
#include "ui/settings/SecurityOptionsController.h"

#include "ui/settings/SecurityOptionSettingObjectFactory.h"

namespace kestrin {

std::vector<SettingObjectSection> SecurityOptionsController::sectionContent() {
    return SecurityOptionSettingObjectFactory::availableSecurityOption();
}

void SecurityOptionsController::tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                                                 const platform::NSIndexPath& indexPath) {
    // The base class acts first, while the index path still matches the rows that were tapped; the
    // rebuild then rereads the stored values.
    SettingObjectViewController::tableViewDidSelectRowAtIndexPath(tableView, indexPath);
    if (indexPath.section == 0) refreshData();
}

}  // namespace kestrin
