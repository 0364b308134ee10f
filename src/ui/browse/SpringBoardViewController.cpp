/*
 * Lays a flat list of items out as table rows of pictures and turns a tap back into an item index.
 * The item count, the pictures per row and the picture contents come from virtual methods that are
 * asked again on each use, so layout, display and tap handling follow their current values.
 * Showing a row goes from tableViewCellForRowAtIndexPath through configureRow to showPicture,
 * which reloadCellAtIndex also uses to refresh a single picture.
 */
#include "ui/browse/SpringBoardViewController.h"

#include <limits>

#include "platform/log/DDLog.h"
#include "platform/uikit/UITableView.h"
#include "ui/browse/SpringBoardCell.h"
#include "ui/browse/SpringBoardTableViewCell.h"

namespace kestrin {

// Made by its storyboard scene only: no row has been selected yet.
SpringBoardViewController::SpringBoardViewController() : lastSelectedRow(std::numeric_limits<int64_t>::max()) {}

void SpringBoardViewController::viewDidLoad() {
    platform::UITableViewController::viewDidLoad();
    auto table = tableView();
    table->separatorStyle = platform::UITableViewCellSeparatorStyle::None;
    // The row prototype: maxItemPerRow square pictures across the table.
    std::weak_ptr<SpringBoardViewController> weakSelf = sharedAs<SpringBoardViewController>();
    // The block holds the controller weakly, so registering it does not keep the controller alive.
    // The table's width and the pictures per row are read when a row is made, not when the block
    // is registered.
    table->registerClass(
        [weakSelf](const std::string& identifier) -> std::shared_ptr<platform::UITableViewCell> {
            auto self = weakSelf.lock();
            if (!self) return nullptr;
            return SpringBoardTableViewCell::prototype(identifier, self->maxItemPerRow(),
                                                       self->tableView()->bounds().size.width);
        },
        kCellIdentifier);
}

long SpringBoardViewController::rowCount() {
    const long perRow = maxItemPerRow();
    const long count = numberOfItem();
    if (perRow <= 0 || count <= 0) return 0;
    // Rounds up so that a partly filled last row counts: 13 items at 6 per row give (13 + 5) / 6 =
    // 3 rows.
    return (count + perRow - 1) / perRow;
}

double SpringBoardViewController::pictureSide() {
    const long perRow = maxItemPerRow();
    const double width = tableView()->bounds().size.width;
    // The same division as in the row prototype, so the row height matches its square pictures:
    // 390 points at 6 per row give 65.
    return perRow > 0 ? width / double(perRow) : width;
}

long SpringBoardViewController::tableViewNumberOfRowsInSection(platform::UITableView&, long) { return rowCount(); }

double SpringBoardViewController::tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) {
    return pictureSide();
}

std::shared_ptr<platform::UITableViewCell> SpringBoardViewController::tableViewCellForRowAtIndexPath(
    platform::UITableView& table, const platform::NSIndexPath& path) {
    auto cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
    auto row = std::dynamic_pointer_cast<SpringBoardTableViewCell>(cell);
    if (!row) return cell ? cell : std::make_shared<platform::UITableViewCell>();
    // A reused row still has the number of its former place, and the tap handler computes the item
    // from it, so it is set each time.
    row->rowNumber = static_cast<uint64_t>(path.row);
    row->setSelectionDelegate(sharedAs<SpringBoardViewController>());
    configureRow(*row, path.row);
    return row;
}

void SpringBoardViewController::configureRow(SpringBoardTableViewCell& row, long rowIndex) {
    // Positions past the last item are visited too, because a reused row may still show pictures
    // there.
    for (long position = 0; position < maxItemPerRow(); ++position) showPicture(row, rowIndex, position);
}

void SpringBoardViewController::showPicture(SpringBoardTableViewCell& row, long rowIndex, long position) {
    auto picture = row.cellForIndex(position);
    if (!picture) return;
    const long perRow = maxItemPerRow();
    const long index = rowIndex * perRow + position;
    // With 13 items at 6 per row, row 2 shows position 0 (item 12) and hides position 1 (index
    // 13). Hidden pictures are not configured, so a subclass is not asked here for an item past
    // the end.
    const bool shown = index < (rowIndex + 1) * perRow && index < numberOfItem();
    picture->setHidden(!shown);
    if (shown) configureSpringBoardCell(*picture, index);
}

void SpringBoardViewController::SpringBoardTableViewCellSelectedCellAtIndex(SpringBoardTableViewCell& row, long index) {
    auto picture = row.cellForIndex(index);
    if (!picture) return;
    // The reverse of pathIndexForItemAtRank: position 3 of row 2 at 6 per row is item 3 + 6 * 2 =
    // 15.
    const long item = index + maxItemPerRow() * static_cast<long>(row.rowNumber);
    SpringBoardCellHasBeenSelectedAtIndex(*picture, item);
}

platform::NSIndexPath SpringBoardViewController::pathIndexForItemAtRank(long index) {
    const long perRow = maxItemPerRow();
    if (perRow <= 0) return {0, 0};
    const long row = index / perRow;
    // Item 14 at 6 per row gives {2, 2}. This is a grid position and not a table path: callers
    // pass its section as the row of table section 0.
    return {row, index - row * perRow};
}

void SpringBoardViewController::scrollToCellAtIndex(long index) {
    if (index < 0 || index >= numberOfItem()) return;
    const auto path = pathIndexForItemAtRank(index);
    tableView()->scrollToRowAtIndexPath({0, path.section}, platform::UITableViewScrollPosition::Bottom, false);
}

void SpringBoardViewController::reloadCellAtIndex(long index) {
    if (index < 0) return;
    const auto path = pathIndexForItemAtRank(index);
    auto row = std::dynamic_pointer_cast<SpringBoardTableViewCell>(tableView()->cellForRowAtIndexPath({0, path.section}));
    // A row that is off screen yields no cell and is skipped; it is configured when the table next
    // asks for it.
    if (row) showPicture(*row, path.section, path.row);
}

void SpringBoardViewController::insertCellAtIndex(long index) {
    if (index < 0) return;
    const auto path = pathIndexForItemAtRank(index);
    // At 6 per row, item 12 starts row 2 and needs a new table row, while item 13 falls into that
    // same row. UITableView checks row counts on insertion, so numberOfItem must already include
    // the new item.
    if (path.row == 0) {
        tableView()->insertRowsAtIndexPaths({{0, path.section}}, platform::UITableViewRowAnimation::None);
        return;
    }
    reloadCellAtIndex(index);
}

bool SpringBoardViewController::testPathIndexForValueWithExpected(long value, long expected) {
    const long found = pathIndexForItemAtRank(value).section;
    if (found == expected) return true;
    DDLogWarn(" failed {} !={}", found, expected);
    return false;
}

bool SpringBoardViewController::testPathIndex() {
    static constexpr long kExpectedRows[] = {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2};
    bool passed = true;
    for (long value = 0; value < 13; ++value) {
        // The check stands before `&& passed` so that it still runs after a failure and each
        // difference is logged. The expected rows hold for 6 items per row.
        passed = testPathIndexForValueWithExpected(value, kExpectedRows[value]) && passed;
    }
    return passed;
}

}  // namespace kestrin
