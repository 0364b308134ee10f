/*
 * Shows the items of a data source as cells placed by a layout object, keeping views just for what
 * lies in the visible rectangle. reloadData reads the item counts into counts_, and
 * updateVisibleCells then compares what the layout wants with what is shown, recycling and
 * requesting views as needed; scrolling and layout passes run that comparison again. Selection is
 * kept as index paths, so it outlives the cells. Edits gather in pending_ and are applied when the
 * outermost batch ends, with a full reload as the fallback. The object must be owned by a
 * shared_ptr, since many methods call shared_from_this.
 */
#include "platform/uikit/UICollectionView.h"

#include <algorithm>

#include "platform/log/DDLog.h"
#include "platform/uikit/UICollectionViewCell.h"
#include "platform/uikit/UICollectionViewDataSource.h"
#include "platform/uikit/UICollectionViewDelegate.h"
#include "platform/uikit/UICollectionViewLayout.h"
#include "platform/uikit/UINib.h"
#include "platform/uikit/UITouch.h"

namespace platform {

namespace {

bool contains(const std::vector<NSIndexPath>& list, const NSIndexPath& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

UICollectionView::UICollectionView(const CGRect& frame, std::shared_ptr<UICollectionViewLayout> layout)
    : UIScrollView(frame), layout_(std::move(layout)) {}

UICollectionView::~UICollectionView() = default;

// The animation flag is ignored. The new layout is invalidated so that it prepares itself for this
// view, and cells are placed again at once if data was already loaded; otherwise the first load
// does it.
void UICollectionView::setCollectionViewLayout(std::shared_ptr<UICollectionViewLayout> layout, bool) {
    layout_ = std::move(layout);
    if (layout_) {
        layout_->setCollectionView(std::static_pointer_cast<UICollectionView>(shared_from_this()));
        layout_->invalidateLayout();
    }
    if (loaded_) updateVisibleCells();
}

void UICollectionView::setDataSource(const std::shared_ptr<UICollectionViewDataSource>& dataSource) {
    dataSource_ = dataSource;
    // Clearing the flag makes the next layout pass, or the next query that calls ensureLoaded,
    // read the new source from scratch. Until then the old cells stay on screen.
    loaded_ = false;
    setNeedsLayout();
}

void UICollectionView::setDelegate(const std::shared_ptr<UICollectionViewDelegate>& delegate) {
    delegate_ = delegate;
    // The scroll view keeps its own reference for the scrolling callbacks, so both must be set.
    // The layout is invalidated because a layout may take its measures from the delegate, as flow
    // layouts do.
    UIScrollView::setDelegate(delegate);
    if (layout_) layout_->invalidateLayout();
}

// MARK: registration and reuse

void UICollectionView::registerClassForCell(CellFactory factory, const std::string& reuseIdentifier) {
    cells_.registerFactory(reuseIdentifier, std::move(factory));
}

void UICollectionView::registerNibForCell(const std::shared_ptr<UINib>& nib, const std::string& reuseIdentifier) {
    // A null nib withdraws the registration for this identifier.
    if (!nib) {
        cells_.unregisterFactory(reuseIdentifier);
        return;
    }
    // The factory holds the nib by shared_ptr, so the nib lives as long as the registration. The
    // first collection view cell among its top-level objects is used; without one the result is
    // null.
    cells_.registerFactory(reuseIdentifier, [nib](const std::string&) -> std::shared_ptr<UICollectionViewCell> {
        for (const auto& view : nib->instantiateWithOwner(nullptr)) {
            if (auto cell = std::dynamic_pointer_cast<UICollectionViewCell>(view)) return cell;
        }
        DDLogError("The nib '{}' holds no collection view cell", nib->name());
        return nullptr;
    });
}

void UICollectionView::registerClassForSupplementaryViewOfKind(ViewFactory factory, const std::string& kind,
                                                               const std::string& reuseIdentifier) {
    // Kind and identifier together form the key, so a header and a footer can share an identifier.
    // The dequeue method must build the key in the same way.
    views_.registerFactory(kind + "|" + reuseIdentifier, std::move(factory));
}

// The index path serves the log message alone. The result can be null, and an error is logged here
// just for a missing registration; a registered factory that yields nothing has to report that
// itself, as the nib factory does.
std::shared_ptr<UICollectionViewCell> UICollectionView::dequeueReusableCellWithReuseIdentifierForIndexPath(
    const std::string& reuseIdentifier, const NSIndexPath& indexPath) {
    auto cell = cells_.dequeue(reuseIdentifier, reuseIdentifier);
    if (!cell && !cells_.isRegistered(reuseIdentifier)) {
        DDLogError("could not dequeue a cell with identifier {} for item {}: a nib or a class must be registered",
                   reuseIdentifier, indexPath.description());
    }
    return cell;
}

std::shared_ptr<UICollectionReusableView>
UICollectionView::dequeueReusableSupplementaryViewOfKindWithReuseIdentifierForIndexPath(
    const std::string& kind, const std::string& reuseIdentifier, const NSIndexPath& indexPath) {
    const std::string key = kind + "|" + reuseIdentifier;
    auto view = views_.dequeue(key, reuseIdentifier);
    if (!view && !views_.isRegistered(key)) {
        DDLogError("could not dequeue a view of kind {} with identifier {} for {}", kind, reuseIdentifier,
                   indexPath.description());
    }
    return view;
}

// MARK: loading

void UICollectionView::ensureLoaded() {
    if (!loaded_) reloadData();
}

// Brings the layout up to date and takes the content size from it. The link back to this view is
// made here if it is missing, because the constructor cannot call shared_from_this.
void UICollectionView::prepareLayoutIfNeeded() {
    if (!layout_) return;
    if (!layout_->collectionView()) layout_->setCollectionView(std::static_pointer_cast<UICollectionView>(shared_from_this()));
    if (layout_->needsPreparation() || layout_->shouldInvalidateLayoutForBoundsChange(bounds())) {
        // Marked first, so a layout that calls back into this view while preparing is not seen as
        // still unprepared.
        layout_->markPrepared();
        layout_->prepareLayout();
        setContentSize(layout_->collectionViewContentSize());
    }
}

void UICollectionView::reloadData() {
    // Holds the view alive through the callbacks below, which may drop the last outside reference.
    auto keep = shared_from_this();
    // Set before the data source is asked: if it queries numberOfSections or a similar method from
    // its callback, ensureLoaded must not start another reload.
    loaded_ = true;
    auto d = delegate();
    visible_.dropAll([&](const NSIndexPath& ip, const auto& cell) {
        if (d) d->collectionViewDidEndDisplayingCellForItemAtIndexPath(*this, *cell, ip);
        recycle(cell);
    });
    for (const auto& [key, view] : visibleViews_) {
        view->removeFromSuperview();
        views_.enqueue(view);
    }
    visibleViews_.clear();
    // Index paths may mean other items after a reload, so the selection is dropped without telling
    // the delegate.
    selected_.clear();
    counts_.clear();
    if (auto ds = dataSource()) {
        // Negative counts are treated as zero here and in applyUpdates, so the range checks can
        // rely on counts_.
        const long sections = std::max(0L, ds->numberOfSectionsInCollectionView(*this));
        for (long s = 0; s < sections; ++s) counts_.push_back(std::max(0L, ds->collectionViewNumberOfItemsInSection(*this, s)));
    }
    if (layout_) layout_->invalidateLayout();
    prepareLayoutIfNeeded();
    updateVisibleCells();
}

long UICollectionView::numberOfSections() {
    ensureLoaded();
    return static_cast<long>(counts_.size());
}

long UICollectionView::numberOfItemsInSection(long section) {
    ensureLoaded();
    // An unknown section has no items, so callers can range-check a row with this count alone once
    // the section is known to be valid.
    if (section < 0 || section >= static_cast<long>(counts_.size())) return 0;
    return counts_[static_cast<size_t>(section)];
}

// Clears the highlight before the cell goes to the pool, so it does not come back highlighted for
// another item. Selection needs no reset here, since updateVisibleCells sets it when a cell is
// shown.
void UICollectionView::recycle(const std::shared_ptr<UICollectionViewCell>& cell) {
    cell->removeFromSuperview();
    cell->setHighlighted(false);
    cells_.enqueue(cell);
}

// Makes the shown views match the layout in four steps: drop cells no longer wanted, place or
// request the wanted cells, then do the same for supplementary views. Dropping comes first so that
// the data source can dequeue the cells just released.
void UICollectionView::updateVisibleCells() {
    // Adding views, changing the content size or calling the delegate can lead back here; the flag
    // turns such nested calls into no-ops.
    if (updatingVisible_ || !loaded_ || !layout_) return;
    updatingVisible_ = true;
    auto keep = shared_from_this();
    prepareLayoutIfNeeded();
    auto d = delegate();
    auto ds = dataSource();
    // The content offset is the origin of the visible area in content coordinates, the same ones
    // the layout uses for its frames. An offset of 300 in a view 200 high asks for elements
    // between 300 and 500. An empty rectangle wants nothing, so all views are recycled.
    const CGRect visibleRect{contentOffset(), bounds().size};
    std::map<NSIndexPath, UICollectionViewLayoutAttributes> wantedCells;
    std::map<std::pair<std::string, NSIndexPath>, UICollectionViewLayoutAttributes> wantedViews;
    if (!CGRectIsEmpty(visibleRect)) {
        for (const auto& a : layout_->layoutAttributesForElementsInRect(visibleRect)) {
            if (a.representedElementCategory == UICollectionElementCategory::Cell) {
                // The layout may return items the loaded data does not have. With counts_ of {3},
                // rows 0 to 2 pass and row 3 is skipped, so the data source is not asked for it.
                if (a.indexPath.section < static_cast<long>(counts_.size()) &&
                    a.indexPath.row < counts_[static_cast<size_t>(a.indexPath.section)]) {
                    wantedCells[a.indexPath] = a;
                }
            } else if (a.representedElementCategory == UICollectionElementCategory::SupplementaryView) {
                wantedViews[{a.representedElementKind, a.indexPath}] = a;
            }
        }
    }
    visible_.dropAllBut(wantedCells, [&](const NSIndexPath& ip, const auto& cell) {
        if (d) d->collectionViewDidEndDisplayingCellForItemAtIndexPath(*this, *cell, ip);
        recycle(cell);
    });
    for (const auto& [ip, attributes] : wantedCells) {
        // A cell already on screen just gets its new attributes; the data source is not asked
        // again. Changed content therefore needs a reload of the item.
        if (auto shown = visible_.at(ip)) {
            shown->applyLayoutAttributes(attributes);
            continue;
        }
        auto cell = ds ? ds->collectionViewCellForItemAtIndexPath(*this, ip) : nullptr;
        if (!cell) {
            DDLogError("the collection view's data source returned no cell for item {}", ip.description());
            // A blank cell fills the place, so the item counts as shown and the data source is not
            // asked again on each scroll step.
            cell = std::make_shared<UICollectionViewCell>();
        }
        cell->applyLayoutAttributes(attributes);
        // A pooled cell may carry the selection of its former item, so the state is set both ways
        // from selected_.
        cell->setSelected(contains(selected_, ip));
        if (d) d->collectionViewWillDisplayCellForItemAtIndexPath(*this, *cell, ip);
        addSubview(cell);
        visible_.set(ip, cell);
    }
    // Walks a copy, because entries are erased from visibleViews_ inside the loop.
    for (const auto& [key, view] : std::map<std::pair<std::string, NSIndexPath>, std::shared_ptr<UICollectionReusableView>>(visibleViews_)) {
        if (wantedViews.count(key)) continue;
        view->removeFromSuperview();
        views_.enqueue(view);
        visibleViews_.erase(key);
    }
    for (const auto& [key, attributes] : wantedViews) {
        auto it = visibleViews_.find(key);
        if (it != visibleViews_.end()) {
            it->second->applyLayoutAttributes(attributes);
            continue;
        }
        auto view = ds ? ds->collectionViewViewForSupplementaryElementOfKindAtIndexPath(*this, key.first, key.second)
                       : nullptr;
        // Unlike a cell, a supplementary view may be missing without an error. Nothing is stored
        // for it, so the data source is asked again at the next update.
        if (!view) continue;
        view->applyLayoutAttributes(attributes);
        if (d) d->collectionViewWillDisplaySupplementaryViewForElementKindAtIndexPath(*this, *view, key.first, key.second);
        addSubview(view);
        visibleViews_[key] = view;
    }
    updatingVisible_ = false;
}

std::shared_ptr<UICollectionViewCell> UICollectionView::cellForItemAtIndexPath(const NSIndexPath& indexPath) {
    ensureLoaded();
    return visible_.at(indexPath);
}

std::vector<std::shared_ptr<UICollectionViewCell>> UICollectionView::visibleCells() {
    ensureLoaded();
    return visible_.cells();
}

std::vector<NSIndexPath> UICollectionView::indexPathsForVisibleItems() {
    ensureLoaded();
    return visible_.indexPaths();
}

// Finds displayed cells alone, so it does not trigger a load: before one there is nothing to find.
std::optional<NSIndexPath> UICollectionView::indexPathForCell(const UICollectionViewCell* cell) {
    return visible_.indexPathOf(cell);
}

std::optional<NSIndexPath> UICollectionView::indexPathForItemAtPoint(CGPoint point) {
    ensureLoaded();
    if (!layout_) return std::nullopt;
    prepareLayoutIfNeeded();
    // The layout is asked for a 1 by 1 square centred on the point: (10, 20) gives x from 9.5 to
    // 10.5 and y from 19.5 to 20.5. That square can touch neighbouring items too, so the frame is
    // then tested against the exact point.
    for (const auto& a : layout_->layoutAttributesForElementsInRect({{point.x - 0.5, point.y - 0.5}, {1, 1}})) {
        if (a.representedElementCategory == UICollectionElementCategory::Cell && CGRectContainsPoint(a.frame, point)) {
            return a.indexPath;
        }
    }
    return std::nullopt;
}

std::shared_ptr<UICollectionReusableView> UICollectionView::supplementaryViewForElementKind(const std::string& kind,
                                                                                           const NSIndexPath& indexPath) {
    ensureLoaded();
    auto it = visibleViews_.find({kind, indexPath});
    return it == visibleViews_.end() ? nullptr : it->second;
}

std::optional<UICollectionViewLayoutAttributes> UICollectionView::layoutAttributesForItemAtIndexPath(
    const NSIndexPath& indexPath) {
    ensureLoaded();
    if (!layout_) return std::nullopt;
    prepareLayoutIfNeeded();
    return layout_->layoutAttributesForItemAtIndexPath(indexPath);
}

void UICollectionView::layoutSubviews() {
    if (!loaded_) {
        reloadData();
    } else {
        updateVisibleCells();
    }
    UIView::layoutSubviews();
}

void UICollectionView::didMoveToWindow() {
    UIScrollView::didMoveToWindow();
    // Entering a window requests a layout pass, which performs the first load if none has
    // happened.
    if (window()) setNeedsLayout();
}

void UICollectionView::contentOffsetDidChange() { updateVisibleCells(); }

// MARK: selection

void UICollectionView::selectItemAtIndexPath(const std::optional<NSIndexPath>& indexPath, bool,
                                             UICollectionViewScrollPosition position) {
    ensureLoaded();
    if (!indexPath || !allowsMultipleSelection) {
        // Walks a copy, because deselectItemAtIndexPath erases from selected_.
        for (const auto& ip : std::vector<NSIndexPath>(selected_)) {
            if (!indexPath || ip != *indexPath) deselectItemAtIndexPath(ip, false);
        }
    }
    if (!indexPath || indexPath->section < 0 || indexPath->section >= numberOfSections() || indexPath->row < 0 ||
        indexPath->row >= numberOfItemsInSection(indexPath->section)) {
        return;
    }
    if (!contains(selected_, *indexPath)) selected_.push_back(*indexPath);
    // An item off screen has no cell now; it gets its selected look from selected_ when it scrolls
    // into view.
    if (auto cell = cellForItemAtIndexPath(*indexPath)) cell->setSelected(true);
    if (position != UICollectionViewScrollPositionNone) scrollToItemAtIndexPath(*indexPath, position, false);
}

void UICollectionView::deselectItemAtIndexPath(const NSIndexPath& indexPath, bool) {
    selected_.erase(std::remove(selected_.begin(), selected_.end(), indexPath), selected_.end());
    if (auto cell = visible_.at(indexPath)) cell->setSelected(false);
}

// Climbs from the touched view to the direct child of this view, so a touch on a label deep inside
// a cell finds the cell. A touch on the bare background climbs to null. The last check rejects
// cells that are not currently displayed.
std::shared_ptr<UICollectionViewCell> UICollectionView::cellUnderTouch(const UITouchSet& touches) const {
    if (touches.empty()) return nullptr;
    auto v = touches.front()->view();
    while (v && v->superview().get() != this) v = v->superview();
    auto cell = std::dynamic_pointer_cast<UICollectionViewCell>(v);
    return cell && visible_.contains(cell) ? cell : nullptr;
}

void UICollectionView::touchesBegan(const UITouchSet& touches, const UIEvent&) {
    auto cell = cellUnderTouch(touches);
    if (!cell) return;
    auto ip = indexPathForCell(cell.get());
    auto d = delegate();
    // A refusal by the delegate leaves highlighted_ empty, and touchesEnded then selects nothing,
    // so refusing the highlight also refuses the tap.
    if (!ip || (d && !d->collectionViewShouldHighlightItemAtIndexPath(*this, *ip))) return;
    cell->setHighlighted(true);
    highlighted_ = cell;
    if (d) d->collectionViewDidHighlightItemAtIndexPath(*this, *ip);
}

void UICollectionView::touchesEnded(const UITouchSet& touches, const UIEvent&) {
    auto cell = cellUnderTouch(touches);
    // The remembered cell is taken and cleared up front, so each touch sequence is settled once. A
    // tap counts when it ends on the cell highlighted at its start; if that cell was recycled
    // meanwhile, cellUnderTouch does not return it and nothing is selected.
    auto wasHighlighted = highlighted_.lock();
    highlighted_.reset();
    if (!cell || cell != wasHighlighted) return;
    cell->setHighlighted(false);
    auto ip = indexPathForCell(cell.get());
    if (!ip) return;
    if (auto d = delegate()) d->collectionViewDidUnhighlightItemAtIndexPath(*this, *ip);
    userSelect(*ip);
}

void UICollectionView::touchesCancelled(const UITouchSet&, const UIEvent&) {
    if (auto cell = highlighted_.lock()) cell->setHighlighted(false);
    highlighted_.reset();
}

// Follows the path of a real tap from selection onwards, with the delegate's questions and notices
// but without the highlight steps. Index paths out of range are ignored.
void UICollectionView::simulateUserTapOnItemAtIndexPath(const NSIndexPath& indexPath) {
    ensureLoaded();
    if (indexPath.section < 0 || indexPath.section >= numberOfSections() || indexPath.row < 0 ||
        indexPath.row >= numberOfItemsInSection(indexPath.section)) {
        return;
    }
    userSelect(indexPath);
}

// Selection by the user, with the delegate asked before and told after. With multiple selection a
// tap on a selected item deselects it. With single selection it stays selected and the delegate is
// told of the selection again.
void UICollectionView::userSelect(const NSIndexPath& indexPath) {
    if (!allowsSelection) return;
    auto keep = shared_from_this();
    auto d = delegate();
    if (allowsMultipleSelection && contains(selected_, indexPath)) {
        if (d && !d->collectionViewShouldDeselectItemAtIndexPath(*this, indexPath)) return;
        deselectItemAtIndexPath(indexPath, false);
        if (d) d->collectionViewDidDeselectItemAtIndexPath(*this, indexPath);
        return;
    }
    // Asked before the others are deselected, so a refusal leaves the current selection as it was.
    if (d && !d->collectionViewShouldSelectItemAtIndexPath(*this, indexPath)) return;
    if (!allowsMultipleSelection) {
        for (const auto& other : std::vector<NSIndexPath>(selected_)) {
            if (other == indexPath) continue;
            deselectItemAtIndexPath(other, false);
            if (d) d->collectionViewDidDeselectItemAtIndexPath(*this, other);
        }
    }
    if (!contains(selected_, indexPath)) selected_.push_back(indexPath);
    if (auto cell = cellForItemAtIndexPath(indexPath)) cell->setSelected(true);
    if (d) d->collectionViewDidSelectItemAtIndexPath(*this, indexPath);
}

// MARK: updates

void UICollectionView::performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion) {
    // counts_ must describe the data before the edits, since applyUpdates compares it with the
    // counts read afterwards.
    ensureLoaded();
    if (updateDepth_++ == 0) pending_ = std::make_unique<ListUpdate>();
    if (updates) updates();
    bool consistent = true;
    if (--updateDepth_ == 0) {
        // Taken out of pending_ before it is applied, so a batch started from a callback gets a
        // fresh list.
        auto update = std::move(pending_);
        if (update) applyUpdates(*update);
        consistent = lastUpdateConsistent_;
    }
    // A nested call reports true here, because its edits are not applied until the outermost call
    // ends.
    if (completion) completion(consistent);
}

void UICollectionView::insertItemsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths) {
    performBatchUpdates([&] { pending_->insertedRows.insert(pending_->insertedRows.end(), indexPaths.begin(), indexPaths.end()); });
}

void UICollectionView::deleteItemsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths) {
    performBatchUpdates([&] { pending_->deletedRows.insert(pending_->deletedRows.end(), indexPaths.begin(), indexPaths.end()); });
}

