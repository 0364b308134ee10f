/*
 * Lays out sections from top to bottom, each a header followed by rows of equally sized cards with
 * a background behind every row. prepareLayout stores only one SectionPlace per section along with
 * the shared column figures; frames of cards and backgrounds are computed from these when asked
 * for. Queries by rectangle or index path thus depend on the last pass, and a change of the view's
 * size calls for a new one. The complete table of attributes is built only if layoutInfo is
 * called.
 */
#include "ui/browse/ItemCollectionLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/uikit/UICollectionView.h"
#include "platform/uikit/UICollectionViewDelegateFlowLayout.h"
#include "ui/common/UICollectionViewFlowLayout+Setup.h"

namespace kestrin {

using platform::CGPoint;
using platform::CGRect;
using platform::CGSize;
using platform::NSIndexPath;
using platform::UICollectionViewLayoutAttributes;

// Without a collection view the size is zero, and the methods below have to cope with that.
CGSize ItemCollectionLayout::viewSize() const {
    auto view = collectionView();
    return view ? view->frame().size : CGSize{};
}

// Finds the largest n for which n cards and n + 1 gaps of the minimum spacing fit the width. With
// width 320, spacing 10 and cards of 100 this is floor(310 / 110) = 2. The result is at least 1,
// even for a view narrower than a card, so callers may divide by it.
long ItemCollectionLayout::maxNbOfItemPerRow() const {
    const double width = viewSize().width;
    const double s = minimumInteritemSpacing;
    const double w = itemSize.width;
    if (w + s <= 0) return 1;
    return std::max(1L, static_cast<long>(std::floor((width - s) / (w + s))));
}

// Shares the width left over by the cards equally among the gaps, both outer edges included: (320
// - 2 * 100) / 3 = 40. A card wider than the view would make this negative, hence the floor at 0.
double ItemCollectionLayout::realInteritemSpacing() const {
    const long n = maxNbOfItemPerRow();
    return std::max(0.0, (viewSize().width - static_cast<double>(n) * itemSize.width) / static_cast<double>(n + 1));
}

long ItemCollectionLayout::maxNumberOfItemsPerScreen() const {
    const double rowHeight = itemSize.height + realInteritemSpacing();
    if (rowHeight <= 0) return maxNbOfItemPerRow();
    // The extra row accounts for rows cut at the top and bottom edges. With a height of 480, a row
    // height of 120 and 2 cards per row this gives (4 + 1) * 2 = 10.
    return (static_cast<long>(std::floor(viewSize().height / rowHeight)) + 1) * maxNbOfItemPerRow();
}

CGSize ItemCollectionLayout::itemSizeForSection(long) const { return itemSize; }

UICollectionViewLayoutAttributes ItemCollectionLayout::basicCellLayoutAttributeForSection(const NSIndexPath& indexPath,
                                                                                         CGPoint position) const {
    UICollectionViewLayoutAttributes a;
    a.indexPath = indexPath;
    a.frame = {position, itemSizeForSection(indexPath.section)};
    a.zIndex = kCellZIndex;
    return a;
}

// A delegate that is also a flow layout delegate may set the height per section. Zero is accepted
// as an answer, while a negative height keeps headerReferenceSize. Only the height is taken from
// the answer; the width is that of the view.
UICollectionViewLayoutAttributes ItemCollectionLayout::basicHeaderLayoutAttributeForSection(const NSIndexPath& indexPath,
                                                                                           double y) const {
    double height = headerReferenceSize.height;
    if (auto view = collectionView()) {
        if (auto flow = std::dynamic_pointer_cast<platform::UICollectionViewDelegateFlowLayout>(view->delegate())) {
            // The delegate's question takes a layout it may not change.
            auto& self = const_cast<ItemCollectionLayout&>(*this);
            const CGSize answer = flow->collectionViewLayoutReferenceSizeForHeaderInSection(*view, self, indexPath.section);
            if (answer.height >= 0) height = answer.height;
        }
    }
    UICollectionViewLayoutAttributes a;
    a.indexPath = indexPath;
    a.representedElementCategory = platform::UICollectionElementCategory::SupplementaryView;
    a.representedElementKind = platform::UICollectionElementKindSectionHeader;
    a.frame = {{0, y}, {viewSize().width, height}};
    a.zIndex = kHeaderZIndex;
    return a;
}

UICollectionViewLayoutAttributes ItemCollectionLayout::basicRowBackgroundLayoutAttributeForIndexPath(
    const NSIndexPath& indexPath, const CGRect& rect) const {
    UICollectionViewLayoutAttributes a;
    a.indexPath = indexPath;
    a.representedElementCategory = platform::UICollectionElementCategory::SupplementaryView;
    a.representedElementKind = kRowBackgroundKind;
    a.frame = rect;
    a.zIndex = kRowBackgroundZIndex;
    return a;
}

// Uses gap_ and perRow_ as the last pass left them, so that cards agree with the stored section
// places. With 2 per row, a gap of 40 and cards of 100, item 5 falls in row 2, column 1, at x = 40
// + 1 * 140 = 180, which leaves 40 on its right. Rows follow each other with no vertical gap.
UICollectionViewLayoutAttributes ItemCollectionLayout::cellOf(const SectionPlace& place, long section,
                                                              long item) const {
    const long row = item / perRow_;
    const long column = item % perRow_;
    const CGPoint position{gap_ + static_cast<double>(column) * (gap_ + place.card.width),
                           place.rowsTop + static_cast<double>(row) * place.card.height};
    UICollectionViewLayoutAttributes a;
    a.indexPath = {section, item};
    a.frame = {position, place.card};
    a.zIndex = kCellZIndex;
    return a;
}

// The second number of the index path is here a row of cards, not an item. The background spans
// the whole view width, outer gaps included.
UICollectionViewLayoutAttributes ItemCollectionLayout::rowBackgroundOf(const SectionPlace& place, long section,
                                                                       long row) const {
    const double h = place.card.height;
    return basicRowBackgroundLayoutAttributeForIndexPath(
        {section, row}, {{0, place.rowsTop + static_cast<double>(row) * h}, {width_, h}});
}

// Gives an inclusive range of rows to examine, wider than needed, as the caller still tests each
// frame. With rowsTop 50, height 100, 10 rows and a band from 260 to 480, first is 2 - 1 = 1 and
// last is 4 + 1 = 5. {0, -1} stands for no rows.
std::pair<long, long> ItemCollectionLayout::rowsAround(const SectionPlace& place, double top, double bottom) const {
    const double h = place.card.height;
    if (place.rows == 0) return {0, -1};
    // Without a positive height there is nothing to divide by, so every row is examined.
    if (!(h > 0)) return {0, place.rows - 1};
    // One row more on each side: rows that only touch the band are looked at too.
    const double first = std::floor((top - place.rowsTop) / h) - 1;
    const double last = std::floor((bottom - place.rowsTop) / h) + 1;
    const double lastRow = static_cast<double>(place.rows - 1);
    // Clamped while still double, so that a very large rectangle cannot overflow the conversion to
    // long. The lower limit of -1 for last lets a band far above the rows give an empty range.
    return {static_cast<long>(std::clamp(first, 0.0, lastRow)), static_cast<long>(std::clamp(last, -1.0, lastRow))};
}

// Walks the sections once, carrying y from the bottom of one to the top of the next.
void ItemCollectionLayout::prepareLayout() {
    // The places are made aside and kept at the end: asking the view for its
    // sections may run a pass of its own meanwhile.
    std::vector<SectionPlace> sections;
    double y = 0;
    auto view = collectionView();
    const CGSize size = viewSize();
    const double gap = realInteritemSpacing();
    const long perRow = maxNbOfItemPerRow();
    if (view) {
        const long count = view->numberOfSections();
        sections.reserve(static_cast<size_t>(std::max(0L, count)));
        for (long s = 0; s < count; ++s) {
            SectionPlace place;
            place.header = basicHeaderLayoutAttributeForSection({s, 0}, y);
            place.rowsTop = y + place.header.frame.size.height;
            place.count = std::max(0L, view->numberOfItemsInSection(s));
            // Rounds up so that a partly filled row counts: 5 cards at 2 per row make 3 rows. An
            // empty section has 0 rows, but still its header.
            place.rows = (place.count + perRow - 1) / perRow;
            place.card = itemSizeForSection(s);
            y = place.bottom();
            sections.push_back(std::move(place));
        }
    }
    // From here on the members are replaced together, with no call to the view or its delegate in
    // between, so a query cannot meet sections of one pass with the columns of another. The cached
    // table belongs to the old places and is dropped with them.
    sections_ = std::move(sections);
    layoutInfo_.reset();
    preparedFor_ = size;
    width_ = size.width;
    gap_ = gap;
    perRow_ = perRow;
    maxHeight_ = y;
}

// Built on the first call after a pass and then kept; the returned reference holds until the next
// prepareLayout drops the table. The work grows with the number of cards, which is why the queries
// below compute from sections_ instead.
const std::map<std::string, ItemCollectionLayout::AttributesByIndexPath>& ItemCollectionLayout::layoutInfo() const {
    if (layoutInfo_) return *layoutInfo_;
    AttributesByIndexPath cells;
    AttributesByIndexPath backgrounds;
    AttributesByIndexPath headers;
    for (size_t s = 0; s < sections_.size(); ++s) {
        const SectionPlace& place = sections_[s];
        const long section = static_cast<long>(s);
        headers.emplace(NSIndexPath{section, 0}, place.header);
        for (long i = 0; i < place.count; ++i) cells.emplace(NSIndexPath{section, i}, cellOf(place, section, i));
        for (long r = 0; r < place.rows; ++r)
            backgrounds.emplace(NSIndexPath{section, r}, rowBackgroundOf(place, section, r));
    }
    layoutInfo_.emplace();
    layoutInfo_->emplace(kKeyCell, std::move(cells));
    layoutInfo_->emplace(kKeyRowBackground, std::move(backgrounds));
    layoutInfo_->emplace(kKeyHeader, std::move(headers));
    return *layoutInfo_;
}

std::vector<UICollectionViewLayoutAttributes> ItemCollectionLayout::layoutAttributesForElementsInRect(const CGRect& rect) {
    std::vector<UICollectionViewLayoutAttributes> found;
    // Each found frame with the rank of its kind: frames of one top edge go
    // cards first, then headers, then row backgrounds.
    std::vector<int> ranks;
    // Adds to found and ranks together, since the sort below reads both by the same index.
    const auto keep = [&](UICollectionViewLayoutAttributes&& a, int rank) {
        if (!platform::CGRectIntersectsRect(a.frame, rect)) return;
        found.push_back(std::move(a));
        ranks.push_back(rank);
    };
    const double top = platform::CGRectGetMinY(rect), bottom = platform::CGRectGetMaxY(rect);
    for (size_t s = 0; s < sections_.size(); ++s) {
        const SectionPlace& place = sections_[s];
        const long section = static_cast<long>(s);
        // Sections are stacked downwards, so once a header starts below the rectangle the later
        // ones do too.
        if (place.header.frame.origin.y > bottom) break;
        // The section's end is the lower of its rows' and its header's bottom, so a section
        // without cards is still considered for its header.
        if (std::max(place.bottom(), platform::CGRectGetMaxY(place.header.frame)) < top) continue;
        keep(UICollectionViewLayoutAttributes(place.header), 1);
        const auto [first, last] = rowsAround(place, top, bottom);
        for (long r = first; r <= last; ++r) {
            // The last row may be incomplete: with 5 cards at 2 per row, row 2 ends at item 5 and
            // not 6.
            const long end = std::min(place.count, (r + 1) * perRow_);
            for (long i = r * perRow_; i < end; ++i) keep(cellOf(place, section, i), 0);
            keep(rowBackgroundOf(place, section, r), 2);
        }
    }
    // Sorts indexes rather than attributes, because the comparison needs the rank kept beside each
    // one. The sort is stable, so cards of one row stay in item order. Attributes are moved out
    // only afterwards, as the comparison still reads them.
    std::vector<size_t> order(found.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const double ta = platform::CGRectGetMinY(found[a].frame), tb = platform::CGRectGetMinY(found[b].frame);
        return ta != tb ? ta < tb : ranks[a] < ranks[b];
    });
    std::vector<UICollectionViewLayoutAttributes> sorted;
    sorted.reserve(found.size());
    for (size_t i : order) sorted.push_back(std::move(found[i]));
    return sorted;
}

