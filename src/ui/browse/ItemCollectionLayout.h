#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/NSIndexPath.h"
#include "platform/uikit/UICollectionViewFlowLayout.h"

namespace kestrin {

// The card grid's layout: section by section a header, then rows of equally
// sized cards spread evenly over the full width (the same gap left of the
// first card, between cards and right of the last), with one background of
// the kind "customBackground" under each row, short last rows included. Rows
// follow each other without a vertical gap. A layout pass works out where
// each section goes (its header's height asked of the delegate) and keeps no
// frame per card: a card's or a row's frame follows from its index, and a
// rectangle query works out only the rows around the rectangle, so that a
// pass and a scroll step cost the same on a long grid as on a short one. A
// grid narrower than one card still lays out one card per row, starting at
// its left edge. Main thread.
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

    // The three dictionaries of the last pass, by their keys: every frame it
    // lays out, made when asked for.
    const std::map<std::string, AttributesByIndexPath>& layoutInfo() const;
    double maxHeight() const { return maxHeight_; }
    // Kept for the owner; the layout does not use it.
    std::optional<platform::NSIndexPath> currentlySelectedIndexPath;

private:
    // Where a section went in the last pass: its header, then its rows of
    // cards of one size from `rowsTop` on.
    struct SectionPlace {
        platform::UICollectionViewLayoutAttributes header;
        double rowsTop = 0;
        long count = 0;
        long rows = 0;
        platform::CGSize card;
        double bottom() const { return rowsTop + static_cast<double>(rows) * card.height; }
    };

    platform::CGSize viewSize() const;
    platform::UICollectionViewLayoutAttributes cellOf(const SectionPlace& place, long section, long item) const;
    platform::UICollectionViewLayoutAttributes rowBackgroundOf(const SectionPlace& place, long section, long row) const;
    // The rows of the section a band from `top` to `bottom` can meet.
    std::pair<long, long> rowsAround(const SectionPlace& place, double top, double bottom) const;

    std::vector<SectionPlace> sections_;
    long perRow_ = 1;
    double gap_ = 0;
    double width_ = 0;
    double maxHeight_ = 0;
    platform::CGSize preparedFor_;
    mutable std::optional<std::map<std::string, AttributesByIndexPath>> layoutInfo_;
};

}  // namespace kestrin
