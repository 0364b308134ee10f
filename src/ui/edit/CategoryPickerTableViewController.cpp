/*
 * Fills a table with the data source's first section and turns taps into either one reported
 * category or a list of ticked identifiers with running totals. viewDidLoad builds the data
 * source, the Cancel button and the link to the totals cache, so the caller's settings have to be
 * in place before the view loads. Counts and sizes come in later on the main queue: totalsArrived
 * settles ticks that were waiting for them and redraws the row that shows the size. A tap
 * therefore changes the ticked list at once, but the count and byte totals only when that
 * category's figures are known.
 */
#include "ui/edit/CategoryPickerTableViewController.h"

#include <algorithm>

#include "items/CategoryInteractionController.h"
#include "items/CurrentCategoryManager.h"
#include "items/SectionCategoryDataSource.h"
#include "items/TextFormat.h"
#include "platform/foundation/NSBundle.h"
#include "platform/graphics/NSAttributedString.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UIToolbar.h"
#include "store/ContextObject.h"
#include "store/NSURL+file_information.h"
#include "ui/common/AppearanceManager.h"
#include "ui/common/NSAttributedString+util.h"
#include "ui/common/UIViewController+util.h"
#include "ui/edit/CategoryPickerTableViewControllerDelegate.h"
#include "ui/edit/CategoryTotalsCache.h"

namespace kestrin {

namespace {

// Rows without checkmark get an empty accessory of this size, so that every
// title ends at the same place.
constexpr double kAccessoryWidth = 24;
constexpr double kAccessoryHeight = 20;
constexpr double kRowHeight = 52;
// Taller, because the title then has a second line with the size.
constexpr double kRowHeightWithSize = 72;
constexpr double kSizeFontSize = 10;
// Shown as the size until the category's totals are in the cache.
constexpr const char* kUnknownSize = "...";

// Fills the format in two passes: the count replaces the first "%i" here, and fillFormat puts the
// formatted size in place of "%@". With the untranslated format, a count of 3 gives "3 excluded
// items (%@)" after the first pass. A translation without "%i" goes on unchanged.
std::string excludedItemsText(int64_t count, int64_t bytes) {
    std::string format = platform::NSLocalizedString(CategoryPickerTableViewController::kExcludedItemsFormat);
    if (const auto at = format.find("%i"); at != std::string::npos) format.replace(at, 2, std::to_string(count));
    return TextFormat::fillFormat(format, {file_information::formatSize(bytes)});
}

}  // namespace

void CategoryPickerTableViewController::registerStoryboard() {
    platform::UIStoryboard::registerScene(
        kStoryboardName, kStoryboardIdentifier,
        [](platform::UIStoryboard&) { return std::make_shared<CategoryPickerTableViewController>(); }, true);
}

std::shared_ptr<CategoryPickerTableViewController> CategoryPickerTableViewController::pickerController() {
    // Registering again replaces the scene with the same one: callers need
    // not have registered the storyboard at start-up.
    registerStoryboard();
    auto storyboard = platform::UIStoryboard::storyboardWithName(kStoryboardName);
    // If the storyboard is missing or its scene gives no picker, one is made directly, so callers
    // need no null check.
    auto picker = storyboard ? std::dynamic_pointer_cast<CategoryPickerTableViewController>(
                                   storyboard->instantiateViewControllerWithIdentifier(kStoryboardIdentifier))
                             : nullptr;
    return picker ? picker : std::make_shared<CategoryPickerTableViewController>();
}

std::shared_ptr<platform::UINavigationController> CategoryPickerTableViewController::navController() {
    return std::make_shared<platform::UINavigationController>(pickerController());
}

void CategoryPickerTableViewController::viewDidLoad() {
    platform::UITableViewController::viewDidLoad();
    if (categoryPickerTitle_) setTitle(categoryPickerTitle_);
    tableView()->registerClass(
        [](const std::string& id) {
            // The Subtitle style gives the cell the detailTextLabel that the item count is written
            // to.
            return std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Subtitle, id);
        },
        kCellIdentifier);
    dataSource_ = SectionCategoryDataSource::SectionCategoryDataSourceWithNoSmartViews(
        CurrentCategoryManager::sharedInstance());

