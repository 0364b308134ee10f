/*
 * Shows the background list as a table with two pictures to a row and reports the user's choice to
 * a weakly held delegate. The marked picture is kept as a section and an index into that section's
 * items, not as a table row, and is converted whenever the table is addressed. viewDidLoad loads
 * the list and then looks up the opening image in it, so that image must be set before the view
 * loads. A tap comes back from the cell, moves the mark and is passed on as a file name.
 */
#include "ui/edit/BackgroundSelector.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UINib.h"
#include "platform/uikit/UITableView.h"
#include "ui/common/UIViewController+util.h"
#include "ui/edit/BackgroundCardManager.h"
#include "ui/edit/BackgroundSelectorDelegate.h"
#include "ui/edit/backgroundCell.h"

namespace kestrin {

std::shared_ptr<BackgroundSelector> BackgroundSelector::backgroundSelector() {
    // Registers the nib only while it cannot be found, so repeated calls do not register it again.
    if (!platform::UINib::nibWithNibName(backgroundCell::kNibName)) backgroundCell::registerNib();
    return std::make_shared<BackgroundSelector>();
}

std::shared_ptr<platform::UINavigationController> BackgroundSelector::navController(
    const std::weak_ptr<BackgroundSelectorDelegate>& delegate, const std::optional<std::string>& openingImage) {
    auto selector = backgroundSelector();
    selector->setDelegate(delegate);
    // Set before the selector is handed to the navigation controller, because viewDidLoad reads
    // it.
    selector->setOpeningImage(openingImage);
    return std::make_shared<platform::UINavigationController>(selector);
}

void BackgroundSelector::viewDidLoad() {
    platform::UITableViewController::viewDidLoad();
    // A list that cannot be read becomes an empty array: the screen opens without sections but
    // still gets its title and buttons.
    sectionContent_ = BackgroundCardManager::backgroundBySection().value_or(platform::Value::Array{});
    // The button actions hold the screen weakly; a strong pointer would close a cycle from screen
    // to button to action and back, and the screen would not be freed.
    std::weak_ptr<BackgroundSelector> weak = std::static_pointer_cast<BackgroundSelector>(shared_from_this());
    auto reset = std::make_shared<platform::UIBarButtonItem>(platform::NSLocalizedString("Default"),
                                                             platform::UIBarButtonItemStyle::Plain);
    reset->setTargetAction(weak, "reset", [weak](platform::UIBarButtonItem&) {
        if (auto me = weak.lock()) me->reset();
    });
    navigationItem()->setLeftBarButtonItem(reset);
    // Searches `sectionContent_`, so it has to come after the list is loaded.
    initCurrentSelectionWithFile(openingImage_);
    auto done = std::make_shared<platform::UIBarButtonItem>(platform::UIBarButtonSystemItem::Done);
    done->setTargetAction(weak, "dismiss", [weak](platform::UIBarButtonItem&) {
        if (auto me = weak.lock()) me->dismiss();
    });
    navigationItem()->setRightBarButtonItem(done);
    setTitle(platform::NSLocalizedString("Edit Background"));
    tableView()->delaysContentTouches = true;
    tableView()->separatorStyle = platform::UITableViewCellSeparatorStyle::None;
}

void BackgroundSelector::viewWillAppear(bool animated) {
    platform::UITableViewController::viewWillAppear(animated);
    auto table = tableView();
    // Set before scrolling, because where a row lies depends on the height of the rows above it.
    table->setRowHeight(backgroundCell::rowHeightForTotalWidth(view()->bounds().size.width));
    if (currentSelectedRow_ != kNoSelection) {
        // Brings the layout up to date first, so the scroll below works with the new row height.
        table->layoutIfNeeded();
        table->scrollToRowAtIndexPath({currentSelectedSection_, tableViewRowForImageIndex(currentSelectedRow_)},
                                      platform::UITableViewScrollPosition::Middle, false);
    }
}

void BackgroundSelector::initCurrentSelectionWithFile(const std::optional<std::string>& fileName) {
    // Cleared first, so a name that is not found leaves no mark instead of the previous one.
    currentSelectedSection_ = currentSelectedRow_ = kNoSelection;
    if (auto found = locate(fileName)) {
        currentSelectedSection_ = found->first;
        currentSelectedRow_ = found->second;
    }
}

void BackgroundSelector::scrollToFileName(const std::optional<std::string>& fileName) {
    const auto found = locate(fileName);
    if (!found) return;
    const auto [section, index] = *found;
    // Not animated, so the table is already in position when the cell is asked for on the next
    // line.
    tableView()->scrollToRowAtIndexPath({long(section), long(tableViewRowForImageIndex(index))},
                                        platform::UITableViewScrollPosition::Middle, false);
    if (auto cell = cellShowing(section, index)) cell->selectForItem(true, index, section);
}

std::optional<std::pair<int64_t, int64_t>> BackgroundSelector::locate(
    const std::optional<std::string>& fileName) const {
    // A stored name that could reach outside the resources names no
    // background: the item shows its default one.
    if (!fileName || !BackgroundCardManager::isSafeBackgroundName(*fileName)) return std::nullopt;
    // A linear search in which the first match wins: a file listed in two sections is found in the
    // earlier one.
    for (size_t section = 0; section < sectionContent_.size(); ++section) {
        const auto& items = itemsOfSection(int64_t(section));
        for (size_t index = 0; index < items.size(); ++index) {
            // An entry without a usable name gives nullopt, which never equals the name sought, so
            // it is passed over while its index still counts.
            if (BackgroundCardManager::fileNameOfEntry(items[index]) == *fileName)
                return std::make_pair(int64_t(section), int64_t(index));
        }
    }
    return std::nullopt;
}

void BackgroundSelector::reset() {
    // Done while the selection still tells which cell carries the mark; once it is cleared,
    // cellShowing would find nothing.
    if (auto cell = cellShowing(currentSelectedSection_, currentSelectedRow_)) cell->deselectAllCell();
    currentSelectedSection_ = currentSelectedRow_ = kNoSelection;
    if (auto delegate = delegate_.lock()) delegate->BackgroundSelectorReset(*this);
}

void BackgroundSelector::dismiss() {
    if (auto delegate = delegate_.lock()) delegate->BackgroundSelectorDismiss(*this);
}

long BackgroundSelector::numberOfSectionsInTableView(platform::UITableView&) { return long(sectionContent_.size()); }

std::optional<std::string> BackgroundSelector::tableViewTitleForHeaderInSection(platform::UITableView&,
                                                                                long section) {
    if (section < 0 || size_t(section) >= sectionContent_.size()) return std::nullopt;
    const auto* title = sectionContent_[size_t(section)][BackgroundCardManager::kCatDescKey].string();
    return title ? std::optional<std::string>(*title) : std::nullopt;
}

long BackgroundSelector::tableViewNumberOfRowsInSection(platform::UITableView&, long section) {
    // Rounds up to whole rows: 5 items give (5 + 1) / 2 = 3 rows, the last with one picture, and 0
    // items give 0 rows.
    return long((itemsOfSection(section).size() + 1) / 2);
}

std::shared_ptr<platform::UITableViewCell> BackgroundSelector::tableViewCellForRowAtIndexPath(
    platform::UITableView& tableView, const platform::NSIndexPath& path) {
    auto cell = makeCell(tableView);
    // Comes before the slots are filled: a reused cell may have shown another row, and the loop
    // does not touch the right slot when the last row has a single item.
    cell->resetLayout();
    const auto& items = itemsOfSection(path.section);
    for (long column = 0; column < 2; ++column) {
        // Row 2 holds the indexes 4 and 5. With 5 items, index 5 is out of range and ends the loop
        // after the left slot.
        const int64_t index = 2 * int64_t(path.row) + column;
        if (index >= int64_t(items.size())) break;
        const auto name = fileNameAt(path.section, index);
        // A background whose picture is missing still gets its slot, empty.
        auto picture = name ? BackgroundCardManager::generateThumbnailForFile(*name) : nullptr;
        // Worked out anew from the stored selection each time, so the mark is right again when a
        // row scrolls back into view.
        const bool marked = path.section == currentSelectedSection_ && index == currentSelectedRow_;
        cell->setItemInSection(path.section, index, column, picture, marked);
    }
    return cell;
}

double BackgroundSelector::tableViewHeightForRowAtIndexPath(platform::UITableView& tableView,
                                                            const platform::NSIndexPath&) {
    // Must use the same formula as viewWillAppear, or the heights used for scrolling and for
    // display would differ.
    return backgroundCell::rowHeightForTotalWidth(tableView.bounds().size.width);
}

void BackgroundSelector::backgroundCellSelectedItemInSectionForRowOrder(backgroundCell&, int64_t section,
                                                                        int64_t order) {
    // Compared before the selection is overwritten. Tapping the marked picture again skips the
    // unmarking but is still reported to the delegate.
    const bool sameAsMarked = section == currentSelectedSection_ && order == currentSelectedRow_;
    if (currentSelectedRow_ != kNoSelection && !sameAsMarked) {
        // A previous cell that is off screen needs no change: it is drawn unmarked from the new
        // selection when its row is next asked for.
        if (auto previous = cellShowing(currentSelectedSection_, currentSelectedRow_))
            previous->selectForItem(false, currentSelectedRow_, currentSelectedSection_);
    }
    currentSelectedSection_ = section;
    currentSelectedRow_ = order;
    const auto name = fileNameAt(section, order);
    if (!name) return;
    // Handed over after the tap has been processed, on the next turn of the main queue.
    std::weak_ptr<BackgroundSelector> weak = std::static_pointer_cast<BackgroundSelector>(shared_from_this());
    // The block copies the name and holds the screen weakly, so if the screen or its delegate is
    // gone by the time it runs, the report is simply dropped.
    platform::DispatchQueue::main()->async([weak, file = *name] {
        auto me = weak.lock();
        if (!me) return;
        if (auto delegate = me->delegate_.lock()) delegate->BackgroundSelectorImageFile(*me, file);
    });
}

bool BackgroundSelector::shouldAutorotate() { return util::defaultShouldAutorotate(); }

platform::UIInterfaceOrientationMask BackgroundSelector::supportedInterfaceOrientations() {
    return util::defaultSupportedInterfaceOrientations();
}

platform::UIInterfaceOrientation BackgroundSelector::preferredInterfaceOrientationForPresentation() {
    return util::defaultPreferredInterfaceOrientationForPresentation();
}

// Gives a reference into `sectionContent_`, or to a shared empty array for a section out of range
// or without items, so callers can loop without tests. The reference is valid only until
// `sectionContent_` is replaced.
const platform::Value::Array& BackgroundSelector::itemsOfSection(int64_t section) const {
    static const platform::Value::Array kNone;
    if (section < 0 || size_t(section) >= sectionContent_.size()) return kNone;
    const auto* items = sectionContent_[size_t(section)][BackgroundCardManager::kCatItemsKey].array();
    return items ? *items : kNone;
}

// None means either an index out of range or an entry whose name is missing or refused; callers
// treat both alike.
std::optional<std::string> BackgroundSelector::fileNameAt(int64_t section, int64_t index) const {
    const auto& items = itemsOfSection(section);
    if (index < 0 || size_t(index) >= items.size()) return std::nullopt;
    return BackgroundCardManager::fileNameOfEntry(items[size_t(index)]);
}

std::shared_ptr<backgroundCell> BackgroundSelector::cellShowing(int64_t section, int64_t index) {
    // The last test matters because asking a table controller for its table loads the view in
    // UIKit; a mere lookup should not do that.
    if (section == kNoSelection || index == kNoSelection || !isViewLoaded()) return nullptr;
    // Null as well for a row off screen, since UIKit gives cells for visible rows only; callers
    // test for it.
    return std::dynamic_pointer_cast<backgroundCell>(
        tableView()->cellForRowAtIndexPath({long(section), long(tableViewRowForImageIndex(index))}));
}

// Tries the reuse queue, then the nib, then a plainly constructed cell, so the result is never
// null.
std::shared_ptr<backgroundCell> BackgroundSelector::makeCell(platform::UITableView& tableView) {
    auto cell = std::dynamic_pointer_cast<backgroundCell>(
        tableView.dequeueReusableCellWithIdentifier(backgroundCell::kReuseIdentifier));
    if (!cell) {
        if (!platform::UINib::nibWithNibName(backgroundCell::kNibName)) backgroundCell::registerNib();
        if (auto nib = platform::UINib::nibWithNibName(backgroundCell::kNibName)) {
            // The last table cell among the nib's top-level views.
            for (const auto& view : nib->instantiateWithOwner(nullptr)) {
                if (auto made = std::dynamic_pointer_cast<backgroundCell>(view)) cell = made;
            }
        }
        if (!cell) cell = std::make_shared<backgroundCell>();
    }
    // Set on reused and new cells alike, so taps in either come back to this screen.
    cell->setDelegate(std::static_pointer_cast<BackgroundSelector>(shared_from_this()));
    return cell;
}

}  // namespace kestrin
