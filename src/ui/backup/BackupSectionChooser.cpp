/*
 * Shows sections as table rows and turns a tap into the "createZip" segue, either at once or after
 * an alert. Row count, cells and taps are tied together by row number alone, so sectionAtRow
 * checks a row against the list as it is at that moment. The index path of the tapped row travels
 * through the alert's actions and ends up as the sender of the segue.
 */
#include "ui/backup/BackupSectionChooser.h"

#include "backup/ImportExportUtil.h"
#include "items/SectionCategoryDataSource.h"
#include "items/SectionCategoryInteractionController.h"
#include "items/TextFormat.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "settings/UIFont+kestrin.h"

namespace kestrin {

BackupSectionChooser::BackupSectionChooser() : AdvancedTableViewController(platform::UITableViewStyle::Grouped) {}

void BackupSectionChooser::viewDidLoad() {
    AdvancedTableViewController::viewDidLoad();
    setTitle(std::string("Export Backup"));
}

// Returns null for a row outside the current list, which may have shrunk since the table asked for
// its row count. With 3 sections, rows 0 to 2 give a section and row 3 gives null; both callers
// then stop early.
std::shared_ptr<SectionCategoryInteractionController> BackupSectionChooser::sectionAtRow(long row) {
    const auto sections = SectionCategoryDataSource::DEPRECATED_visibleSectionsWithNoSearchView();
    if (row < 0 || row >= static_cast<long>(sections.size())) return nullptr;
    return sections[static_cast<std::size_t>(row)];
}

long BackupSectionChooser::numberOfRowsOfContent(platform::UITableView&, long) {
    return static_cast<long>(SectionCategoryDataSource::DEPRECATED_visibleSectionsWithNoSearchView().size());
}

std::shared_ptr<platform::UITableViewCell> BackupSectionChooser::cellOfContent(platform::UITableView& tableView,
                                                                               const platform::NSIndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) {
        cell = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Subtitle,
                                                           std::string(kCellIdentifier));
    }
    // Set before the section is looked up, because the cell is returned even when the section is
    // gone: the table gets a cell in either case.
    cell->setAccessoryType(platform::UITableViewCellAccessoryType::DisclosureIndicator);
    const auto section = sectionAtRow(indexPath.row);
    if (!section) return cell;
    cell->textLabel()->setText(section->title());
    cell->textLabel()->setFont(customBody());
    // The detail text puts a line break between the counts and the size, so the label needs two
    // lines to show both.
    cell->detailTextLabel()->setNumberOfLines(2);
    cell->detailTextLabel()->setText(
        TextFormat::fillFormat("%@\n%@", {section->nbCategoryNbItem(), section->localizedTotalSize()}));
    cell->detailTextLabel()->setFont(customCaption1());
    return cell;
}

std::optional<std::string> BackupSectionChooser::titleForHeaderOfContent(platform::UITableView&, long section) {
    if (section != 0) return std::nullopt;
    return kHeader;
}

void BackupSectionChooser::deselect(const platform::NSIndexPath& indexPath) {
    if (auto table = tableView()) table->deselectRowAtIndexPath(indexPath, true);
}

// The handlers hold the controller weakly and the index path by value, so an alert answered after
// the screen is gone does nothing. Without canContinue the single button still has the Cancel
// style and the deselecting handler, and no action leads to the segue.
void BackupSectionChooser::ask(const char* title, const std::string& message, const platform::NSIndexPath& indexPath,
                               bool canContinue) {
    std::weak_ptr<BackupSectionChooser> weak = sharedAs<BackupSectionChooser>();
    auto alert = platform::UIAlertController::alertControllerWithTitle(platform::NSLocalizedString(title), message,
                                                                       platform::UIAlertControllerStyle::Alert);
    alert->addAction(platform::UIAlertAction::actionWithTitle(
        platform::NSLocalizedString(canContinue ? "Cancel" : "OK"), platform::UIAlertActionStyle::Cancel,
        [weak, indexPath](platform::UIAlertAction&) { if (auto me = weak.lock()) me->deselect(indexPath); }));
    if (canContinue) {
        alert->addAction(platform::UIAlertAction::actionWithTitle(
            platform::NSLocalizedString("Continue"), platform::UIAlertActionStyle::Default,
            [weak, indexPath](platform::UIAlertAction&) {
                // The row stays selected here, and the sender is the same index path as when a tap
                // goes on without an alert.
                if (auto me = weak.lock()) me->performSegueWithIdentifier(kCreateZipSegue, indexPath);
            }));
    }
    presentViewController(alert, true);
}

// The first check that matches decides, so the order matters: a section with 0 categories and 0
// items is refused, while one with 2 categories and 0 items gets the question with "Continue". The
// size is looked at only when there are items.
void BackupSectionChooser::tableViewDidSelectRowAtIndexPath(platform::UITableView&,
                                                            const platform::NSIndexPath& indexPath) {
    const auto section = sectionAtRow(indexPath.row);
    if (!section) return;
    if (section->categoryICCount() == 0) {
        ask(kNoticeTitle, platform::NSLocalizedString(kNoCategoryMessage), indexPath, false);
    } else if (section->totalNumberOfCard() == 0) {
        ask(kWarningTitle, platform::NSLocalizedString(kNoItemMessage), indexPath, true);
    } else if (!ImportExportUtil::isFileSizeForBackupOK(section->fileSize())) {
        // The message is localized first and filled afterwards, so the lookup key keeps its %@ and
        // a translation can place the size where it needs to.
        ask(kNoticeTitle,
            TextFormat::fillFormat(platform::NSLocalizedString(kLargeMessage), {section->localizedTotalSize()}),
            indexPath, true);
    } else {
        performSegueWithIdentifier(kCreateZipSegue, indexPath);
    }
}

}  // namespace kestrin
