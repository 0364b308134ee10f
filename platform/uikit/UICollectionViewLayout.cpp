/*
 * Marks a layout as stale and has its collection view, if any, lay out again.
 */
#include "platform/uikit/UICollectionViewLayout.h"

#include "platform/uikit/UICollectionView.h"

namespace platform {

void UICollectionViewLayout::invalidateLayout() {
    invalid_ = true;
    if (auto view = collectionView()) view->setNeedsLayout();
}

}  // namespace platform
