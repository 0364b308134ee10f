#pragma once

#include <cstdint>
#include <memory>

#include "platform/foundation/NSIndexPath.h"
#include "platform/uikit/UITableViewController.h"
#include "ui/browse/SpringBoardTableViewCellSelectionDelegate.h"

namespace kestrin {

class SpringBoardCell;

// Items as rows of pictures, `maxItemPerRow` to a row, in the manner of a
// home screen. A subclass supplies the number of items, configures each
// picture and hears which one was tapped; this base shows no item. Item i
// sits in row i / maxItemPerRow at position i % maxItemPerRow. Rows are made
// from the prototype "MultipleItemCell". Main thread.
class SpringBoardViewController : public platform::UITableViewController,
                                  public SpringBoardTableViewCellSelectionDelegate {
public:
    static constexpr const char* kCellIdentifier = "MultipleItemCell";
    static constexpr const char* kStoryboardIdentifier = "SpringBoardViewController";

    SpringBoardViewController();

    // No row selected yet: the largest signed 64-bit value.
    int64_t lastSelectedRow;

    virtual long numberOfItem() { return 0; }
    virtual long maxItemPerRow() { return 6; }
    virtual void configureSpringBoardCell(SpringBoardCell&, long) {}
    virtual void SpringBoardCellHasBeenSelectedAtIndex(SpringBoardCell&, long) {}

    // Section = the item's row, row = its position within that row.
    platform::NSIndexPath pathIndexForItemAtRank(long index);
    // Scrolls, without animation, so that the item's row is at the bottom; nothing for a negative index.
    void scrollToCellAtIndex(long index);
    // Shows and configures the item's picture again when its row is visible.
    void reloadCellAtIndex(long index);
    // Inserts a row for an item that starts one, else refreshes its picture when visible.
    void insertCellAtIndex(long index);
    // Checks the index maths on items 0 to 12; false (and a log line per
    // difference) when a row found differs from the one expected.
    bool testPathIndex();
    bool testPathIndexForValueWithExpected(long value, long expected);

    void viewDidLoad() override;
    long tableViewNumberOfRowsInSection(platform::UITableView& tableView, long section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView& tableView,
                                                                             const platform::NSIndexPath& path) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView& tableView, const platform::NSIndexPath& path) override;
    void SpringBoardTableViewCellSelectedCellAtIndex(SpringBoardTableViewCell& row, long index) override;

private:
    long rowCount();
    double pictureSide();
    // Shows and configures (or hides) the pictures of one row.
    void configureRow(SpringBoardTableViewCell& row, long rowIndex);
    void showPicture(SpringBoardTableViewCell& row, long rowIndex, long position);
};

}  // namespace kestrin
