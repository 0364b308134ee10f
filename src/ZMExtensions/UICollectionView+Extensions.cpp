/*
 * Turns a row object into a ready collection cell: the row supplies the identifier, the collection
 * view the cell, and the cell then fills itself from the row. A null row gives null before
 * anything is dequeued.
 */
#include "ZMExtensions/UICollectionView+Extensions.h"

#include "ZMExtensions/UITableView+Extensions.h"
#include "ZMExtensions/ZMCollectionViewCell.h"
#include "ZMExtensions/ZMRowObject.h"
#include "platform/log/DDLog.h"

namespace zm {

std::shared_ptr<ZMCollectionViewCell> dequeueAnSetupCellWithRow(
    platform::UICollectionView& collectionView, const std::shared_ptr<platform::UIViewController>& controller,
    const std::shared_ptr<ZMRowObject>& row, const platform::NSIndexPath& indexPath) {
    if (!row) return nullptr;
    const std::string identifier = row->cellIdentifier.value_or(kDefaultCellIdentifier);
    // The cast also gives null for a cell of another class, so both cases reach the log below.
    auto cell = std::dynamic_pointer_cast<ZMCollectionViewCell>(
        collectionView.dequeueReusableCellWithReuseIdentifierForIndexPath(identifier, indexPath));
    if (!cell) {
        DDLogError("No row-driven collection cell is registered under the identifier \"{}\"", identifier);
        return nullptr;
    }
    cell->setup(row, controller);
    if (row->cellDisplayBlock) row->cellDisplayBlock(indexPath);
    return cell;
}

}  // namespace zm
