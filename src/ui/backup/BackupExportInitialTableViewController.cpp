/*
 * Shows what a backup will contain and lets the user leave categories out before going on to the
 * key screen. Loading the view builds two fixed cells, counts the vault's items and bytes, and
 * writes the summary from those totals. The category picker reports back through its delegate
 * call, which recounts the excluded part and refreshes both labels. The summary and the checks
 * behind Next work on these two pairs of totals, so both pairs are counted from the same kind of
 * data source. Only the chosen category identifiers, not the totals, travel on to the key screen.
 */
#include "ui/backup/BackupExportInitialTableViewController.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "items/CurrentCategoryManager.h"
#include "ui/backup/BackupCreateZip.h"
#include "items/CategoryInteractionController.h"
#include "items/SectionCategoryDataSource.h"
#include "items/TextFormat.h"
#include "platform/foundation/NSBundle.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "settings/UIFont+kestrin.h"
#include "store/NSURL+file_information.h"
#include "ui/backup/BackupExportStoryboard.h"
#include "ui/backup/BackupTransferStoryboard.h"
#include "ui/common/BackupStoryboardNames.h"
#include "ui/edit/CategoryPickerTableViewController.h"
#include "ZMExtensions/UIViewController+Alerts.h"

namespace kestrin {

namespace {

// Attributed ranges count UTF-16 units.
size_t utf16Length(std::string_view text) {
    // Counts each UTF-8 character at its first byte and skips continuation bytes, which have the
    // form 10xxxxxx. A first byte of 0xF0 or more starts a four-byte character, which takes two
    // UTF-16 units. So "é" (C3 A9) adds 1 and an emoji (F0 9F 98 80) adds 2. The text must be
    // valid UTF-8.
    size_t units = 0;
    for (const unsigned char c : text) {
        if ((c & 0xC0) != 0x80) units += c >= 0xF0 ? 2 : 1;
    }
    return units;
}

// Works byte by byte. The lambda takes unsigned char because std::tolower is undefined for
// negative values, which plain char can hold for bytes above 0x7F.
std::string lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Replaces only "%i" and leaves "%@" in place, so the result can still go through fillFormat for
// the size. With a count of 9, "%i items (%@)" becomes "9 items (%@)".
std::string fillCount(const char* format, int64_t count) {
    return TextFormat::replaceAll(platform::NSLocalizedString(format), "%i", std::to_string(count));
}

}  // namespace

BackupExportInitialTableViewController::BackupExportInitialTableViewController()
    : AdvancedTableViewController(platform::UITableViewStyle::Grouped) {}

// Gives null when the storyboard is missing or its scene is of another class, so callers have to
// check the result.
std::shared_ptr<BackupExportInitialTableViewController> BackupExportInitialTableViewController::controller() {
    auto board = platform::UIStoryboard::storyboardWithName(kBackupStoryboardName);
    if (!board) return nullptr;
    return std::dynamic_pointer_cast<BackupExportInitialTableViewController>(
        board->instantiateViewControllerWithIdentifier(kBackupExportScene));
}

// Null until viewDidLoad has created the cell.
std::shared_ptr<platform::UILabel> BackupExportInitialTableViewController::excludedDataDetailLabel() const {
    return excludedDataCell_ ? excludedDataCell_->detailTextLabel() : nullptr;
}

// The order matters: the cells and their labels come first, then the totals, then the summary text
// that reads both.
void BackupExportInitialTableViewController::viewDidLoad() {
    AdvancedTableViewController::viewDidLoad();
    setTitle(std::string("Export Backup"));
    excludedDataCell_ =
        std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Value1, std::string());
    excludedDataCell_->textLabel()->setText(platform::NSLocalizedString(kExcludeTitle));
    excludedDataCell_->textLabel()->setFont(customBody());
    excludedDataCell_->setAccessoryType(platform::UITableViewCellAccessoryType::DisclosureIndicator);
    summaryCell_ = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Default, std::string());
    summaryCell_->setSelectionStyle(platform::UITableViewCellSelectionStyle::None);
    summaryLabel_ = summaryCell_->textLabel();
    // Zero lines means no limit, which the summary needs because its text contains a line break.
    summaryLabel_->setNumberOfLines(0);
    summaryLabel_->setFont(customBody());

    // Both bar buttons belong to this screen's navigation item, so their handlers hold the screen
    // weakly to avoid an ownership cycle.
    std::weak_ptr<BackupExportInitialTableViewController> weak = sharedAs<BackupExportInitialTableViewController>();
    auto next = std::make_shared<platform::UIBarButtonItem>(platform::NSLocalizedString("Next"),
                                                            platform::UIBarButtonItemStyle::Done);
    next->setTargetAction(weak, "nextButtonPressed:", [weak](platform::UIBarButtonItem&) {
        if (auto me = weak.lock()) me->nextButtonPressed();
    });
    navigationItem()->setRightBarButtonItem(next);
    auto cancel = std::make_shared<platform::UIBarButtonItem>(platform::UIBarButtonSystemItem::Cancel);
    cancel->setTargetAction(weak, "cancelButtonPressed:", [weak](platform::UIBarButtonItem&) {
        if (auto me = weak.lock()) me->cancelButtonPressed();
    });
    navigationItem()->setLeftBarButtonItem(cancel);

    excludedDataDetailLabel()->setText(platform::NSLocalizedString(kNone));
    initItemsInfo();
    updateSummaryMessage();
}

