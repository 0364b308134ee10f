#pragma once

#include <memory>
#include <string>

#include "platform/foundation/NSIndexPath.h"

namespace platform {

class UICollectionView;
class UICollectionViewCell;
class UICollectionReusableView;

// Where a collection view gets its sections, items, cells and supplementary views.
class UICollectionViewDataSource {
public:
    virtual ~UICollectionViewDataSource() = default;
    virtual long collectionViewNumberOfItemsInSection(UICollectionView&, long section) = 0;
    virtual std::shared_ptr<UICollectionViewCell> collectionViewCellForItemAtIndexPath(UICollectionView&,
                                                                                       const NSIndexPath&) = 0;
    virtual long numberOfSectionsInCollectionView(UICollectionView&) { return 1; }
    virtual std::shared_ptr<UICollectionReusableView> collectionViewViewForSupplementaryElementOfKindAtIndexPath(
        UICollectionView&, const std::string&, const NSIndexPath&) {
        return nullptr;
    }
    virtual bool collectionViewCanMoveItemAtIndexPath(UICollectionView&, const NSIndexPath&) { return false; }
    // The user moved an item; the collection view has already moved it on screen.
    virtual void collectionViewMoveItemAtIndexPathToIndexPath(UICollectionView&, const NSIndexPath&,
                                                              const NSIndexPath&) {}
};

}  // namespace platform
