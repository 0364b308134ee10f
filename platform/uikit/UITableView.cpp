/*
 * Lays out rows and sections from a data source and keeps cells just for the part on screen.
 * reloadData() reads the row counts, computeGeometry() turns them into cached heights and section
 * tops, and updateVisibleCells() compares those with the scroll offset to add and recycle cells.
 * The steps depend on that order, and ensureLoaded() starts them on demand. Batch updates gather
 * changes in pending_ and apply them together, with a full reload when they do not fit the new
 * counts. Touches lead to userSelect(), which updates selected_ and tells the delegate.
 */
#include "platform/uikit/UITableView.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/graphics/NSAttributedString.h"
#include "platform/graphics/NSString+UIStringDrawing.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/ListUpdate.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINib.h"
#include "platform/uikit/UITableViewDataSource.h"
#include "platform/uikit/UITableViewDelegate.h"
#include "platform/uikit/UITableViewHeaderFooterView.h"
#include "platform/uikit/UITableViewRowAction.h"
#include "platform/uikit/UITouch.h"

namespace platform {

namespace {

constexpr double kDefaultRowHeight = 44;
// Room for one caption line; titledHeight() adds to it for wrapped lines.
constexpr double kTitledHeaderHeight = 28;
constexpr double kGroupedHeaderHeight = 18;

// A section title is a caption of this font, inset this much on each side.
constexpr double kTitleFontSize = 13;
constexpr double kTitleInset = 15;

// The height of a section title wrapped within the width: the standard
// height for one line, one more line's height for each further line.
double titledHeight(const std::string& title, double width) {
    const NSAttributes font{{NSFontAttributeName, UIFont::systemFontOfSize(kTitleFontSize)}};
    // A width of 320 leaves 290 for the text. A table narrower than both insets gives 0, not a
    // negative width.
    const CGSize inner{std::max(0.0, width - 2 * kTitleInset), 0};
    const double text = UIStringDrawing::boundingRectWithSize(title, inner, NSStringDrawingUsesLineFragmentOrigin, font)
                            .size.height;
    // A single space measures one line of the same font, so the difference below is the extra
    // lines alone. A text of 31.2 over a line of 15.6 adds 15.6, rounded up to 16, for 44 in all;
    // a one-line title stays at 28.
    const double line = UIStringDrawing::boundingRectWithSize(" ", inner, NSStringDrawingUsesLineFragmentOrigin, font)
                            .size.height;
    return kTitledHeaderHeight + std::max(0.0, std::ceil(text - line));
}

// The automatic height of a section's header or footer: its own view's, its
// title's, else a grouped table's gap between sections.
double automaticHeight(const std::optional<std::string>& title, bool hasView, double width, bool grouped) {
    // A view wins over a title, and its own size is not consulted. A title set to an empty string
    // still counts as a title.
    if (hasView) return kTitledHeaderHeight;
    if (title) return titledHeight(*title, width);
    return grouped ? kGroupedHeaderHeight : 0;
}

bool contains(const std::vector<NSIndexPath>& list, const NSIndexPath& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

// MARK: delegate defaults that depend on the table

double UITableViewDelegate::tableViewHeightForRowAtIndexPath(UITableView& tableView, const NSIndexPath&) {
    return tableView.rowHeight();
}

double UITableViewDelegate::tableViewEstimatedHeightForRowAtIndexPath(UITableView& tableView, const NSIndexPath&) {
    return tableView.estimatedRowHeight();
}

double UITableViewDelegate::tableViewHeightForHeaderInSection(UITableView& tableView, long) {
    return tableView.sectionHeaderHeight();
}

double UITableViewDelegate::tableViewHeightForFooterInSection(UITableView& tableView, long) {
    return tableView.sectionFooterHeight();
}

// Completes the nested type here, so the class header need not know ListUpdate. The destructor is
// defined below for the same reason: destroying pending_ needs the full type.
struct UITableView::Update : ListUpdate {};

UITableView::UITableView(const CGRect& frame, UITableViewStyle style) : UIScrollView(frame), style_(style) {
    alwaysBounceVertical = true;
    setBackgroundColor(style == UITableViewStyle::Grouped ? UIColor::colorWithRed(0.94, 0.94, 0.96, 1)
                                                          : UIColor::whiteColor());
}

UITableView::~UITableView() = default;

// Loads nothing at once. Clearing loaded_ makes the next layout or query run reloadData(), and the
// old cells stay up until then.
void UITableView::setDataSource(const std::shared_ptr<UITableViewDataSource>& dataSource) {
    dataSource_ = dataSource;
    loaded_ = false;
    setNeedsLayout();
}

// The base class gets the delegate too, for its scroll calls. Heights come from the delegate, so a
// loaded table works out its geometry again; cells already shown are moved, not rebuilt.
void UITableView::setDelegate(const std::shared_ptr<UITableViewDelegate>& delegate) {
    delegate_ = delegate;
    UIScrollView::setDelegate(delegate);
    if (loaded_) {
        computeGeometry();
        updateVisibleCells();
    }
}

// MARK: registration and reuse

void UITableView::registerClass(CellFactory factory, const std::string& reuseIdentifier) {
    cells_.registerFactory(reuseIdentifier, std::move(factory));
}

// A null nib removes the registration. Otherwise each new cell instantiates the nib afresh and
// takes the first table view cell among the views it yields.
void UITableView::registerNib(const std::shared_ptr<UINib>& nib, const std::string& reuseIdentifier) {
    if (!nib) {
        cells_.unregisterFactory(reuseIdentifier);
        return;
    }
    cells_.registerFactory(reuseIdentifier, [nib](const std::string& id) -> std::shared_ptr<UITableViewCell> {
        for (const auto& view : nib->instantiateWithOwner(nullptr)) {
            if (auto cell = std::dynamic_pointer_cast<UITableViewCell>(view)) {
                cell->setReuseIdentifier(id);
                return cell;
            }
        }
        DDLogError("The nib '{}' holds no table view cell", nib->name());
        return nullptr;
    });
}

void UITableView::registerHeaderFooterClass(HeaderFooterFactory factory, const std::string& reuseIdentifier) {
    headers_.registerFactory(reuseIdentifier, std::move(factory));
}

std::shared_ptr<UITableViewCell> UITableView::dequeueReusableCellWithIdentifier(const std::string& reuseIdentifier) {
    return cells_.dequeue(reuseIdentifier, reuseIdentifier);
}

// The index path serves only the log message and does not affect which cell is returned. The
// result can be null; if the data source passes that on, cellFromDataSource() puts a blank cell in
// its place.
std::shared_ptr<UITableViewCell> UITableView::dequeueReusableCellWithIdentifierForIndexPath(
    const std::string& reuseIdentifier, const NSIndexPath& indexPath) {
    auto cell = dequeueReusableCellWithIdentifier(reuseIdentifier);
    if (!cell) {
        DDLogError("unable to dequeue a cell with identifier {} for row {}: a nib or a class must be registered",
                   reuseIdentifier, indexPath.description());
    }
    return cell;
}

std::shared_ptr<UITableViewHeaderFooterView> UITableView::dequeueReusableHeaderFooterViewWithIdentifier(
    const std::string& reuseIdentifier) {
    return headers_.dequeue(reuseIdentifier, reuseIdentifier);
}

// MARK: loading and geometry

void UITableView::ensureLoaded() {
    if (!loaded_) reloadData();
}

// The old cells go before the counts are replaced, so the delegate's end-display calls carry the
// index paths the cells were shown under. The selection is lost.
void UITableView::reloadData() {
    // A callback below may release the last outside reference to the table; this one keeps it
    // alive until the method returns. The table must therefore be owned by a shared_ptr.
    auto keep = shared_from_this();
    // Set before the data source is asked, since a data source that queries the table from its
    // callbacks would otherwise come back through ensureLoaded() and recurse.
    loaded_ = true;
    auto d = delegate();
    visible_.dropAll([&](const NSIndexPath& ip, const auto& cell) {
        if (d) d->tableViewDidEndDisplayingCellForRowAtIndexPath(*this, *cell, ip);
        recycle(cell);
    });
    for (auto* headers : {&visibleHeaders_, &visibleFooters_}) {
        for (const auto& [section, view] : *headers) {
            view->removeFromSuperview();
            headers_.enqueue(std::dynamic_pointer_cast<UITableViewHeaderFooterView>(view));
        }
        headers->clear();
    }
    selected_.clear();
    rowCounts_.clear();
    if (auto ds = dataSource()) {
        const long sections = std::max(0L, ds->numberOfSectionsInTableView(*this));
        for (long s = 0; s < sections; ++s) rowCounts_.push_back(std::max(0L, ds->tableViewNumberOfRowsInSection(*this, s)));
    }
    computeGeometry();
    // Shorter content can leave the old offset past the end: with a maximum of 200, an offset of
    // 350 becomes 200.
    const CGPoint max = maximumContentOffset();
    if (contentOffset().y > max.y) setContentOffset({contentOffset().x, max.y});
    updateVisibleCells();
}

double UITableView::resolvedRowHeight(const NSIndexPath& indexPath) {
    auto d = delegate();
    double h = d ? d->tableViewHeightForRowAtIndexPath(*this, indexPath) : rowHeight_;
    // Rows are not measured: an automatic or negative height becomes the estimate, or the default
    // without a positive one. An estimate of 60 gives 60, an estimate of 0 gives 44. A height of
    // exactly 0 is kept, so such a row takes no room.
    if (h == UITableViewAutomaticDimension || h < 0) {
        const double estimated = d ? d->tableViewEstimatedHeightForRowAtIndexPath(*this, indexPath) : estimatedRowHeight_;
        h = estimated > 0 ? estimated : kDefaultRowHeight;
    }
    return h;
}

std::optional<std::string> UITableView::titleForHeaderInSection(long section) {
    auto ds = dataSource();
    return ds ? ds->tableViewTitleForHeaderInSection(*this, section) : std::nullopt;
}

std::optional<std::string> UITableView::titleForFooterInSection(long section) {
    auto ds = dataSource();
    return ds ? ds->tableViewTitleForFooterInSection(*this, section) : std::nullopt;
}

double UITableView::headerHeightFor(long section) {
    auto d = delegate();
    double h = d ? d->tableViewHeightForHeaderInSection(*this, section) : sectionHeaderHeight_;
    if (h == UITableViewAutomaticDimension || h < 0) {
        // The view is asked for only to learn whether there is one; updateVisibleCells() asks
        // again when the header comes on screen. The delegate must bear more than one call per
        // section.
        const bool hasView = d && d->tableViewViewForHeaderInSection(*this, section);
        h = automaticHeight(titleForHeaderInSection(section), hasView, bounds().size.width,
                            style_ == UITableViewStyle::Grouped);
    }
    return h;
}

double UITableView::footerHeightFor(long section) {
    auto d = delegate();
    double h = d ? d->tableViewHeightForFooterInSection(*this, section) : sectionFooterHeight_;
    if (h == UITableViewAutomaticDimension || h < 0) {
        const bool hasView = d && d->tableViewViewForFooterInSection(*this, section);
        h = automaticHeight(titleForFooterInSection(section), hasView, bounds().size.width,
                            style_ == UITableViewStyle::Grouped);
    }
    return h;
}

// Stacks the table header, each section's header, rows and footer, then the table footer. With a
// 50 point table header, a 28 point section header, two 44 point rows and no section footer,
// section 0 starts at 50, its rows at 78 and 122, and the next section at 166. Heights are asked
// for on screen or not, so the cost grows with the whole table.
void UITableView::computeGeometry() {
    const size_t sections = rowCounts_.size();
    rowHeights_.assign(sections, {});
    headerHeights_.assign(sections, 0);
    footerHeights_.assign(sections, 0);
    sectionTops_.assign(sections, 0);
    double y = tableHeaderView_ ? tableHeaderView_->frame().size.height : 0;
    for (size_t s = 0; s < sections; ++s) {
        sectionTops_[s] = y;
        headerHeights_[s] = headerHeightFor(static_cast<long>(s));
        y += headerHeights_[s];
        for (long r = 0; r < rowCounts_[s]; ++r) {
            const double h = resolvedRowHeight({static_cast<long>(s), r});
            rowHeights_[s].push_back(h);
            y += h;
        }
        footerHeights_[s] = footerHeightFor(static_cast<long>(s));
        y += footerHeights_[s];
    }
    if (tableFooterView_) y += tableFooterView_->frame().size.height;
    // layoutSubviews() later compares this width with the bounds to see whether the geometry is
    // stale. The size must be set before placeTableViews(), which puts the footer view at the
    // bottom of the content.
    setContentSize({bounds().size.width, y});
    placeTableViews();
}

void UITableView::placeTableViews() {
    const double width = bounds().size.width;
    if (tableHeaderView_) {
        tableHeaderView_->setFrame({{0, 0}, {width, tableHeaderView_->frame().size.height}});
    }
    if (tableFooterView_) {
        const double h = tableFooterView_->frame().size.height;
        tableFooterView_->setFrame({{0, contentSize().height - h}, {width, h}});
    }
    // The background follows the offset, so it seems to stand still while the rows scroll over it.
    if (backgroundView_) backgroundView_->setFrame({contentOffset(), bounds().size});
}

// Adds up the rows above within the section, so the cost grows with the row number. The index path
// must be in range, as nothing here checks it.
double UITableView::rowY(const NSIndexPath& indexPath) const {
    const auto s = static_cast<size_t>(indexPath.section);
    double y = sectionTops_[s] + headerHeights_[s];
    for (long r = 0; r < indexPath.row; ++r) y += rowHeights_[s][static_cast<size_t>(r)];
    return y;
}

long UITableView::numberOfSections() {
    ensureLoaded();
    return static_cast<long>(rowCounts_.size());
}

long UITableView::numberOfRowsInSection(long section) {
    ensureLoaded();
    if (section < 0 || section >= static_cast<long>(rowCounts_.size())) return 0;
    return rowCounts_[static_cast<size_t>(section)];
}

CGRect UITableView::rectForRowAtIndexPath(const NSIndexPath& ip) {
    ensureLoaded();
    if (ip.section < 0 || ip.section >= numberOfSections() || ip.row < 0 || ip.row >= numberOfRowsInSection(ip.section)) {
        return CGRectZero;
    }
    return {{0, rowY(ip)}, {bounds().size.width, rowHeights_[static_cast<size_t>(ip.section)][static_cast<size_t>(ip.row)]}};
}

CGRect UITableView::rectForSection(long section) {
    ensureLoaded();
    if (section < 0 || section >= numberOfSections()) return CGRectZero;
    const auto s = static_cast<size_t>(section);
    double h = headerHeights_[s] + footerHeights_[s];
    for (double r : rowHeights_[s]) h += r;
    return {{0, sectionTops_[s]}, {bounds().size.width, h}};
}

CGRect UITableView::rectForHeaderInSection(long section) {
    ensureLoaded();
    if (section < 0 || section >= numberOfSections()) return CGRectZero;
    const auto s = static_cast<size_t>(section);
    return {{0, sectionTops_[s]}, {bounds().size.width, headerHeights_[s]}};
}

CGRect UITableView::rectForFooterInSection(long section) {
    const CGRect r = rectForSection(section);
    // An unknown section comes back as CGRectZero and must not reach the lookup below. Testing the
    // height as well lets a section through when only the table's width is 0.
    if (CGRectIsEmpty(r) && r.size.height == 0) return CGRectZero;
    const double h = footerHeights_[static_cast<size_t>(section)];
    // Measured up from the section's end: a section ending at 166 with a 20 point footer puts the
    // footer at 146.
    return {{0, CGRectGetMaxY(r) - h}, {r.size.width, h}};
}

// MARK: visible cells

std::shared_ptr<UITableViewCell> UITableView::cellFromDataSource(const NSIndexPath& indexPath) {
    auto ds = dataSource();
    auto cell = ds ? ds->tableViewCellForRowAtIndexPath(*this, indexPath) : nullptr;
    // A missing cell is logged and replaced by a blank one, so updateVisibleCells() can use the
    // result without a null check.
    if (!cell) {
        DDLogError("UITableView dataSource returned no cell for row {}", indexPath.description());
        cell = std::make_shared<UITableViewCell>();
    }
    return cell;
}

void UITableView::recycle(const std::shared_ptr<UITableViewCell>& cell) {
    cell->removeFromSuperview();
    // Keeps the cell from coming back pressed in another row. Selection and editing are not reset
    // here, as updateVisibleCells() sets both before it shows a cell.
    cell->setHighlighted(false, false);
    cells_.enqueue(cell);
}

// Works in three steps: find the rows, headers and footers that touch the visible band, drop the
// cells that left it, then place or create the rest. It reads cached geometry, so
// computeGeometry() must have run since the counts last changed.
void UITableView::updateVisibleCells() {
    // Callbacks and subview changes below can scroll or lay out the table, which leads back here.
    // The flag turns that inner call into a no-op, so the maps do not change under the running
    // loops.
    if (updatingVisible_ || !loaded_) return;
    updatingVisible_ = true;
    auto keep = shared_from_this();
    auto d = delegate();
    const double top = contentOffset().y;
    const double bottom = top + bounds().size.height;
    const double width = bounds().size.width;

    std::map<NSIndexPath, CGRect> wanted;
    std::map<long, CGRect> headers, footers;
    if (bounds().size.height > 0) {
        for (size_t s = 0; s < rowCounts_.size(); ++s) {
            double y = sectionTops_[s];
            if (headerHeights_[s] > 0 && y < bottom && y + headerHeights_[s] > top) {
                headers[static_cast<long>(s)] = {{0, y}, {width, headerHeights_[s]}};
            }
            y += headerHeights_[s];
            for (long r = 0; r < rowCounts_[s]; ++r) {
                const double h = rowHeights_[s][static_cast<size_t>(r)];
                // A row is wanted when it starts above the band's bottom and ends below its top.
                // With 44 point rows, an offset of 50 and a height of 100, row 0 ends at 44 and is
                // skipped, rows 1 to 3 are wanted, and row 4 at 176 ends the loop.
                if (y >= bottom) break;
                if (y + h > top) wanted[{static_cast<long>(s), r}] = {{0, y}, {width, h}};
                y += h;
            }
            // Counted afresh from the section's top, since the loop above may stop early and leave
            // y short of the footer.
            double footerY = sectionTops_[s] + headerHeights_[s];
            for (double h : rowHeights_[s]) footerY += h;
            if (footerHeights_[s] > 0 && footerY < bottom && footerY + footerHeights_[s] > top) {
                footers[static_cast<long>(s)] = {{0, footerY}, {width, footerHeights_[s]}};
            }
        }
    }
    // Dropping comes first, so the cells that leave are in the reuse pool when the loop below asks
    // for new ones.
    visible_.dropAllBut(wanted, [&](const NSIndexPath& ip, const auto& cell) {
        if (d) d->tableViewDidEndDisplayingCellForRowAtIndexPath(*this, *cell, ip);
        recycle(cell);
    });
    for (const auto& [ip, frame] : wanted) {
        if (auto shown = visible_.at(ip)) {
            shown->setFrame(frame);
            continue;
        }
        auto cell = cellFromDataSource(ip);
        cell->setFrame(frame);
        cell->setSelected(contains(selected_, ip), false);
        cell->setEditing(editing_, false);
        if (d) cell->indentationLevel = d->tableViewIndentationLevelForRowAtIndexPath(*this, ip);
        if (d) d->tableViewWillDisplayCellForRowAtIndexPath(*this, *cell, ip);
        // Cells go in at the back, just above the background view if there is one, so section
        // headers stay in front of them.
        insertSubviewAtIndex(cell, backgroundView_ ? 1 : 0);
        // Recorded last: during the callbacks above, cellForRowAtIndexPath() still finds no cell
        // for this row.
        visible_.set(ip, cell);
    }
    auto syncHeaders = [&](std::map<long, std::shared_ptr<UIView>>& shown, const std::map<long, CGRect>& rects,
                           bool header) {
        // Walks a copy, because the loop erases from the map itself.
        for (const auto& [section, view] : std::map<long, std::shared_ptr<UIView>>(shown)) {
            if (rects.count(section)) continue;
            view->removeFromSuperview();
            headers_.enqueue(std::dynamic_pointer_cast<UITableViewHeaderFooterView>(view));
            shown.erase(section);
        }
        for (const auto& [section, rect] : rects) {
            auto it = shown.find(section);
            if (it != shown.end()) {
                it->second->setFrame(rect);
                bringSubviewToFront(it->second);
                continue;
            }
            std::shared_ptr<UIView> view = d ? (header ? d->tableViewViewForHeaderInSection(*this, section)
                                                       : d->tableViewViewForFooterInSection(*this, section))
                                             : nullptr;
            if (!view) {
                auto title = header ? titleForHeaderInSection(section) : titleForFooterInSection(section);
                // A section can have height but neither view nor title, like the gap in a grouped
                // table. It stays empty and is not recorded, so the delegate is asked again on the
                // next pass.
                if (!title) continue;
                auto plain = std::make_shared<UITableViewHeaderFooterView>();
                plain->setFrame(rect);
                // A section's title reads as a caption over its rows, not as a row.
                plain->textLabel()->setFont(UIFont::systemFontOfSize(kTitleFontSize));
                // No line limit, to match titledHeight(), which made room for the wrapped text.
                plain->textLabel()->setNumberOfLines(0);
                plain->textLabel()->setTextColor(UIColor{0.43, 0.43, 0.45, 1});
                plain->textLabel()->setText(title);
                view = plain;
            }
            view->setFrame(rect);
            if (d) {
                if (header) {
                    d->tableViewWillDisplayHeaderViewForSection(*this, *view, section);
                } else {
                    d->tableViewWillDisplayFooterViewForSection(*this, *view, section);
                }
            }
            addSubview(view);
            shown[section] = view;
        }
    };
    syncHeaders(visibleHeaders_, headers, true);
    syncHeaders(visibleFooters_, footers, false);
    updatingVisible_ = false;
}

std::shared_ptr<UITableViewCell> UITableView::cellForRowAtIndexPath(const NSIndexPath& indexPath) {
    ensureLoaded();
    // Null for a row that exists but is off screen.
    return visible_.at(indexPath);
}

std::vector<std::shared_ptr<UITableViewCell>> UITableView::visibleCells() {
    ensureLoaded();
    return visible_.cells();
}

std::vector<NSIndexPath> UITableView::indexPathsForVisibleRows() {
    ensureLoaded();
    return visible_.indexPaths();
}

std::optional<NSIndexPath> UITableView::indexPathForCell(const UITableViewCell* cell) {
    return visible_.indexPathOf(cell);
}

std::optional<NSIndexPath> UITableView::indexPathForRowAtPoint(CGPoint point) {
    ensureLoaded();
    for (size_t s = 0; s < rowCounts_.size(); ++s) {
        double y = sectionTops_[s] + headerHeights_[s];
        for (long r = 0; r < rowCounts_[s]; ++r) {
            const double h = rowHeights_[s][static_cast<size_t>(r)];
            // A shared edge belongs to the lower row: with 44 point rows from 0, a y of 44 is row
            // 1. Only y counts, and a point on a header, a footer or past the end gives no index
            // path.
            if (point.y >= y && point.y < y + h) return NSIndexPath{static_cast<long>(s), r};
            y += h;
        }
    }
    return std::nullopt;
}

std::shared_ptr<UIView> UITableView::headerViewForSection(long section) {
    ensureLoaded();
    auto it = visibleHeaders_.find(section);
    return it == visibleHeaders_.end() ? nullptr : it->second;
}

std::shared_ptr<UIView> UITableView::footerViewForSection(long section) {
    ensureLoaded();
    auto it = visibleFooters_.find(section);
    return it == visibleFooters_.end() ? nullptr : it->second;
}

void UITableView::setTableHeaderView(std::shared_ptr<UIView> view) {
    if (tableHeaderView_) tableHeaderView_->removeFromSuperview();
    tableHeaderView_ = std::move(view);
    if (tableHeaderView_) addSubview(tableHeaderView_);
    // The sections start below this view, so the cached positions change with it. Before loading
    // there is nothing to correct.
    if (loaded_) {
        computeGeometry();
        updateVisibleCells();
    }
}

void UITableView::setTableFooterView(std::shared_ptr<UIView> view) {
    if (tableFooterView_) tableFooterView_->removeFromSuperview();
    tableFooterView_ = std::move(view);
    if (tableFooterView_) addSubview(tableFooterView_);
    if (loaded_) {
        computeGeometry();
        updateVisibleCells();
    }
}

void UITableView::setBackgroundView(std::shared_ptr<UIView> view) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    // Goes in at index 0; updateVisibleCells() counts on that when it inserts cells at index 1.
    if (backgroundView_) insertSubviewAtIndex(backgroundView_, 0);
    placeTableViews();
}

// The geometry of a loaded table is rebuilt only when the width changed, because wrapped section
// titles change height with it. For a new height, choosing the visible cells again is enough.
void UITableView::layoutSubviews() {
    if (!loaded_) {
        reloadData();
    } else if (contentSize().width != bounds().size.width) {
        computeGeometry();
        updateVisibleCells();
    } else {
        placeTableViews();
        updateVisibleCells();
    }
    UIView::layoutSubviews();
}

void UITableView::didMoveToWindow() {
    UIScrollView::didMoveToWindow();
    if (window()) setNeedsLayout();
}

void UITableView::contentOffsetDidChange() {
    if (!loaded_) return;
    placeTableViews();
    updateVisibleCells();
}

// MARK: selection

std::optional<NSIndexPath> UITableView::indexPathForSelectedRow() const {
    if (selected_.empty()) return std::nullopt;
    // selected_ is not kept sorted, so the topmost row has to be searched for.
    return *std::min_element(selected_.begin(), selected_.end());
}

// Unlike userSelect(), this sends no will or did callbacks for the selection. Passing no index
// path clears it. A row off screen is only noted in selected_, and its cell turns selected when
// updateVisibleCells() creates it.
void UITableView::selectRowAtIndexPath(const std::optional<NSIndexPath>& indexPath, bool animated,
                                       UITableViewScrollPosition position) {
    ensureLoaded();
    const bool multiple = editing_ ? allowsMultipleSelectionDuringEditing : allowsMultipleSelection;
    if (!indexPath || !multiple) {
        // Runs over a copy, because deselecting erases from selected_.
        for (const auto& ip : std::vector<NSIndexPath>(selected_)) {
            if (indexPath && ip == *indexPath) continue;
            deselectRowAtIndexPath(ip, animated);
        }
    }
    if (!indexPath) return;
    if (indexPath->section < 0 || indexPath->section >= numberOfSections() || indexPath->row < 0 ||
        indexPath->row >= numberOfRowsInSection(indexPath->section)) {
        return;
    }
    if (!contains(selected_, *indexPath)) selected_.push_back(*indexPath);
    if (auto cell = cellForRowAtIndexPath(*indexPath)) cell->setSelected(true, animated);
    if (position != UITableViewScrollPosition::None) scrollToRowAtIndexPath(*indexPath, position, animated);
}

void UITableView::deselectRowAtIndexPath(const NSIndexPath& indexPath, bool animated) {
    selected_.erase(std::remove(selected_.begin(), selected_.end(), indexPath), selected_.end());
    if (auto cell = visible_.at(indexPath)) cell->setSelected(false, animated);
}

// Climbs from the touched view to the table's direct subview, so a touch on a label inside a cell
// finds the cell. Headers, footers and cells not in visible_ give null.
std::shared_ptr<UITableViewCell> UITableView::cellUnderTouch(const UITouchSet& touches) const {
    if (touches.empty()) return nullptr;
    auto v = touches.front()->view();
    while (v && v->superview().get() != this) v = v->superview();
    auto cell = std::dynamic_pointer_cast<UITableViewCell>(v);
    return cell && visible_.contains(cell) ? cell : nullptr;
}

void UITableView::touchesBegan(const UITouchSet& touches, const UIEvent&) {
    auto cell = cellUnderTouch(touches);
    if (!cell) return;
    auto ip = indexPathForCell(cell.get());
    auto d = delegate();
    // A refused highlight leaves highlighted_ unset, and touchesEnded() then selects nothing, so
    // this answer also decides whether a tap can select.
    if (!ip || (d && !d->tableViewShouldHighlightRowAtIndexPath(*this, *ip))) return;
    cell->setHighlighted(true, false);
    highlighted_ = cell;
    if (d) d->tableViewDidHighlightRowAtIndexPath(*this, *ip);
}

void UITableView::touchesEnded(const UITouchSet& touches, const UIEvent&) {
    auto cell = cellUnderTouch(touches);
    auto wasHighlighted = highlighted_.lock();
    highlighted_.reset();
    // The touch must end on the cell that was highlighted. If that cell has been destroyed, the
    // weak reference gives null and the tap is dropped.
    if (!cell || cell != wasHighlighted) return;
    auto ip = indexPathForCell(cell.get());
    cell->setHighlighted(false, false);
    if (!ip) return;
    if (auto d = delegate()) d->tableViewDidUnhighlightRowAtIndexPath(*this, *ip);
    userSelect(*ip);
}

void UITableView::touchesCancelled(const UITouchSet&, const UIEvent&) {
    if (auto cell = highlighted_.lock()) {
        cell->setHighlighted(false, false);
        if (auto ip = indexPathForCell(cell.get()); ip && delegate()) delegate()->tableViewDidUnhighlightRowAtIndexPath(*this, *ip);
    }
    highlighted_.reset();
}

// Stands in for a tap on a row that need not be on screen. It asks whether the row may highlight,
// but sends no did-highlight or did-unhighlight calls.
void UITableView::simulateUserTapOnRowAtIndexPath(const NSIndexPath& indexPath) {
    ensureLoaded();
    if (indexPath.section < 0 || indexPath.section >= numberOfSections() || indexPath.row < 0 ||
        indexPath.row >= numberOfRowsInSection(indexPath.section)) {
        return;
    }
    if (auto d = delegate(); d && !d->tableViewShouldHighlightRowAtIndexPath(*this, indexPath)) return;
    userSelect(indexPath);
}

// The delegate can answer with another row or with none: target, not indexPath, is what gets
// selected, and an empty answer stops the tap. With multiple selection, a tap on a selected row
// deselects it; with single selection, it goes through the select callbacks again.
void UITableView::userSelect(const NSIndexPath& indexPath) {
    if (editing_ ? !allowsSelectionDuringEditing : !allowsSelection) return;
    auto keep = shared_from_this();
    auto d = delegate();
    const bool multiple = editing_ ? allowsMultipleSelectionDuringEditing : allowsMultipleSelection;
    if (multiple && contains(selected_, indexPath)) {
        auto target = d ? d->tableViewWillDeselectRowAtIndexPath(*this, indexPath) : indexPath;
        if (!target) return;
        deselectRowAtIndexPath(*target, false);
        if (d) d->tableViewDidDeselectRowAtIndexPath(*this, *target);
        return;
    }
    auto target = d ? d->tableViewWillSelectRowAtIndexPath(*this, indexPath) : indexPath;
    if (!target) return;
    if (!multiple) {
        for (const auto& other : std::vector<NSIndexPath>(selected_)) {
            if (other == *target) continue;
            auto deselect = d ? d->tableViewWillDeselectRowAtIndexPath(*this, other) : other;
            // An empty answer keeps that row selected, so two rows can be selected even in single
            // mode.
            if (!deselect) continue;
            deselectRowAtIndexPath(*deselect, false);
            if (d) d->tableViewDidDeselectRowAtIndexPath(*this, *deselect);
        }
    }
    if (!contains(selected_, *target)) selected_.push_back(*target);
    if (auto cell = cellForRowAtIndexPath(*target)) cell->setSelected(true, false);
    // Told last, once selected_ and the cell agree, so a delegate that reads the selection here
    // sees the new state.
    if (d) d->tableViewDidSelectRowAtIndexPath(*this, *target);
}

void UITableView::accessoryButtonTappedForCell(const std::shared_ptr<UITableViewCell>& cell) {
    auto ip = indexPathForCell(cell.get());
    if (!ip) return;
    if (auto d = delegate()) d->tableViewAccessoryButtonTappedForRowWithIndexPath(*this, *ip);
}

// MARK: editing

void UITableView::setEditing(bool editing, bool animated) {
    editing_ = editing;
    // Cells created later take editing_ in updateVisibleCells().
    for (const auto& cell : visible_.cells()) cell->setEditing(editing, animated);
}

// The commit only calls the data source; the table's rows change when that code reports it, for
// example through deleteRowsAtIndexPaths(). False means that nothing was committed.
bool UITableView::simulateUserCommitEditingStyle(UITableViewCellEditingStyle style, const NSIndexPath& indexPath) {
    ensureLoaded();
    auto ds = dataSource();
    if (!ds || indexPath.section < 0 || indexPath.section >= numberOfSections() || indexPath.row < 0 ||
        indexPath.row >= numberOfRowsInSection(indexPath.section)) {
        return false;
    }
    if (!ds->tableViewCanEditRowAtIndexPath(*this, indexPath)) return false;
    auto d = delegate();
    const auto rowStyle = d ? d->tableViewEditingStyleForRowAtIndexPath(*this, indexPath) : UITableViewCellEditingStyle::Delete;
    // In editing mode the row's control commits its style; otherwise only a swipe's delete exists.
    if (editing_ ? rowStyle != style : style != UITableViewCellEditingStyle::Delete) return false;
    auto keep = shared_from_this();
    const bool swipe = !editing_;
    if (swipe && d) d->tableViewWillBeginEditingRowAtIndexPath(*this, indexPath);
    ds->tableViewCommitEditingStyleForRowAtIndexPath(*this, style, indexPath);
    if (swipe && d) d->tableViewDidEndEditingRowAtIndexPath(*this, indexPath);
    return true;
}

bool UITableView::simulateUserMoveRow(const NSIndexPath& from, const NSIndexPath& to) {
    ensureLoaded();
    auto ds = dataSource();
    if (!ds || !editing_ || !ds->tableViewCanMoveRowAtIndexPath(*this, from)) return false;
    if (from.section < 0 || from.section >= numberOfSections() || from.row < 0 ||
        from.row >= numberOfRowsInSection(from.section)) {
        return false;
    }
    auto d = delegate();
    // The delegate may redirect the move, so the range checks below apply to its answer.
    NSIndexPath target = d ? d->tableViewTargetIndexPathForMoveFromRowAtIndexPathToProposedIndexPath(*this, from, to) : to;
    if (target.section < 0 || target.section >= numberOfSections()) return false;
    // Taking the row out frees a place in its own section. Within a section of 3 rows it can go no
    // further than row 2, while another section of 3 accepts row 3, at its end.
    const long limit = numberOfRowsInSection(target.section) - (target.section == from.section ? 1 : 0);
    if (target.row < 0 || target.row > limit) return false;
    if (target == from) return true;
    auto keep = shared_from_this();
    // The data source moves its data first, because applyUpdates() asks it for the new counts and
    // checks the move against them.
    ds->tableViewMoveRowAtIndexPathToIndexPath(*this, from, target);
    Update update;
    update.moves.emplace_back(from, target);
    applyUpdates(update);
    return true;
}

// Custom actions replace the delete button, so the delete title is matched only when there are
// none. Otherwise the first action with the title runs, and one without a handler still returns
// true.
bool UITableView::simulateUserRowAction(const NSIndexPath& indexPath, const std::string& title) {
    ensureLoaded();
    auto d = delegate();
    auto actions = d ? d->tableViewEditActionsForRowAtIndexPath(*this, indexPath)
                     : std::vector<std::shared_ptr<UITableViewRowAction>>{};
    if (actions.empty()) {
        auto confirm = d ? d->tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(*this, indexPath)
                         : std::optional<std::string>("Delete");
        if (confirm && *confirm == title) return simulateUserCommitEditingStyle(UITableViewCellEditingStyle::Delete, indexPath);
        return false;
    }
    for (const auto& action : actions) {
        if (action->title() && *action->title() == title) {
            if (action->handler()) action->handler()(*action, indexPath);
            return true;
        }
    }
    return false;
}

// MARK: batch updates

void UITableView::beginUpdates() {
    // Loading comes first, as applyUpdates() compares the new counts with those in rowCounts_.
    // Only the outermost call creates a batch; nested calls join it.
    ensureLoaded();
    if (updateDepth_++ == 0) pending_ = std::make_unique<Update>();
}

void UITableView::endUpdates() {
    // A call without a matching beginUpdates() is ignored, which keeps the depth from going below
    // 0.
    if (updateDepth_ == 0) return;
    if (--updateDepth_ > 0) return;
    // Moved out before it is applied: a callback that starts its own batch replaces pending_,
    // which would otherwise destroy the update in use.
    auto update = std::move(pending_);
    if (update) applyUpdates(*update);
}

// Inside an open batch the rows just join it. Alone, the call is a batch of one applied at once,
// so the data source must already report the new counts. The requested animation is ignored. The
// methods below follow the same pattern.
void UITableView::insertRowsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths, UITableViewRowAnimation) {
    beginUpdates();
    for (const auto& ip : indexPaths) pending_->insertedRows.push_back(ip);
    endUpdates();
}

void UITableView::deleteRowsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths, UITableViewRowAnimation) {
    beginUpdates();
    for (const auto& ip : indexPaths) pending_->deletedRows.push_back(ip);
    endUpdates();
}