    // Weak, because the button and the cache are held by the picker and keep these handlers; a
    // strong pointer would make a cycle and the picker would never be freed.
    std::weak_ptr<CategoryPickerTableViewController> weak =
        std::static_pointer_cast<CategoryPickerTableViewController>(shared_from_this());
    auto cancel = std::make_shared<platform::UIBarButtonItem>(platform::UIBarButtonSystemItem::Cancel);
    cancel->setTargetAction(weak, "cancelButtonPressed:", [weak](platform::UIBarButtonItem&) {
        if (auto me = weak.lock()) me->cancelButtonPressed();
    });
    navigationItem()->setLeftBarButtonItem(cancel);

    if (!totals_) totals_ = std::make_shared<CategoryTotalsCache>();
    totals_->setReadyHandler([weak](const std::string& catID, const CategoryTotalsCache::Totals&) {
        if (auto me = weak.lock()) me->totalsArrived(catID);
    });
    // Needed for the toolbar's sums and for the sizes in the rows; a plain single-selection picker
    // skips the file work.
    if (isMultipleSelectionAllowed_ || showCategoriesSize_) totals_->request(allCatICs());

    if (isMultipleSelectionAllowed_) {
        toolbarLabel_ = std::make_shared<platform::UIBarButtonItem>(std::string(), platform::UIBarButtonItemStyle::Plain);
        // Disabled, so that the item takes no taps and serves as a text label.
        toolbarLabel_->setEnabled(false);
        toolbarLabel_->tintColor = platform::UIColor::blackColor();
        if (!selectedCatICsIDs_) selectedCatICsIDs_.emplace();
        updateToolbarInfo();
    }
}

void CategoryPickerTableViewController::viewWillAppear(bool animated) {
    platform::UITableViewController::viewWillAppear(animated);
    auto navigation = navigationController();
    if (!navigation) return;
    // Pushed on another screen's stack: the back button stands in for Cancel.
    const auto stack = navigation->viewControllers();
    if (!stack.empty() && stack.front().get() != this) navigationItem()->setLeftBarButtonItem(nullptr);
    if (toolbarLabel_) {
        // The toolbar belongs to the navigation controller, so its items are set each time the
        // picker appears in a stack. The flexible space on both sides centres the label.
        navigation->toolbar()->setItems(
            {std::make_shared<platform::UIBarButtonItem>(platform::UIBarButtonSystemItem::FlexibleSpace),
             toolbarLabel_,
             std::make_shared<platform::UIBarButtonItem>(platform::UIBarButtonSystemItem::FlexibleSpace)});
        // viewWillDisappear hid the toolbar; this brings it back when the count is still 1 or
        // more.
        updateToolbarInfo();
    }
}

void CategoryPickerTableViewController::viewWillDisappear(bool animated) {
    platform::UITableViewController::viewWillDisappear(animated);
    if (auto navigation = navigationController()) navigation->setToolbarHidden(true, true);
    // How the view goes away makes no difference here: in multiple selection the delegate gets the
    // current ticks after Cancel too, and an empty list if none was ever set.
    if (!isMultipleSelectionAllowed_) return;
    if (auto delegate = delegate_.lock())
        delegate->categoryPickerControllerDidSelectCategories(*this, selectedCatICsIDs_.value_or(std::vector<std::string>{}));
}

// Empty until viewDidLoad has made the data source. The list is asked for afresh on each call, so
// a row number has to be checked against the list fetched with it.
std::vector<CategoryPickerTableViewController::CategoryIC> CategoryPickerTableViewController::allCatICs() const {
    if (!dataSource_) return {};
    return dataSource_->categoryICsForSectionIndex(0);
}

void CategoryPickerTableViewController::cancelButtonPressed() {
    if (cancelBlock_) {
        cancelBlock_(*this);
        return;
    }
    dismissViewControllerAnimated(true);
}

void CategoryPickerTableViewController::updateToolbarInfo() {
    auto navigation = navigationController();
    if (navigation) {
        // The item count decides, not the number of ticks: ticking only a category with 0 items
        // leaves the toolbar hidden. The hidden check keeps further ticks from starting the
        // animation again.
        if (selectedItemsCount_ >= 1 && navigation->isToolbarHidden()) navigation->setToolbarHidden(false, true);
        // A negative count (starting values that do not match the ticks) leaves the toolbar as it is.
        if (selectedItemsCount_ == 0) navigation->setToolbarHidden(true, true);
    }
    // The text is emptied below 1, so a toolbar left visible by a negative count shows no old
    // figures.
    if (toolbarLabel_)
        toolbarLabel_->setTitle(selectedItemsCount_ >= 1 ? excludedItemsText(selectedItemsCount_, selectedItemsTotalSize_)
                                                         : std::string());
}