void UICollectionView::reloadItemsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths) {
    performBatchUpdates([&] { pending_->reloadedRows.insert(pending_->reloadedRows.end(), indexPaths.begin(), indexPaths.end()); });
}

void UICollectionView::moveItemAtIndexPathToIndexPath(const NSIndexPath& from, const NSIndexPath& to) {
    performBatchUpdates([&] { pending_->moves.emplace_back(from, to); });
}

void UICollectionView::insertSections(const std::vector<long>& sections) {
    performBatchUpdates([&] { pending_->insertedSections.insert(pending_->insertedSections.end(), sections.begin(), sections.end()); });
}

void UICollectionView::deleteSections(const std::vector<long>& sections) {
    performBatchUpdates([&] { pending_->deletedSections.insert(pending_->deletedSections.end(), sections.begin(), sections.end()); });
}

void UICollectionView::reloadSections(const std::vector<long>& sections) {
    performBatchUpdates([&] { pending_->reloadedSections.insert(pending_->reloadedSections.end(), sections.begin(), sections.end()); });
}

// Reads the new counts and lets resolve check them against the old counts and the recorded edits.
// The data source must therefore already hold the changed data. If they do not agree, everything
// is reloaded, which also clears the selection.
void UICollectionView::applyUpdates(const ListUpdate& update) {
    auto keep = shared_from_this();
    std::vector<long> newCounts;
    if (auto ds = dataSource()) {
        const long sections = std::max(0L, ds->numberOfSectionsInCollectionView(*this));
        for (long s = 0; s < sections; ++s) newCounts.push_back(std::max(0L, ds->collectionViewNumberOfItemsInSection(*this, s)));
    }
    std::map<NSIndexPath, NSIndexPath> moved;
    std::string problem;
    if (!update.resolve(counts_, newCounts, moved, problem)) {
        DDLogError("Invalid collection view update: {}; the collection view is reloaded instead", problem);
        lastUpdateConsistent_ = false;
        reloadData();
        return;
    }
    lastUpdateConsistent_ = true;
    auto d = delegate();
    // Cells whose items survive stay on screen under their new index paths; the others are
    // reported as ended and recycled. The selection then follows the same mapping, and counts_ is
    // replaced before the layout can ask for it.
    visible_.carryOver(moved, [&](const NSIndexPath& ip, const auto& cell) {
        if (d) d->collectionViewDidEndDisplayingCellForItemAtIndexPath(*this, *cell, ip);
        recycle(cell);
    });
    selected_ = visible_.carryPositions(selected_, moved);
    counts_ = newCounts;
    // The index paths of headers and footers may have shifted, so these views are dropped and
    // requested again below.
    for (const auto& [key, view] : visibleViews_) view->removeFromSuperview();
    visibleViews_.clear();
    if (layout_) layout_->invalidateLayout();
    prepareLayoutIfNeeded();
    const CGPoint max = maximumContentOffset();
    const CGPoint offset = contentOffset();
    // Shorter content can leave the offset past the end. If it was 250 and the maximum is now 100,
    // it becomes 100.
    if (offset.x > max.x || offset.y > max.y) setContentOffset({std::min(offset.x, max.x), std::min(offset.y, max.y)});
    updateVisibleCells();
}

