/*
 * Places the cells of section 0 in one pass and answers layout queries from the stored result.
 * prepareLayout gets each cell's size through the delegate, then fills layoutInfo_ and
 * contentSize_; the lookups only read these, so they find nothing until it has run. preparedFor_
 * keeps the bounds size that was used, so a scroll, which moves only the origin, asks for no new
 * layout.
 */
#include "ui/auth/LoginViewFlowLayout.h"

#include <algorithm>

#include "platform/dispatch/MainQueueCheck.h"
#include "platform/uikit/UICollectionView.h"
#include "ui/common/UICollectionViewFlowLayout+Setup.h"

namespace kestrin {

LoginViewFlowLayout::Attributes LoginViewFlowLayout::basicLayoutAttributeForIndexPath(const platform::NSIndexPath& index) {
    Attributes attributes;
    attributes.indexPath = index;
    // Set before the delegate is asked, so it can adjust from the item size; without a delegate
    // the cell keeps this frame.
    attributes.frame = platform::CGRect{{0, 0}, itemSize};
    if (auto d = delegate()) d->itemAttribute(attributes, index);
    return attributes;
}

void LoginViewFlowLayout::prepareLayout() {
    platform::assertMainQueue();
    // Old results go before the view is checked, so a layout without a collection view reports no
    // cells instead of stale ones.
    layoutInfo_.clear();
    contentSize_ = {};
    preparedFor_ = {};
    auto view = collectionView();
    if (!view) return;
    preparedFor_ = view->bounds().size;
    const double width = view->bounds().size.width;
    const long count = view->numberOfItemsInSection(0);
    auto& cells = layoutInfo_[kMainCell];
    double x = sectionInset.left;
    double y = sectionInset.top;
    double bottom = y;
    // With width 320, side insets 10, spacing 10 and cells 90 wide, x runs 10, 110, 210. The third
    // cell gives 210 + 90 + 10 + 10 = 320, not over the width, and stays; the fourth, at 310,
    // wraps.
    for (long item = 0; item < count; ++item) {
        const auto index = platform::NSIndexPath::indexPathForItem(item, 0);
        Attributes attributes = basicLayoutAttributeForIndexPath(index);
        const auto size = attributes.frame.size;
        // A cell that would run into the right inset starts a new row; the
        // first cell of a row stays, so a too-wide cell never leaves an empty row.
        if (x > sectionInset.left && x + size.width + minimumInteritemSpacing + sectionInset.right > width) {
            x = sectionInset.left;
            y += size.height + minimumLineSpacing;
        }
        attributes.frame.origin = {x, y};
        x += size.width + minimumInteritemSpacing;
        // Keeps the lowest edge so far, as the delegate may give cells different heights. With no
        // cells it stays at the top inset.
        bottom = std::max(bottom, y + size.height);
        cells[index] = attributes;
    }
    contentSize_ = {width, bottom + sectionInset.bottom};
}

std::optional<LoginViewFlowLayout::Attributes> LoginViewFlowLayout::layoutAttributesForItemAtIndexPath(
    const platform::NSIndexPath& index) {
    const auto cells = layoutInfo_.find(kMainCell);
    if (cells == layoutInfo_.end()) return std::nullopt;
    const auto found = cells->second.find(index);
    if (found == cells->second.end()) return std::nullopt;
    return found->second;
}

std::vector<LoginViewFlowLayout::Attributes> LoginViewFlowLayout::layoutAttributesForElementsInRect(
    const platform::CGRect& rect) {
    std::vector<Attributes> found;
    for (const auto& [kind, cells] : layoutInfo_)
        for (const auto& [index, attributes] : cells)
            if (platform::CGRectIntersectsRect(attributes.frame, rect)) found.push_back(attributes);
    return found;
}

bool LoginViewFlowLayout::shouldInvalidateLayoutForBoundsChange(const platform::CGRect& newBounds) {
    return newBounds.size != preparedFor_;
}

void LoginViewFlowLayout::setupFromOtherCollectionViewFlow(const platform::UICollectionViewFlowLayout& other) {
    Setup::setupFromOtherCollectionViewFlow(*this, other);
}

}  // namespace kestrin
