#include "ui/browse/ItemCollectionLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/uikit/UICollectionView.h"
#include "platform/uikit/UICollectionViewDelegateFlowLayout.h"
#include "ui/common/UICollectionViewFlowLayout+Setup.h"

namespace kestrin {

using platform::CGPoint;
using platform::CGRect;
using platform::CGSize;
using platform::NSIndexPath;
using platform::UICollectionViewLayoutAttributes;

CGSize ItemCollectionLayout::viewSize() const {
    auto view = collectionView();
    return view ? view->frame().size : CGSize{};
}

long ItemCollectionLayout::maxNbOfItemPerRow() const {
    const double width = viewSize().width;
    const double s = minimumInteritemSpacing;
    const double w = itemSize.width;
    if (w + s <= 0) return 1;
    return std::max(1L, static_cast<long>(std::floor((width - s) / (w + s))));
}

double ItemCollectionLayout::realInteritemSpacing() const {
    const long n = maxNbOfItemPerRow();
    return std::max(0.0, (viewSize().width - static_cast<double>(n) * itemSize.width) / static_cast<double>(n + 1));
}

long ItemCollectionLayout::maxNumberOfItemsPerScreen() const {
    const double rowHeight = itemSize.height + realInteritemSpacing();
    if (rowHeight <= 0) return maxNbOfItemPerRow();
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

namespace {

using AttributesByIndexPath = ItemCollectionLayout::AttributesByIndexPath;

// Stores attributes in a dictionary whose keys all come after those already
// there, in nodes of the last pass while it has some: a new pass over a long
// grid then allocates and frees nothing per frame.
class FrameStore {
public:
    FrameStore(AttributesByIndexPath& into, AttributesByIndexPath&& spare) : into_(into), spare_(std::move(spare)) {}

    void add(const NSIndexPath& indexPath, UICollectionViewLayoutAttributes&& attributes) {
        if (spare_.empty()) {
            added_.push_back(&into_.emplace_hint(into_.end(), indexPath, std::move(attributes))->second);
            return;
        }
        auto node = spare_.extract(spare_.begin());
        node.key() = indexPath;
        node.mapped() = std::move(attributes);
        added_.push_back(&into_.insert(into_.end(), std::move(node))->second);
    }
    // The attributes stored, in the dictionary's order (that of their addition).
    const std::vector<const UICollectionViewLayoutAttributes*>& added() const { return added_; }

private:
    AttributesByIndexPath& into_;
    AttributesByIndexPath spare_;
    std::vector<const UICollectionViewLayoutAttributes*> added_;
};

// The dictionary of `key` taken out of the last pass (empty when it had none).
AttributesByIndexPath takeLast(std::map<std::string, AttributesByIndexPath>& layoutInfo, const char* key) {
    auto found = layoutInfo.find(key);
    return found == layoutInfo.end() ? AttributesByIndexPath() : std::move(found->second);
}

}  // namespace

void ItemCollectionLayout::prepareLayout() {
    AttributesByIndexPath cells;
    AttributesByIndexPath backgrounds;
    AttributesByIndexPath headers;
    FrameStore cellStore(cells, takeLast(layoutInfo_, kKeyCell));
    FrameStore backgroundStore(backgrounds, takeLast(layoutInfo_, kKeyRowBackground));
    FrameStore headerStore(headers, takeLast(layoutInfo_, kKeyHeader));
    double y = 0;
    auto view = collectionView();
    preparedFor_ = viewSize();
    if (view) {
        const double gap = realInteritemSpacing();
        const double width = preparedFor_.width;
        const long perRow = maxNbOfItemPerRow();
        const long sections = view->numberOfSections();
        for (long s = 0; s < sections; ++s) {
            auto header = basicHeaderLayoutAttributeForSection({s, 0}, y);
            y += header.frame.size.height;
            // Every key comes after those already stored: each goes in at the end.
            headerStore.add(NSIndexPath{s, 0}, std::move(header));
            const long count = view->numberOfItemsInSection(s);
            if (count == 0) continue;
            const double h = itemSizeForSection(s).height;
            long row = 0;
            long inRow = 0;
            double x = 0;
            for (long i = 0; i < count; ++i) {
                if (inRow == perRow) {
                    y += h;
                    backgroundStore.add(NSIndexPath{s, row},
                                        basicRowBackgroundLayoutAttributeForIndexPath({s, row}, {{0, y - h}, {width, h}}));
                    ++row;
                    inRow = 0;
                    x = 0;
                }
                auto cell = basicCellLayoutAttributeForSection({s, i}, {x + gap, y});
                x += gap + cell.frame.size.width;
                cellStore.add(NSIndexPath{s, i}, std::move(cell));
                ++inRow;
            }
            y += h;
            backgroundStore.add(NSIndexPath{s, row},
                                basicRowBackgroundLayoutAttributeForIndexPath({s, row}, {{0, y - h}, {width, h}}));
        }
    }
    layoutInfo_.clear();
    layoutInfo_.emplace(kKeyCell, std::move(cells));
    layoutInfo_.emplace(kKeyRowBackground, std::move(backgrounds));
    layoutInfo_.emplace(kKeyHeader, std::move(headers));
    maxHeight_ = y;
    // The stored attributes dictionary by dictionary, in the order of their keys.
    std::map<std::string, const std::vector<const UICollectionViewLayoutAttributes*>*> inKeyOrder = {
        {kKeyCell, &cellStore.added()}, {kKeyRowBackground, &backgroundStore.added()}, {kKeyHeader, &headerStore.added()}};
    std::vector<const std::vector<const UICollectionViewLayoutAttributes*>*> dictionaries;
    for (const auto& [key, added] : inKeyOrder) dictionaries.push_back(added);
    indexFrames(dictionaries);
}

void ItemCollectionLayout::indexFrames(
    const std::vector<const std::vector<const UICollectionViewLayoutAttributes*>*>& dictionaries) {
    byTop_.clear();
    size_t count = 0;
    for (const auto* attributes : dictionaries) count += attributes->size();
    byTop_.reserve(count);
    const auto byTopEdge = [](const IndexedFrame& a, const IndexedFrame& b) { return a.top < b.top; };
    // Each dictionary is most often in this order already: they are then
    // merged, which leaves frames of equal top edge in the order a stable
    // sort of them all would.
    bool eachInOrder = true;
    for (const auto* attributes : dictionaries) {
        const size_t start = byTop_.size();
        for (const auto* a : *attributes) byTop_.push_back({platform::CGRectGetMinY(a->frame), 0, a});
        const auto first = byTop_.begin() + static_cast<std::ptrdiff_t>(start);
        eachInOrder = eachInOrder && std::is_sorted(first, byTop_.end(), byTopEdge);
        if (eachInOrder) std::inplace_merge(byTop_.begin(), first, byTop_.end(), byTopEdge);
    }
    if (!eachInOrder) std::stable_sort(byTop_.begin(), byTop_.end(), byTopEdge);
    // The reach only grows along the index, whatever the frames' heights:
    // a binary search on it finds the first frame that can reach a rectangle.
    double reach = -std::numeric_limits<double>::infinity();
    for (auto& frame : byTop_) {
        reach = std::max(reach, platform::CGRectGetMaxY(frame.attributes->frame));
        frame.reach = reach;
    }
}

std::vector<UICollectionViewLayoutAttributes> ItemCollectionLayout::layoutAttributesForElementsInRect(const CGRect& rect) {
    std::vector<UICollectionViewLayoutAttributes> found;
    const double top = platform::CGRectGetMinY(rect), bottom = platform::CGRectGetMaxY(rect);
    // No frame before `first` reaches below the rectangle's top, and once one
    // starts at or below its bottom so do all that follow: neither kind can
    // intersect it.
    auto first = std::partition_point(byTop_.begin(), byTop_.end(),
                                      [top](const IndexedFrame& frame) { return frame.reach <= top; });
    for (auto it = first; it != byTop_.end() && it->top < bottom; ++it) {
        if (platform::CGRectIntersectsRect(it->attributes->frame, rect)) found.push_back(*it->attributes);
    }
    return found;
}

std::optional<UICollectionViewLayoutAttributes> ItemCollectionLayout::layoutAttributesForItemAtIndexPath(
    const NSIndexPath& indexPath) {
    auto cells = layoutInfo_.find(kKeyCell);
    if (cells == layoutInfo_.end()) return std::nullopt;
    auto found = cells->second.find(indexPath);
    if (found == cells->second.end()) return std::nullopt;
    return found->second;
}

std::optional<UICollectionViewLayoutAttributes> ItemCollectionLayout::layoutAttributesForSupplementaryViewOfKindAtIndexPath(
    const std::string& kind, const NSIndexPath& indexPath) {
    auto stored = [&](const char* key) -> std::optional<UICollectionViewLayoutAttributes> {
        auto dictionary = layoutInfo_.find(key);
        if (dictionary == layoutInfo_.end()) return std::nullopt;
        auto found = dictionary->second.find(indexPath);
        if (found == dictionary->second.end()) return std::nullopt;
        return found->second;
    };
    if (kind == platform::UICollectionElementKindSectionHeader) {
        if (auto a = stored(kKeyHeader)) return a;
        return basicHeaderLayoutAttributeForSection(indexPath, 0);
    }
    if (kind == kRowBackgroundKind) {
        if (auto a = stored(kKeyRowBackground)) return a;
        return basicRowBackgroundLayoutAttributeForIndexPath(indexPath, {{0, 0}, {20, 20}});
    }
    return std::nullopt;
}

CGSize ItemCollectionLayout::collectionViewContentSize() {
    const CGSize size = viewSize();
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