void UICollectionView::scrollToItemAtIndexPath(const NSIndexPath& indexPath, UICollectionViewScrollPosition position,
                                               bool animated) {
    auto attributes = layoutAttributesForItemAtIndexPath(indexPath);
    if (!attributes) {
        DDLogError("Attempt to scroll to an invalid index path {}", indexPath.description());
        return;
    }
    const CGRect f = attributes->frame;
    const CGSize size = bounds().size;
    // Starts from the current offset, so an axis without a position flag does not move. Flags for
    // both axes can be combined; on one axis the later test wins, for instance bottom over top.
    CGPoint offset = contentOffset();
    if (position & UICollectionViewScrollPositionTop) offset.y = f.origin.y;
    if (position & UICollectionViewScrollPositionCenteredVertically) offset.y = CGRectGetMidY(f) - size.height / 2;
    // For an item from 400 to 450 in a view 200 high, top gives 400, centred 325 and bottom 250.
    if (position & UICollectionViewScrollPositionBottom) offset.y = CGRectGetMaxY(f) - size.height;
    if (position & UICollectionViewScrollPositionLeft) offset.x = f.origin.x;
    if (position & UICollectionViewScrollPositionCenteredHorizontally) offset.x = CGRectGetMidX(f) - size.width / 2;
    if (position & UICollectionViewScrollPositionRight) offset.x = CGRectGetMaxX(f) - size.width;
    if (position == UICollectionViewScrollPositionNone) {
        scrollRectToVisible(f, animated);
        return;
    }
    const CGPoint min = minimumContentOffset();
    const CGPoint max = maximumContentOffset();
    // Items near the ends cannot always reach the requested position: 400 becomes 300 if that is
    // the maximum. std::clamp requires the minimum not to exceed the maximum.
    setContentOffset({std::clamp(offset.x, min.x, max.x), std::clamp(offset.y, min.y, max.y)}, animated);
}