void UITableView::reloadRowsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths, UITableViewRowAnimation) {
    beginUpdates();
    for (const auto& ip : indexPaths) pending_->reloadedRows.push_back(ip);
    endUpdates();
}

void UITableView::moveRowAtIndexPathToIndexPath(const NSIndexPath& from, const NSIndexPath& to) {
    beginUpdates();
    pending_->moves.emplace_back(from, to);
    endUpdates();
}

void UITableView::insertSections(const std::vector<long>& sections, UITableViewRowAnimation) {
    beginUpdates();
    for (long s : sections) pending_->insertedSections.push_back(s);
    endUpdates();
}

void UITableView::deleteSections(const std::vector<long>& sections, UITableViewRowAnimation) {
    beginUpdates();
    for (long s : sections) pending_->deletedSections.push_back(s);
    endUpdates();
}

void UITableView::reloadSections(const std::vector<long>& sections, UITableViewRowAnimation) {
    beginUpdates();
    for (long s : sections) pending_->reloadedSections.push_back(s);
    endUpdates();
}

void UITableView::applyUpdates(const Update& u) {
    auto keep = shared_from_this();
    std::vector<long> newCounts;
    if (auto ds = dataSource()) {
        const long sections = std::max(0L, ds->numberOfSectionsInTableView(*this));
        for (long s = 0; s < sections; ++s) newCounts.push_back(std::max(0L, ds->tableViewNumberOfRowsInSection(*this, s)));
    }
    std::map<NSIndexPath, NSIndexPath> moved;
    std::string problem;
    // rowCounts_ must still hold the old counts here. On a mismatch the reload also clears the
    // selection, whereas a consistent update carries it over to the new positions.
    if (!u.resolve(rowCounts_, newCounts, moved, problem)) {
        DDLogError("Invalid table view update: {}; the table is reloaded instead", problem);
        lastUpdateConsistent_ = false;
        reloadData();
        return;
    }
    lastUpdateConsistent_ = true;
    auto d = delegate();
    // Cells of rows that keep a place are carried over to their new index paths, and the callback
    // ends display of the dropped ones.
    visible_.carryOver(moved, [&](const NSIndexPath& ip, const auto& cell) {
        if (d) d->tableViewDidEndDisplayingCellForRowAtIndexPath(*this, *cell, ip);
        recycle(cell);
    });
    selected_ = visible_.carryPositions(selected_, moved);
    rowCounts_ = newCounts;
    // Headers and footers are dropped outright and created again by updateVisibleCells(), since
    // section numbers, titles and views may have changed.
    for (auto* headers : {&visibleHeaders_, &visibleFooters_}) {
        for (const auto& entry : *headers) entry.second->removeFromSuperview();
        headers->clear();
    }
    computeGeometry();
    const CGPoint max = maximumContentOffset();
    if (contentOffset().y > max.y) setContentOffset({contentOffset().x, std::max(max.y, minimumContentOffset().y)});
    updateVisibleCells();
}

