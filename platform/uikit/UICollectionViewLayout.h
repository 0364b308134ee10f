#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/UICollectionViewLayoutAttributes.h"

namespace platform {

class UICollectionView;

// Places the cells and supplementary views of a collection view. prepareLayout
// runs before the collection view asks for positions after a reload or an
// invalidation.
class UICollectionViewLayout : public std::enable_shared_from_this<UICollectionViewLayout> {
public:
    virtual ~UICollectionViewLayout() = default;

    std::shared_ptr<UICollectionView> collectionView() const { return collectionView_.lock(); }
    virtual void prepareLayout() {}
    virtual CGSize collectionViewContentSize() { return {}; }
    virtual std::vector<UICollectionViewLayoutAttributes> layoutAttributesForElementsInRect(const CGRect&) { return {}; }
    virtual std::optional<UICollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(const NSIndexPath&) {
        return std::nullopt;
    }
    virtual std::optional<UICollectionViewLayoutAttributes> layoutAttributesForSupplementaryViewOfKindAtIndexPath(
        const std::string&, const NSIndexPath&) {
        return std::nullopt;
    }
    virtual bool shouldInvalidateLayoutForBoundsChange(const CGRect&) { return false; }
    virtual CGPoint targetContentOffsetForProposedContentOffsetWithScrollingVelocity(CGPoint proposed, CGPoint) {
        return proposed;
    }
    // Asks for prepareLayout before the next use.
    void invalidateLayout();
    bool needsPreparation() const { return invalid_; }
    void markPrepared() { invalid_ = false; }

    // For the collection view that uses the layout.
    void setCollectionView(const std::shared_ptr<UICollectionView>& view) { collectionView_ = view; }

private:
    std::weak_ptr<UICollectionView> collectionView_;
    bool invalid_ = true;
};

}  // namespace platform
