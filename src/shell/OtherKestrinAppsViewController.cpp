/*
 * Fills a grouped table with one section per device family and one row per app of that family.
 * viewDidLoad swaps the table, then stores the families in availableAppsFamilies_, from which the
 * section, row, title and cell callbacks answer. Until that load the vector is empty and the table
 * reports no sections. A cell takes its texts, images and address from the record that appAt
 * finds.
 */
#include "shell/OtherKestrinAppsViewController.h"

#include "platform/foundation/NSBundle.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINib.h"
#include "platform/uikit/UITableView.h"
#include "shell/KestrinAppCell.h"
#include "shell/KestrinAppDeviceFamilyFactory.h"
#include "shell/RecordingServiceClient.h"

namespace kestrin {

void OtherKestrinAppsViewController::viewDidLoad() {
    platform::UITableViewController::viewDidLoad();
    auto analytics = RecordingServiceClient::analytics();
    analytics->record(std::string("screen:") + kScreenName);
    analytics->record("appview");
    setTitle(platform::NSLocalizedString(kTitle));
    // A grouped table in place of the plain one, on the same frame.
    auto old = tableView();
    auto table = std::make_shared<platform::UITableView>(old->frame(), platform::UITableViewStyle::Grouped);
    table->setAutoresizingMask(old->autoresizingMask());
    setTableView(table);
    table->setDelegate(sharedAs<OtherKestrinAppsViewController>());
    table->setDataSource(sharedAs<OtherKestrinAppsViewController>());
    KestrinAppCell::registerNib();
    // Nothing here reloads the table, so code that changes this vector later must ask for a reload
    // itself.
    availableAppsFamilies_ = KestrinAppDeviceFamilyFactory::availableAppsFamilies();
}

long OtherKestrinAppsViewController::numberOfSectionsInTableView(platform::UITableView&) {
    return static_cast<long>(availableAppsFamilies_.size());
}

long OtherKestrinAppsViewController::tableViewNumberOfRowsInSection(platform::UITableView&, long section) {
    // The size is cast to the signed type so that a negative section is not turned into a huge
    // unsigned number. With 3 families, sections 0 to 2 pass, while -1 and 3 answer 0 rows.
    if (section < 0 || section >= static_cast<long>(availableAppsFamilies_.size())) return 0;
    return static_cast<long>(availableAppsFamilies_[section]->familyApplications.size());
}

std::optional<std::string> OtherKestrinAppsViewController::tableViewTitleForHeaderInSection(platform::UITableView&,
                                                                                          long section) {
    if (section < 0 || section >= static_cast<long>(availableAppsFamilies_.size())) return std::nullopt;
    return availableAppsFamilies_[section]->familyTitle;
}

// Answers null when either index is out of range, so callers must test the result before using it.
std::shared_ptr<KestrinAppModel> OtherKestrinAppsViewController::appAt(const platform::NSIndexPath& indexPath) const {
    if (indexPath.section < 0 || indexPath.section >= static_cast<long>(availableAppsFamilies_.size())) return nullptr;
    const auto& apps = availableAppsFamilies_[indexPath.section]->familyApplications;
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(apps.size())) return nullptr;
    return apps[indexPath.row];
}

std::shared_ptr<platform::UITableViewCell> OtherKestrinAppsViewController::tableViewCellForRowAtIndexPath(
    platform::UITableView& tableView, const platform::NSIndexPath& indexPath) {
    // The cast gives null for an empty reuse queue and also for the plain fallback cell below,
    // which carries the same identifier; either way the nib is tried again.
    auto cell = std::dynamic_pointer_cast<KestrinAppCell>(tableView.dequeueReusableCellWithIdentifier(kCellIdentifier));
    if (!cell) {
        if (auto nib = platform::UINib::nibWithNibName(KestrinAppCell::kNibName)) {
            for (const auto& object : nib->instantiateWithOwner(nullptr)) {
                // A failed cast sets cell back to null, so after the loop it is either the first
                // match or null.
                if ((cell = std::dynamic_pointer_cast<KestrinAppCell>(object))) break;
            }
        }
        if (!cell) {
            DDLogError("OtherKestrinAppsViewController: the nib {} holds no cell", KestrinAppCell::kNibName);
            return std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Default,
                                                               std::string(kCellIdentifier));
        }
        // The table finds cells for reuse by this identifier, so it must equal the one dequeued
        // above.
        cell->setReuseIdentifier(std::string(kCellIdentifier));
    }
    cell->setSelectionStyle(platform::UITableViewCellSelectionStyle::None);
    if (auto app = appAt(indexPath)) {
        // A dequeued cell still holds the values of its former row, so all five are overwritten.
        cell->appTitle()->setText(app->appTitle);
        cell->appDescription()->setText(app->appDescription);
        cell->appIcon()->setImage(app->appIcon);
        cell->appDescriptionImage()->setImage(app->appDescriptionImage);
        cell->actionURL = app->urlToOpen;
        DDLogInfo("URL for {} : {} ", app->appTitle, app->urlToOpen);
    }
    return cell;
}

}  // namespace kestrin
