#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSIndexPath.h"
#include "platform/uikit/UICollectionViewFlowLayout.h"

namespace kestrin {

// The card grid's layout: section by section a header, then rows of equally
// sized cards spread evenly over the full width (the same gap left of the
// first card, between cards and right of the last), with one background of
// the kind "customBackground" under each row, short last rows included. Rows
// follow each other without a vertical gap. Every frame is computed once per
// layout pass; later queries only filter what was stored, and a rectangle
// query looks only at the frames around it (an index by top edge), so that a
// scroll step costs the same on a long grid as on a short one. A grid
// narrower than one card still lays out one card per row, starting at its
// left edge. Main thread.
class ItemCollectionLayout : public platform::UICollectionViewFlowLayout {
public:
    static constexpr const char* kRowBackgroundKind = "customBackground";
    static constexpr const char* kKeyCell = "keyCell";
    static constexpr const char* kKeyRowBackground = "keyRowBackground";
    static constexpr const char* kKeyHeader = "keyHeader";
    // Z order: row backgrounds under headers under cards.
    static constexpr long kRowBackgroundZIndex = 0;
    static constexpr long kHeaderZIndex = 1;
    static constexpr long kCellZIndex = 2;

    using AttributesByIndexPath = std::map<platform::NSIndexPath, platform::UICollectionViewLayoutAttributes>;

    void prepareLayout() override;
    // Every stored attribute whose frame meets the rectangle, in no fixed order.
    std::vector<platform::UICollectionViewLayoutAttributes> layoutAttributesForElementsInRect(
        const platform::CGRect& rect) override;
    // The stored cell of the index path, or none.
    std::optional<platform::UICollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(
        const platform::NSIndexPath& indexPath) override;
    // Headers and row backgrounds; one the last pass did not make is a header
    // at y 0 or a 20 x 20 background at the origin. Other kinds: none.
    std::optional<platform::UICollectionViewLayoutAttributes> layoutAttributesForSupplementaryViewOfKindAtIndexPath(
        const std::string& kind, const platform::NSIndexPath& indexPath) override;
    // The view's width, and at least half a point taller than the view.
    platform::CGSize collectionViewContentSize() override;
    bool shouldInvalidateLayoutForBoundsChange(const platform::CGRect& newBounds) override;

    // Cards per row for the view's width: at least one.
    long maxNbOfItemPerRow() const;
    // The equal gap around the cards of a full row (never negative).
    double realInteritemSpacing() const;
    // How many cards one screen height can show, a partly shown row included.
    long maxNumberOfItemsPerScreen() const;
    platform::CGSize itemSizeForSection(long section) const;

    platform::UICollectionViewLayoutAttributes basicCellLayoutAttributeForSection(const platform::NSIndexPath& indexPath,
                                                                                 platform::CGPoint position) const;
    // A header of the full width, as high as the collection view's delegate
    // answers for the section (else headerReferenceSize).
    platform::UICollectionViewLayoutAttributes basicHeaderLayoutAttributeForSection(const platform::NSIndexPath& indexPath,
                                                                                   double y) const;
    platform::UICollectionViewLayoutAttributes basicRowBackgroundLayoutAttributeForIndexPath(
        const platform::NSIndexPath& indexPath, const platform::CGRect& rect) const;
    // Copies the metrics of another flow layout.
    void setupFromOtherCollectionViewFlow(const platform::UICollectionViewFlowLayout& other);

    // The three dictionaries of the last pass, by their keys.
    const std::map<std::string, AttributesByIndexPath>& layoutInfo() const { return layoutInfo_; }
    double maxHeight() const { return maxHeight_; }
    // Kept for the owner; the layout does not use it.
    std::optional<platform::NSIndexPath> currentlySelectedIndexPath;

private:
    // A stored frame in the index: its top edge, the lowest bottom edge of it
    // and every frame before it in the index, and the stored attributes.
    struct IndexedFrame {
        double top = 0;
        double reach = 0;
        const platform::UICollectionViewLayoutAttributes* attributes = nullptr;
    };

    platform::CGSize viewSize() const;
    // Rebuilds the index by top edge from the stored attributes of each
    // dictionary of layoutInfo_, given in the dictionaries' order.
    void indexFrames(const std::vector<const std::vector<const platform::UICollectionViewLayoutAttributes*>*>& dictionaries);

    std::map<std::string, AttributesByIndexPath> layoutInfo_;
    // Points into layoutInfo_; rebuilt whenever it is replaced.
    std::vector<IndexedFrame> byTop_;
    double maxHeight_ = 0;
    platform::CGSize preparedFor_;
};

}  // namespace kestrin