// MARK: interactive movement

bool UICollectionView::beginInteractiveMovementForItemAtIndexPath(const NSIndexPath& indexPath) {
    ensureLoaded();
    auto ds = dataSource();
    // One move runs at a time, and the data source must permit it. Starting changes neither data
    // nor cells; it just records the source and a target equal to it.
    if (moving_ || !ds || !ds->collectionViewCanMoveItemAtIndexPath(*this, indexPath)) return false;
    if (indexPath.section < 0 || indexPath.section >= numberOfSections() || indexPath.row < 0 ||
        indexPath.row >= numberOfItemsInSection(indexPath.section)) {
        return false;
    }
    moving_ = indexPath;
    moveTarget_ = indexPath;
    return true;
}

void UICollectionView::updateInteractiveMovementTargetPosition(CGPoint position) {
    if (!moving_) return;
    auto proposed = indexPathForItemAtPoint(position);
    // Between items the last target is kept, so a drag that ends in a gap still lands on the item
    // passed last.
    if (!proposed) return;
    auto d = delegate();
    moveTarget_ = d ? d->collectionViewTargetIndexPathForMoveFromItemAtIndexPathToProposedIndexPath(*this, *moving_, *proposed)
                    : *proposed;
}

void UICollectionView::endInteractiveMovement() {
    if (!moving_) return;
    const NSIndexPath from = *moving_;
    const NSIndexPath to = moveTarget_.value_or(from);
    // The move state is cleared before the callbacks, so a new move can be started from them.
    moving_.reset();
    moveTarget_.reset();
    if (from == to) return;
    auto keep = shared_from_this();
    // The data source reorders its data first, because applyUpdates reads the counts again and
    // requests cells for the new order.
    if (auto ds = dataSource()) ds->collectionViewMoveItemAtIndexPathToIndexPath(*this, from, to);
    ListUpdate update;
    update.moves.emplace_back(from, to);
    applyUpdates(update);
}

// Nothing was moved during the drag, so forgetting the two positions is enough to undo it.
void UICollectionView::cancelInteractiveMovement() {
    moving_.reset();
    moveTarget_.reset();
}

}  // namespace platform