long CategoryPickerTableViewController::tableViewNumberOfRowsInSection(platform::UITableView&, long) {
    return long(allCatICs().size());
}

std::shared_ptr<platform::UITableViewCell> CategoryPickerTableViewController::tableViewCellForRowAtIndexPath(
    platform::UITableView& tableView, const platform::NSIndexPath& path) {
    auto cell = tableView.dequeueReusableCellWithIdentifierForIndexPath(kCellIdentifier, path);
    const auto categories = allCatICs();
    // A row outside the list gets the dequeued cell back as it is, instead of reading past the
    // end.
    if (!cell || path.row < 0 || size_t(path.row) >= categories.size()) return cell;
    const auto& category = categories[size_t(path.row)];
    const auto catID = category->catID().value_or("");
    const bool current = isCurrent(category);
    const platform::UIColor color =
        current ? AppearanceManager::sharedInstance()->mainTintColor() : platform::UIColor::blackColor();

    auto title = cell->textLabel();
    const std::string name = category->localizedName().value_or("");
    // Cells are reused, so both branches set the line count as well as the text; otherwise a cell
    // could keep the layout of its last use.
    if (showCategoriesSize_) {
        const auto totals = totals_ ? totals_->totalsForCategory(catID) : std::nullopt;
        const std::string size = totals ? file_information::formatSize(totals->fileSize) : kUnknownSize;
        platform::NSAttributedString text(name, {{platform::NSFontAttributeName, title->font()},
                                                 {platform::NSForegroundColorAttributeName, color}});
        text.appendAttributedString(platform::NSAttributedString(
            "\n(" + size + ")",
            {{platform::NSFontAttributeName, title->font().fontWithSize(kSizeFontSize)},
             {platform::NSForegroundColorAttributeName, platform::UIColor::redColor()}}));
        // 0 lifts the line limit, so that the size after the line break is shown.
        title->setNumberOfLines(0);
        title->setAttributedText(text);
    } else {
        title->setNumberOfLines(1);
        title->setText(name);
    }
    title->setTextColor(color);

    std::optional<std::string> icon;
    // A category without a store gets its item count with no icon.
    if (auto store = category->context()) icon = store->iconCharacter();
    auto detail = cell->detailTextLabel();
    detail->setAttributedText(
        util::attributedStringWithTextEndIcon(category->itemCountDescription(), icon, platform::UIFontTextStyleCaption1));
    detail->setTextColor(color);
    cell->setSelectionStyle(platform::UITableViewCellSelectionStyle::Gray);

    // With multiple selection the checkmark means ticked, so the current category is told apart by
    // its tint alone.
    const bool marked = isMultipleSelectionAllowed_ ? isTicked(catID) : current;
    if (marked) {
        // An accessory view takes precedence over the accessory type, so the empty spacer of a
        // reused cell must go before the checkmark can show.
        cell->setAccessoryView(nullptr);
        cell->setAccessoryType(platform::UITableViewCellAccessoryType::Checkmark);
    } else {
        cell->setAccessoryType(platform::UITableViewCellAccessoryType::None);
        cell->setAccessoryView(
            std::make_shared<platform::UIView>(platform::CGRectMake(0, 0, kAccessoryWidth, kAccessoryHeight)));
    }
    return cell;
}

double CategoryPickerTableViewController::tableViewHeightForRowAtIndexPath(platform::UITableView&,
                                                                           const platform::NSIndexPath&) {
    return showCategoriesSize_ ? kRowHeightWithSize : kRowHeight;
}