// Starts from zero each time, so calling it again does not add the vault twice. Without a data
// source the totals stay at 0, and Next then reports that there is nothing to back up.
void BackupExportInitialTableViewController::initItemsInfo() {
    initialItemsCount = 0;
    initialItemsSize = 0;
    const auto source = SectionCategoryDataSource::SectionCategoryDataSourceWithNoSmartViews(
        CurrentCategoryManager::sharedInstance());
    if (!source) return;
    for (const auto& category : source->categoryICsForSectionIndex(0)) {
        if (!category) continue;
        initialItemsSize += category->fileSize();
        initialItemsCount += category->itemCount();
    }
}

// Shows what remains after the exclusions. With 12 items of which 3 are excluded, the text begins
// "9 items (", and the part before " (" is set in bold.
platform::NSAttributedString BackupExportInitialTableViewController::exportedDataExplanationMessage() const {
    const std::string text =
        TextFormat::fillFormat(fillCount(kSummaryFormat, initialItemsCount - excludedItemsCount),
                               {file_information::formatSize(initialItemsSize - excludedItemsSize)});
    // The bold part is found by searching the finished text, so a translation needs " (" straight
    // after the count phrase. If it is absent, the whole text becomes bold.
    const auto separator = text.find(" (");
    const std::string phrase = separator == std::string::npos ? text : text.substr(0, separator);
    platform::NSAttributedString attributed(text);
    const auto at = text.find(phrase);
    if (!phrase.empty() && at != std::string::npos) {
        // The positions found above are byte offsets in UTF-8, while the range is in UTF-16 units.
        // For "9 items" both lengths are 7, but a translation with accented letters would get a
        // range that is too long without the conversion.
        attributed.addAttribute(platform::NSFontAttributeName,
                                platform::UIFont::boldSystemFontOfSize(kCountPhraseFontSize),
                                platform::NSMakeRange(utf16Length(std::string_view(text).substr(0, at)),
                                                      utf16Length(phrase)));
    }
    return attributed;
}

// Can be called before the view has loaded, when the label does not exist yet. The reload lets the
// table lay out the summary row again for its new text.
void BackupExportInitialTableViewController::updateSummaryMessage() {
    if (summaryLabel_) summaryLabel_->setAttributedText(exportedDataExplanationMessage());
    if (auto table = tableView()) table->reloadData();
}

// Goes by the item count and not by the number of chosen categories, so choosing only empty
// categories still reads "None".
void BackupExportInitialTableViewController::updateExcludedItemsDetailMessage() {
    auto label = excludedDataDetailLabel();
    if (!label) return;
    if (excludedItemsCount < 1) {
        label->setText(platform::NSLocalizedString(kNone));
        return;
    }
    label->setText(fillCount(kExcludedFormat, excludedItemsCount) + " (" +
                   file_information::formatSize(excludedItemsSize) + ")");
}

// Each section has a single row, so the section alone decides the cell. Both cells are null before
// viewDidLoad.
std::shared_ptr<platform::UITableViewCell> BackupExportInitialTableViewController::cellOfContent(
    platform::UITableView&, const platform::NSIndexPath& indexPath) {
    return indexPath.section == 0 ? excludedDataCell_ : summaryCell_;
}