// MARK: scrolling

void UITableView::scrollToRowAtIndexPath(const NSIndexPath& indexPath, UITableViewScrollPosition position,
                                         bool animated) {
    ensureLoaded();
    const CGRect rect = rectForRowAtIndexPath(indexPath);
    // A zero rect marks a bad index path. Row 0 of section 0 is exempt, as it can truly lie at 0,
    // so asking for it on an empty table logs nothing.
    if (rect.size.height == 0 && rect.origin.y == 0 && !(indexPath.section == 0 && indexPath.row == 0)) {
        DDLogError("Attempt to scroll to an invalid index path {}", indexPath.description());
        return;
    }
    const double h = bounds().size.height;
    double y = contentOffset().y;
    switch (position) {
        case UITableViewScrollPosition::Top: y = rect.origin.y; break;
        case UITableViewScrollPosition::Middle: y = CGRectGetMidY(rect) - h / 2; break;
        case UITableViewScrollPosition::Bottom: y = CGRectGetMaxY(rect) - h; break;
        // Moves no further than needed. With an offset of 100 and a height of 200, a row from 280
        // to 324 gives 124, a row from 60 to 104 gives 60, and a row in full view changes nothing.
        case UITableViewScrollPosition::None:
            if (rect.origin.y < y) {
                y = rect.origin.y;
            } else if (CGRectGetMaxY(rect) > y + h) {
                y = CGRectGetMaxY(rect) - h;
            }
            break;
    }
    const CGPoint min = minimumContentOffset();
    const CGPoint max = maximumContentOffset();
    // A row near either end may not reach the asked position, as the offset is held within the
    // scrollable range.
    setContentOffset({contentOffset().x, std::clamp(y, min.y, max.y)}, animated);
}

}  // namespace platform
