/*
 * Lists the notes fonts in a table, ticks the row whose name equals the user's selected font, and
 * stores a new choice on tap. viewDidLoad fills availableFonts, and the row count, the cells and
 * the tap handler all index that one vector by row number. The choice itself is not held in the
 * screen: it is asked of Utils whenever a cell is made, so a tap only has to write the defaults
 * key and reload the table.
 */
#include "ui/settings/FontsViewController.h"

#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "settings/SettingsKeys.h"
#include "settings/UIFont+Utils.h"
#include "ui/settings/SettingsSectionHeader.h"

namespace kestrin {

namespace {
constexpr const char* kHeader = "Choose the font for the notes that accompany each item";
}

FontsViewController::FontsViewController(platform::UITableViewStyle style) : platform::UITableViewController(style) {}

void FontsViewController::viewDidLoad() {
    platform::UITableViewController::viewDidLoad();
    // Until this has run the vector is empty, so the table reports zero rows.
    availableFonts = Utils::availableNotesFonts();
}

long FontsViewController::tableViewNumberOfRowsInSection(platform::UITableView&, long) {
    return static_cast<long>(availableFonts.size());
}

std::shared_ptr<platform::UITableViewCell> FontsViewController::tableViewCellForRowAtIndexPath(
    platform::UITableView& tableView, const platform::NSIndexPath& indexPath) {
    platform::assertMainQueue();
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) {
        cell = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Subtitle,
                                                           std::string(kCellIdentifier));
    }
    // A negative row must be ruled out before the cast to size_t below, which would turn -1 into a
    // huge index. A row outside the list gets its cell back without being filled in.
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(availableFonts.size())) return cell;
    const std::string& name = availableFonts[static_cast<size_t>(indexPath.row)];
    cell->textLabel()->setText(name);
    // Both outcomes are set, since a reused cell may still carry the tick of the row it showed
    // before.
    cell->setAccessoryType(name == Utils::usersSelectedNotesFontName() ? platform::UITableViewCellAccessoryType::Checkmark
                                                                       : platform::UITableViewCellAccessoryType::None);
    return cell;
}

std::shared_ptr<platform::UIView> FontsViewController::tableViewViewForHeaderInSection(platform::UITableView& tableView,
                                                                                     long) {
    return SettingsSectionHeader::viewWithText(tableView, platform::NSLocalizedString(kHeader));
}

double FontsViewController::tableViewHeightForHeaderInSection(platform::UITableView&, long) {
    return SettingsSectionHeader::kHeight;
}

void FontsViewController::tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                                           const platform::NSIndexPath& indexPath) {
    platform::assertMainQueue();
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(availableFonts.size())) return;
    const std::string& name = availableFonts[static_cast<size_t>(indexPath.row)];
    // Tapping the font already in use ends here, with no write and no reload.
    if (name == Utils::usersSelectedNotesFontName()) return;
    platform::NSUserDefaults::standardUserDefaults()->setObject(platform::Value(name), kUserSelectedFontKey);
    // Two rows change, the one that loses the tick and the one that gains it, so the whole table
    // is drawn again.
    tableView.reloadData();
}

}  // namespace kestrin