std::optional<std::string> BackupExportInitialTableViewController::titleForHeaderOfContent(platform::UITableView&,
                                                                                         long section) {
    if (section != 0) return std::nullopt;
    return kOptionsHeader;
}

void BackupExportInitialTableViewController::tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                                                              const platform::NSIndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    // Only the exclusion cell leads anywhere; a tap on the summary ends with the deselection
    // above.
    if (cellOfContent(tableView, indexPath) == excludedDataCell_) showCategoriesSelector();
}

void BackupExportInitialTableViewController::showCategoriesSelector() {
    auto picker = CategoryPickerTableViewController::pickerController();
    if (!picker) return;
    picker->setDelegate(sharedAs<CategoryPickerTableViewControllerDelegate>());
    picker->setCategoryPickerTitle(platform::NSLocalizedString(kExcludeTitle));
    picker->setIsMultipleSelectionAllowed(true);
    picker->setShowCategoriesSize(true);
    // Hands over the earlier choice together with its totals, so reopening the picker continues
    // from it instead of starting empty.
    picker->setSelectedCatICsIDs(selectedCatICsIDs);
    picker->setSelectedItemsCount(excludedItemsCount);
    picker->setSelectedItemsTotalSize(excludedItemsSize);
    showViewController(picker, {});
}

// Takes the picker's list as the complete new choice, replacing the earlier one. An empty list
// therefore removes all exclusions.
void BackupExportInitialTableViewController::categoryPickerControllerDidSelectCategories(
    CategoryPickerTableViewController& picker, const std::vector<std::string>& categoryIDs) {
    selectedCatICsIDs = categoryIDs;
    // The picker's own totals are a fallback, kept only when no data source can be obtained for
    // the recount below.
    excludedItemsCount = picker.selectedItemsCount();
    excludedItemsSize = picker.selectedItemsTotalSize();
    // The writer leaves out categories whose identifier matches without case:
    // the totals shown and checked are counted the same way.
    std::set<std::string> excluded;
    // Both sides are lowercased before comparing, so a chosen "AB1" matches a category "ab1". The
    // set also drops duplicates, and as the loop runs over categories, an identifier listed twice
    // is still counted once.
    for (const auto& identifier : categoryIDs) excluded.insert(lowercase(identifier));
    if (const auto source = SectionCategoryDataSource::SectionCategoryDataSourceWithNoSmartViews(
            CurrentCategoryManager::sharedInstance())) {
        excludedItemsCount = 0;
        excludedItemsSize = 0;
        for (const auto& category : source->categoryICsForSectionIndex(0)) {
            const auto identifier = category ? category->catID() : std::nullopt;
            // A category without an identifier cannot be matched, so it counts as included.
            if (!identifier || !excluded.contains(lowercase(*identifier))) continue;
            excludedItemsCount += category->itemCount();
            excludedItemsSize += category->fileSize();
        }
    }
    updateSummaryMessage();
    updateExcludedItemsDetailMessage();
    if (auto navigation = navigationController()) {
        // Pops only while the picker is still on top; otherwise the pop would take away a
        // different screen.
        if (navigation->topViewController().get() == &picker) navigation->popViewControllerAnimated(true);
    }
}

void BackupExportInitialTableViewController::nextButtonPressed() {
    // This comes before the comparison below, because an empty vault has 0 items and 0 exclusions.
    // The two would be equal and the user would read that everything had been excluded.
    if (initialItemsCount == 0) {
        zm::showAlert(*this, std::nullopt, platform::NSLocalizedString(kNoDataMessage));
        return;
    }
    if (excludedItemsCount == initialItemsCount) {
        zm::showAlert(*this, std::nullopt, platform::NSLocalizedString(kAllExcludedMessage));
        return;
    }
    // Ends without leaving this screen when the storyboard or the key scene cannot be loaded.
    auto board = platform::UIStoryboard::storyboardWithName(kBackupStoryboardName);
    auto keyScreen = board ? std::dynamic_pointer_cast<BackupCreateZip>(
                                 board->instantiateViewControllerWithIdentifier(BackupExportStoryboard::kKeyScene))
                           : nullptr;
    if (!keyScreen) return;
    // Set before the screen is shown, so the exclusions are in place by the time it appears.
    keyScreen->setSelectedCatICsIDs(selectedCatICsIDs);
    showViewController(keyScreen, {});
}

void BackupExportInitialTableViewController::cancelButtonPressed() { zm::dismissController(*this); }

}  // namespace kestrin
