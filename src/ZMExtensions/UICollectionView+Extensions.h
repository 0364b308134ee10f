#pragma once

#include <memory>

#include "platform/foundation/NSIndexPath.h"
#include "platform/uikit/UICollectionView.h"

namespace platform {
class UIViewController;
}

namespace zm {

class ZMRowObject;
class ZMCollectionViewCell;

// The one call a collection screen makes per item: dequeues the cell
// registered under the row's identifier ("Cell" when it has none), sets it
// up from the row and then runs the row's display block with the index path.
// Answers null (and logs) when no ZMCollectionViewCell is registered there.
std::shared_ptr<ZMCollectionViewCell> dequeueAnSetupCellWithRow(
    platform::UICollectionView& collectionView, const std::shared_ptr<platform::UIViewController>& controller,
    const std::shared_ptr<ZMRowObject>& row, const platform::NSIndexPath& indexPath);

}  // namespace zm