// An index outside the last pass yields nothing, so a card added since then has no attributes
// until the layout is prepared again.
std::optional<UICollectionViewLayoutAttributes> ItemCollectionLayout::layoutAttributesForItemAtIndexPath(
    const NSIndexPath& indexPath) {
    if (indexPath.section < 0 || static_cast<size_t>(indexPath.section) >= sections_.size()) return std::nullopt;
    const SectionPlace& place = sections_[static_cast<size_t>(indexPath.section)];
    if (indexPath.row < 0 || indexPath.row >= place.count) return std::nullopt;
    return cellOf(place, indexPath.section, indexPath.row);
}

// Unlike cards, the two known kinds get attributes even for an index outside the last pass: a
// header at y 0, or a background of 20 by 20 at the origin. Another kind yields nothing.
std::optional<UICollectionViewLayoutAttributes> ItemCollectionLayout::layoutAttributesForSupplementaryViewOfKindAtIndexPath(
    const std::string& kind, const NSIndexPath& indexPath) {
    const SectionPlace* place = indexPath.section >= 0 && static_cast<size_t>(indexPath.section) < sections_.size()
                                    ? &sections_[static_cast<size_t>(indexPath.section)]
                                    : nullptr;
    if (kind == platform::UICollectionElementKindSectionHeader) {
        if (place && indexPath.row == 0) return place->header;
        return basicHeaderLayoutAttributeForSection(indexPath, 0);
    }
    if (kind == kRowBackgroundKind) {
        if (place && indexPath.row >= 0 && indexPath.row < place->rows)
            return rowBackgroundOf(*place, indexPath.section, indexPath.row);
        return basicRowBackgroundLayoutAttributeForIndexPath(indexPath, {{0, 0}, {20, 20}});
    }
    return std::nullopt;
}

CGSize ItemCollectionLayout::collectionViewContentSize() {
    const CGSize size = viewSize();
    // Keeps the content at least half a point taller than the view, so that it can scroll
    // vertically even with few cards: a view of 480 holding 300 of content reports 480.5.
    return {size.width, std::max(maxHeight_, size.height + 0.5)};
}

bool ItemCollectionLayout::shouldInvalidateLayoutForBoundsChange(const CGRect& newBounds) {
    // A new size redoes the pass; scrolling keeps it.
    return newBounds.size.width != preparedFor_.width || newBounds.size.height != preparedFor_.height;
}

void ItemCollectionLayout::setupFromOtherCollectionViewFlow(const platform::UICollectionViewFlowLayout& other) {
    Setup::setupFromOtherCollectionViewFlow(*this, other);
}

}  // namespace kestrin
