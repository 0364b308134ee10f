#pragma once

#include <map>
#include <vector>

#include "platform/uikit/UICollectionViewLayout.h"

namespace platform {

enum class UICollectionViewScrollDirection { Vertical = 0, Horizontal };

// Items in lines: left to right then down (vertical scrolling), or top to
// bottom then right (horizontal), with spacing and section insets, and
// optional section headers and footers. The collection view's delegate may
// give sizes per item and spacing per section (UICollectionViewDelegateFlowLayout).
class UICollectionViewFlowLayout : public UICollectionViewLayout {
public:
    CGSize itemSize{50, 50};
    CGSize estimatedItemSize;
    double minimumLineSpacing = 10;
    double minimumInteritemSpacing = 10;
    UIEdgeInsets sectionInset;
    UICollectionViewScrollDirection scrollDirection = UICollectionViewScrollDirection::Vertical;
    CGSize headerReferenceSize;
    CGSize footerReferenceSize;

    void prepareLayout() override;
    CGSize collectionViewContentSize() override { return contentSize_; }
    std::vector<UICollectionViewLayoutAttributes> layoutAttributesForElementsInRect(const CGRect& rect) override;
    std::optional<UICollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(const NSIndexPath& ip) override;
    std::optional<UICollectionViewLayoutAttributes> layoutAttributesForSupplementaryViewOfKindAtIndexPath(
        const std::string& kind, const NSIndexPath& ip) override;
    bool shouldInvalidateLayoutForBoundsChange(const CGRect& newBounds) override;

private:
    std::map<NSIndexPath, UICollectionViewLayoutAttributes> items_;
    std::vector<UICollectionViewLayoutAttributes> supplementary_;
    CGSize contentSize_;
    CGSize preparedFor_;
};

}  // namespace platform
