/*
 * Defines the questions and notifications a collection view sends about highlighting, selection,
 * display and interactive moves. Every method has a default, so a delegate overrides just what it
 * needs: the "should" questions answer yes and the notifications do nothing. The include at the
 * end works in either order, because the base class is complete before the derived one is
 * declared.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/foundation/NSIndexPath.h"
#include "platform/graphics/UIGeometry.h"
#include "platform/uikit/UIScrollViewDelegate.h"

namespace platform {

class UICollectionView;
class UICollectionViewCell;
class UICollectionViewLayout;
class UICollectionReusableView;

// What a collection view asks and tells its delegate (also its scroll view delegate).
class UICollectionViewDelegate : public UIScrollViewDelegate {
public:
    virtual bool collectionViewShouldHighlightItemAtIndexPath(UICollectionView&, const NSIndexPath&) { return true; }
    virtual void collectionViewDidHighlightItemAtIndexPath(UICollectionView&, const NSIndexPath&) {}
    virtual void collectionViewDidUnhighlightItemAtIndexPath(UICollectionView&, const NSIndexPath&) {}
    // Returning false refuses the selection; the default lets it go ahead.
    virtual bool collectionViewShouldSelectItemAtIndexPath(UICollectionView&, const NSIndexPath&) { return true; }
    virtual void collectionViewDidSelectItemAtIndexPath(UICollectionView&, const NSIndexPath&) {}
    virtual bool collectionViewShouldDeselectItemAtIndexPath(UICollectionView&, const NSIndexPath&) { return true; }
    virtual void collectionViewDidDeselectItemAtIndexPath(UICollectionView&, const NSIndexPath&) {}
    // The cell comes as a reference, so an override that wants to keep it needs a shared pointer
    // from elsewhere.
    virtual void collectionViewWillDisplayCellForItemAtIndexPath(UICollectionView&, UICollectionViewCell&,
                                                                 const NSIndexPath&) {}
    virtual void collectionViewDidEndDisplayingCellForItemAtIndexPath(UICollectionView&, UICollectionViewCell&,
                                                                      const NSIndexPath&) {}
    virtual void collectionViewWillDisplaySupplementaryViewForElementKindAtIndexPath(
        UICollectionView&, UICollectionReusableView&, const std::string&, const NSIndexPath&) {}
    // Takes the item's own path, then the proposed one. The default accepts the proposal; an
    // override can return another path to redirect the drop.
    virtual NSIndexPath collectionViewTargetIndexPathForMoveFromItemAtIndexPathToProposedIndexPath(
        UICollectionView&, const NSIndexPath&, const NSIndexPath& proposed) {
        return proposed;
    }
};

}  // namespace platform

// The derived kind, declared in its own header, comes with its base.
#include "platform/uikit/UICollectionViewDelegateFlowLayout.h"