void CategoryPickerTableViewController::tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                                                         const platform::NSIndexPath& path) {
    const auto categories = allCatICs();
    if (path.row < 0 || size_t(path.row) >= categories.size()) return;
    const auto category = categories[size_t(path.row)];
    if (!isMultipleSelectionAllowed_) {
        // Reported once per tap; the caller closes the picker.
        auto self = shared_from_this();
        // The delegate or the block may drop the last reference to the picker while closing it;
        // the self pointer above keeps it alive until both have been called.
        if (auto delegate = delegate_.lock()) delegate->categoryPickerControllerDidSelectCategory(*this, category);
        if (selectedBlock_) selectedBlock_(*this, category);
        return;
    }
    tableView.deselectRowAtIndexPath(path, true);
    const auto catID = category->catID();
    // Ticks are kept by identifier, so a category without one cannot be ticked.
    if (!catID) return;
    if (!selectedCatICsIDs_) selectedCatICsIDs_.emplace();
    auto& ids = *selectedCatICsIDs_;
    // A tap on a ticked category removes it, so taps never add an identifier twice. New ones go to
    // the end, which keeps the order of ticking.
    if (auto found = std::find(ids.begin(), ids.end(), *catID); found != ids.end()) {
        ids.erase(found);
        applyTotals(*catID, -1);
    } else {
        ids.push_back(*catID);
        applyTotals(*catID, +1);
    }
    // Building the row again draws or clears its checkmark from the list just changed.
    tableView.reloadRowsAtIndexPaths({path}, platform::UITableViewRowAnimation::None);
    updateToolbarInfo();
}

bool CategoryPickerTableViewController::shouldAutorotate() { return util::defaultShouldAutorotate(); }

platform::UIInterfaceOrientationMask CategoryPickerTableViewController::supportedInterfaceOrientations() {
    return util::defaultSupportedInterfaceOrientations();
}

// Compares identifiers, not pointers, since the caller's object need not be the listed one. No
// current category, or one without an identifier, matches nothing.
bool CategoryPickerTableViewController::isCurrent(const CategoryIC& category) const {
    return currentCatIC_ && category && currentCatIC_->catID() && currentCatIC_->catID() == category->catID();
}

bool CategoryPickerTableViewController::isTicked(const std::string& catID) const {
    return selectedCatICsIDs_ &&
           std::find(selectedCatICsIDs_->begin(), selectedCatICsIDs_->end(), catID) != selectedCatICsIDs_->end();
}

void CategoryPickerTableViewController::applyTotals(const std::string& catID, int sign) {
    const auto totals = totals_ ? totals_->totalsForCategory(catID) : std::nullopt;
    if (!totals) {
        // A new entry starts at 0, so a tick and an untick before the totals arrive give +1 - 1 =
        // 0 and change nothing later. Unticking a category the caller had ticked from the start
        // gives -1, which takes it out of the caller's starting values.
        waitingTotals_[catID] += sign;
        return;
    }
    // With 2 items and 300 bytes counted so far, ticking a category of 3 items and 500 bytes gives
    // 5 and 800; unticking it gives 2 and 300 again. This holds because the cache does not measure
    // a known category twice.
    selectedItemsCount_ += sign * totals->itemCount;
    selectedItemsTotalSize_ += sign * totals->fileSize;
}

void CategoryPickerTableViewController::totalsArrived(const std::string& catID) {
    if (auto waiting = waitingTotals_.find(catID); waiting != waitingTotals_.end()) {
        const int sign = waiting->second;
        // The sign is copied first, as erasing ends the iterator. The cache has stored the totals
        // by now, so applyTotals adds them and does not put the category back in the waiting list.
        waitingTotals_.erase(waiting);
        if (sign != 0) {
            applyTotals(catID, sign);
            updateToolbarInfo();
        }
    }
    // Replaces the placeholder with the real size.
    if (showCategoriesSize_) reloadRowOfCategory(catID);
}

void CategoryPickerTableViewController::reloadRowOfCategory(const std::string& catID) {
    // Totals can arrive while there is no table to update; the row then gets its size when it is
    // first built.
    if (!isViewLoaded()) return;
    const auto categories = allCatICs();
    for (size_t row = 0; row < categories.size(); ++row) {
        if (categories[row]->catID() == catID) {
            // Section 0, as the picker lists one section. A category no longer in the list is
            // passed over.
            tableView()->reloadRowsAtIndexPaths({{0, long(row)}}, platform::UITableViewRowAnimation::None);
            return;
        }
    }
}

}  // namespace kestrin
