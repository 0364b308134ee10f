/*
 * Computes the frame of every item, header and footer in one pass, then answers queries from the
 * stored results. prepareLayout walks the sections in order, moving one running position along the
 * scrolling direction and another across the current line. The query methods read what that pass
 * stored, so they are current only after it has run again following a change in data, settings or
 * bounds size.
 */
#include "platform/uikit/UICollectionViewFlowLayout.h"

#include <algorithm>

#include "platform/uikit/UICollectionView.h"
#include "platform/uikit/UICollectionViewDelegate.h"

namespace platform {

void UICollectionViewFlowLayout::prepareLayout() {
    items_.clear();
    supplementary_.clear();
    auto view = collectionView();
    // The old frames are already cleared, so a layout without a view reports no elements.
    if (!view) return;
    // Null when there is no delegate or it is not the flow layout kind; the layout's own
    // properties then apply throughout.
    auto flow = std::dynamic_pointer_cast<UICollectionViewDelegateFlowLayout>(view->delegate());
    const bool vertical = scrollDirection == UICollectionViewScrollDirection::Vertical;
    const CGSize bounds = view->bounds().size;
    // Remembered so that a later bounds change can be compared with the size these frames were
    // made for.
    preparedFor_ = bounds;
    // "Along" is the scrolling direction; "across" the direction lines fill.
    const double available = vertical ? bounds.width : bounds.height;
    double along = 0;
    double extentAcross = 0;
    const long sections = view->numberOfSections();
    for (long s = 0; s < sections; ++s) {
        UIEdgeInsets inset = sectionInset;
        double lineSpacing = minimumLineSpacing;
        double itemSpacing = minimumInteritemSpacing;
        CGSize header = headerReferenceSize;
        CGSize footer = footerReferenceSize;
        if (flow) {
            const auto i = flow->collectionViewLayoutInsetForSectionAtIndex(*view, *this, s);
            if (i.top >= 0) inset = i;
            if (double v = flow->collectionViewLayoutMinimumLineSpacingForSectionAtIndex(*view, *this, s); v >= 0) lineSpacing = v;
            if (double v = flow->collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(*view, *this, s); v >= 0) itemSpacing = v;
            if (auto h = flow->collectionViewLayoutReferenceSizeForHeaderInSection(*view, *this, s); h.width >= 0) header = h;
            if (auto f = flow->collectionViewLayoutReferenceSizeForFooterInSection(*view, *this, s); f.width >= 0) footer = f;
        }
        const double headerAlong = vertical ? header.height : header.width;
        // A header with no extent in the scrolling direction gets no attributes and takes no
        // space.
        if (headerAlong > 0) {
            UICollectionViewLayoutAttributes a;
            a.indexPath = {s, 0};
            a.representedElementCategory = UICollectionElementCategory::SupplementaryView;
            a.representedElementKind = UICollectionElementKindSectionHeader;
            // Spans the full bounds across and ignores the section inset, which is added after the
            // header.
            a.frame = vertical ? CGRect{{0, along}, {bounds.width, headerAlong}} : CGRect{{along, 0}, {headerAlong, bounds.height}};
            supplementary_.push_back(a);
            along += headerAlong;
        }
        along += vertical ? inset.top : inset.left;
        const double startAcross = vertical ? inset.left : inset.top;
        const double endAcross = available - (vertical ? inset.right : inset.bottom);
        double across = startAcross;
        double lineDepth = 0;
        const long count = view->numberOfItemsInSection(s);
        for (long i = 0; i < count; ++i) {
            CGSize size = itemSize;
            if (flow) {
                const auto own = flow->collectionViewLayoutSizeForItemAtIndexPath(*view, *this, {s, i});
                // A size with either side negative is refused whole, never mixed with itemSize.
                if (own.width >= 0 && own.height >= 0) size = own;
            }
            const double sizeAcross = vertical ? size.width : size.height;
            const double sizeAlong = vertical ? size.height : size.width;
            // Starts a new line when the item would pass the end. With width 320, no insets, 50 by
            // 50 items and spacing 10, items start at 0, 60, 120, 180 and 240; the next would end
            // at 350, so it wraps and along grows by 50 + 10. The first test keeps an oversized
            // item from leaving an empty line before it, and the tiny tolerance stops rounding
            // from wrapping an item that fits exactly.
            if (across > startAcross && across + sizeAcross > endAcross + 1e-9) {
                along += lineDepth + lineSpacing;
                across = startAcross;
                lineDepth = 0;
            }
            UICollectionViewLayoutAttributes a;
            a.indexPath = {s, i};
            a.frame = vertical ? CGRect{{across, along}, size} : CGRect{{along, across}, size};
            items_[a.indexPath] = a;
            across += sizeAcross + itemSpacing;
            // The deepest item sets the depth of the line; shallower ones stay aligned to its
            // starting edge.
            lineDepth = std::max(lineDepth, sizeAlong);
            extentAcross = std::max(extentAcross, across - itemSpacing);
        }
        // Closes the last line without line spacing. An empty section has depth 0 and still takes
        // up its insets.
        along += lineDepth + (vertical ? inset.bottom : inset.right);
        const double footerAlong = vertical ? footer.height : footer.width;
        if (footerAlong > 0) {
            UICollectionViewLayoutAttributes a;
            a.indexPath = {s, 0};
            a.representedElementCategory = UICollectionElementCategory::SupplementaryView;
            a.representedElementKind = UICollectionElementKindSectionFooter;
            a.frame = vertical ? CGRect{{0, along}, {bounds.width, footerAlong}} : CGRect{{along, 0}, {footerAlong, bounds.height}};
            supplementary_.push_back(a);
            along += footerAlong;
        }
    }
    // Content grows in the scrolling direction alone; the other side equals the bounds.
    contentSize_ = vertical ? CGSize{bounds.width, along} : CGSize{along, bounds.height};
}

std::vector<UICollectionViewLayoutAttributes> UICollectionViewFlowLayout::layoutAttributesForElementsInRect(
    const CGRect& rect) {
    std::vector<UICollectionViewLayoutAttributes> out;
    // Checks every stored frame, so the cost grows with the total number of items, not with those
    // in view.
    for (const auto& [ip, a] : items_) {
        if (CGRectIntersectsRect(a.frame, rect)) out.push_back(a);
    }
    for (const auto& a : supplementary_) {
        if (CGRectIntersectsRect(a.frame, rect)) out.push_back(a);
    }
    return out;
}

std::optional<UICollectionViewLayoutAttributes> UICollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(
    const NSIndexPath& ip) {
    auto it = items_.find(ip);
    if (it == items_.end()) return std::nullopt;
    return it->second;
}

std::optional<UICollectionViewLayoutAttributes> UICollectionViewFlowLayout::layoutAttributesForSupplementaryViewOfKindAtIndexPath(
    const std::string& kind, const NSIndexPath& ip) {
    for (const auto& a : supplementary_) {
        // The item part of the path is ignored, since a section has at most one header and one
        // footer.
        if (a.representedElementKind == kind && a.indexPath.section == ip.section) return a;
    }
    return std::nullopt;
}

bool UICollectionViewFlowLayout::shouldInvalidateLayoutForBoundsChange(const CGRect& newBounds) {
    // Compares sizes only, so a change of origin alone keeps the prepared frames.
    return newBounds.size != preparedFor_;
}

}  // namespace platform
