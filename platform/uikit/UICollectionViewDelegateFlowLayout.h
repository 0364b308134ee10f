/*
 * Lets a delegate replace a flow layout's settings per item or per section. The flow layout asks
 * these methods while it prepares, and each default is negative, which leaves the layout's own
 * property in force. Zero is a real answer, not a request for the default.
 */
#pragma once

#include "platform/uikit/UICollectionViewDelegate.h"

namespace platform {

class UICollectionViewLayout;

// Sizes and spacing per item and section for a flow layout; a negative answer
// (the default) means the layout's own value.
class UICollectionViewDelegateFlowLayout : public UICollectionViewDelegate {
public:
    // Width and height must both be zero or more; {-1, 60} falls back to itemSize as a whole.
    virtual CGSize collectionViewLayoutSizeForItemAtIndexPath(UICollectionView&, UICollectionViewLayout&,
                                                              const NSIndexPath&) {
        return {-1, -1};
    }
    // The layout tests top alone and then takes all four values together.
    virtual UIEdgeInsets collectionViewLayoutInsetForSectionAtIndex(UICollectionView&, UICollectionViewLayout&, long) {
        return {-1, -1, -1, -1};
    }
    virtual double collectionViewLayoutMinimumLineSpacingForSectionAtIndex(UICollectionView&, UICollectionViewLayout&,
                                                                           long) {
        return -1;
    }
    virtual double collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(UICollectionView&,
                                                                                UICollectionViewLayout&, long) {
        return -1;
    }
    // The layout tests width alone, even when it scrolls vertically and uses the height: {0, 40}
    // gives a header 40 high.
    virtual CGSize collectionViewLayoutReferenceSizeForHeaderInSection(UICollectionView&, UICollectionViewLayout&,
                                                                       long) {
        return {-1, -1};
    }
    virtual CGSize collectionViewLayoutReferenceSizeForFooterInSection(UICollectionView&, UICollectionViewLayout&,
                                                                       long) {
        return {-1, -1};
    }
};

}  // namespace platform
