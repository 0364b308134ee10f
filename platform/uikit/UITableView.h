#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSIndexPath.h"
#include "platform/uikit/ReusableViewPool.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/VisibleCells.h"

namespace platform {

class UINib;
class UITableViewDataSource;
class UITableViewDelegate;
class UITableViewHeaderFooterView;

enum class UITableViewStyle { Plain = 0, Grouped };
enum class UITableViewScrollPosition { None = 0, Top, Middle, Bottom };
enum class UITableViewRowAnimation { Fade = 0, Right, Left, Top, Bottom, None, Middle, Automatic = 100 };
enum class UITableViewCellSeparatorStyle { None = 0, SingleLine, SingleLineEtched };

// A height that the table works out itself.
inline constexpr double UITableViewAutomaticDimension = -1;

// Rows in sections, laid out top to bottom in a scroll view. The table asks
// its data source for counts and for the cells of the rows in view only: a
// row scrolled out of view gives its cell back to the reuse pool of its
// identifier, and cellForRowAtIndexPath answers null for it. Selection,
// editing (delete, insert, move) and batch updates follow the platform; an
// update that does not match the data source's new counts is logged and
// answered by a full reload instead of a crash.
class UITableView : public UIScrollView {
public:
    using CellFactory = std::function<std::shared_ptr<UITableViewCell>(const std::string& reuseIdentifier)>;
    using HeaderFooterFactory =
        std::function<std::shared_ptr<UITableViewHeaderFooterView>(const std::string& reuseIdentifier)>;

    explicit UITableView(const CGRect& frame = CGRectZero, UITableViewStyle style = UITableViewStyle::Plain);
    ~UITableView() override;

    UITableViewStyle style() const { return style_; }
    std::shared_ptr<UITableViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(const std::shared_ptr<UITableViewDataSource>& dataSource);
    std::shared_ptr<UITableViewDelegate> delegate() const { return delegate_.lock(); }
    // Also the scroll view delegate.
    void setDelegate(const std::shared_ptr<UITableViewDelegate>& delegate);

    // Cell registration by identifier: a class (by factory), or a nib whose
    // first view is the cell.
    void registerClass(CellFactory factory, const std::string& reuseIdentifier);
    template <class Cell>
    void registerClass(const std::string& reuseIdentifier) {
        registerClass([](const std::string& id) { return std::make_shared<Cell>(UITableViewCellStyle::Default, id); },
                      reuseIdentifier);
    }
    void registerNib(const std::shared_ptr<UINib>& nib, const std::string& reuseIdentifier);
    void registerHeaderFooterClass(HeaderFooterFactory factory, const std::string& reuseIdentifier);
    // A cell from the pool, else a new one of the registered kind; null when
    // the identifier is neither in the pool nor registered.
    std::shared_ptr<UITableViewCell> dequeueReusableCellWithIdentifier(const std::string& reuseIdentifier);
    // As above; an identifier that is not registered is a programming error (logged, null).
    std::shared_ptr<UITableViewCell> dequeueReusableCellWithIdentifierForIndexPath(const std::string& reuseIdentifier,
                                                                                  const NSIndexPath& indexPath);
    std::shared_ptr<UITableViewHeaderFooterView> dequeueReusableHeaderFooterViewWithIdentifier(
        const std::string& reuseIdentifier);

    // Asks the data source for everything again; clears the selection.
    void reloadData();
    long numberOfSections();
    long numberOfRowsInSection(long section);
    // The cell of a row in view; null for a row out of view or out of range.
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(const NSIndexPath& indexPath);
    std::vector<std::shared_ptr<UITableViewCell>> visibleCells();
    std::vector<NSIndexPath> indexPathsForVisibleRows();
    std::optional<NSIndexPath> indexPathForCell(const UITableViewCell* cell);
    std::optional<NSIndexPath> indexPathForRowAtPoint(CGPoint point);
    CGRect rectForRowAtIndexPath(const NSIndexPath& indexPath);
    CGRect rectForSection(long section);
    CGRect rectForHeaderInSection(long section);
    CGRect rectForFooterInSection(long section);
    // The header (footer) view of a section in view: the delegate's, or one
    // showing the data source's title.
    std::shared_ptr<UIView> headerViewForSection(long section);
    std::shared_ptr<UIView> footerViewForSection(long section);
    std::optional<std::string> titleForHeaderInSection(long section);
    std::optional<std::string> titleForFooterInSection(long section);

    // Selection. Selecting by code tells the delegate nothing, as on the platform.
    std::optional<NSIndexPath> indexPathForSelectedRow() const;
    std::vector<NSIndexPath> indexPathsForSelectedRows() const { return selected_; }
    void selectRowAtIndexPath(const std::optional<NSIndexPath>& indexPath, bool animated,
                              UITableViewScrollPosition position);
    void deselectRowAtIndexPath(const NSIndexPath& indexPath, bool animated);
    bool allowsSelection = true;
    bool allowsMultipleSelection = false;
    bool allowsSelectionDuringEditing = false;
    bool allowsMultipleSelectionDuringEditing = false;

    bool isEditing() const { return editing_; }
    void setEditing(bool editing, bool animated);

    // Batch updates: changes between begin and end (or a single change) are
    // checked against the data source's new counts, then applied.
    void beginUpdates();
    void endUpdates();
    void insertRowsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths, UITableViewRowAnimation animation);
    void deleteRowsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths, UITableViewRowAnimation animation);
    void reloadRowsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths, UITableViewRowAnimation animation);
    void moveRowAtIndexPathToIndexPath(const NSIndexPath& from, const NSIndexPath& to);
    void insertSections(const std::vector<long>& sections, UITableViewRowAnimation animation);
    void deleteSections(const std::vector<long>& sections, UITableViewRowAnimation animation);
    void reloadSections(const std::vector<long>& sections, UITableViewRowAnimation animation);
    // Whether the last batch matched the data source (false: it was reloaded instead).
    bool lastUpdateWasConsistent() const { return lastUpdateConsistent_; }

    void scrollToRowAtIndexPath(const NSIndexPath& indexPath, UITableViewScrollPosition position, bool animated);

    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height) { rowHeight_ = height; }
    double estimatedRowHeight() const { return estimatedRowHeight_; }
    void setEstimatedRowHeight(double height) { estimatedRowHeight_ = height; }
    double sectionHeaderHeight() const { return sectionHeaderHeight_; }
    void setSectionHeaderHeight(double height) { sectionHeaderHeight_ = height; }
    double sectionFooterHeight() const { return sectionFooterHeight_; }
    void setSectionFooterHeight(double height) { sectionFooterHeight_ = height; }
    UITableViewCellSeparatorStyle separatorStyle = UITableViewCellSeparatorStyle::SingleLine;
    std::optional<UIColor> separatorColor;
    UIEdgeInsets separatorInset{0, 15, 0, 0};
    const std::shared_ptr<UIView>& tableHeaderView() const { return tableHeaderView_; }
    void setTableHeaderView(std::shared_ptr<UIView> view);
    const std::shared_ptr<UIView>& tableFooterView() const { return tableFooterView_; }
    void setTableFooterView(std::shared_ptr<UIView> view);
    const std::shared_ptr<UIView>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<UIView> view);

    // What a user's gestures on rows do (the terminal front end and tests):
    // a tap selects (or deselects) by the delegate's rules; a confirmed delete
    // or insert goes to the data source; a drag of the reorder control moves
    // the row; a swipe action runs its handler.
    void simulateUserTapOnRowAtIndexPath(const NSIndexPath& indexPath);
    bool simulateUserCommitEditingStyle(UITableViewCellEditingStyle style, const NSIndexPath& indexPath);
    bool simulateUserMoveRow(const NSIndexPath& from, const NSIndexPath& to);
    bool simulateUserRowAction(const NSIndexPath& indexPath, const std::string& title);

    // For cells: the user tapped a cell's detail accessory.
    void accessoryButtonTappedForCell(const std::shared_ptr<UITableViewCell>& cell);

    void touchesBegan(const UITouchSet& touches, const UIEvent& event) override;
    void touchesEnded(const UITouchSet& touches, const UIEvent& event) override;
    void touchesCancelled(const UITouchSet& touches, const UIEvent& event) override;
    void layoutSubviews() override;
    void didMoveToWindow() override;

protected:
    void contentOffsetDidChange() override;

private:
    struct Update;
    void ensureLoaded();
    void computeGeometry();
    double rowY(const NSIndexPath& indexPath) const;
    double headerHeightFor(long section);
    double footerHeightFor(long section);
    double resolvedRowHeight(const NSIndexPath& indexPath);
    void updateVisibleCells();
    void recycle(const std::shared_ptr<UITableViewCell>& cell);
    std::shared_ptr<UITableViewCell> cellFromDataSource(const NSIndexPath& indexPath);
    std::shared_ptr<UITableViewCell> cellUnderTouch(const UITouchSet& touches) const;
    void userSelect(const NSIndexPath& indexPath);
    void applyUpdates(const Update& update);
    void placeTableViews();

    UITableViewStyle style_;
    std::weak_ptr<UITableViewDataSource> dataSource_;
    std::weak_ptr<UITableViewDelegate> delegate_;
    ReusableViewPool<UITableViewCell> cells_{ReusableViewPool<UITableViewCell>::Stamp::WhenUnset};
    ReusableViewPool<UITableViewHeaderFooterView> headers_{ReusableViewPool<UITableViewHeaderFooterView>::Stamp::WhenUnset};

    bool loaded_ = false;
    std::vector<long> rowCounts_;
    std::vector<std::vector<double>> rowHeights_;
    std::vector<double> headerHeights_;
    std::vector<double> footerHeights_;
    std::vector<double> sectionTops_;
    VisibleCells<UITableViewCell> visible_;
    std::map<long, std::shared_ptr<UIView>> visibleHeaders_;
    std::map<long, std::shared_ptr<UIView>> visibleFooters_;
    std::vector<NSIndexPath> selected_;
    std::weak_ptr<UITableViewCell> highlighted_;
    bool updatingVisible_ = false;

    bool editing_ = false;
    int updateDepth_ = 0;
    std::unique_ptr<Update> pending_;
    bool lastUpdateConsistent_ = true;

    double rowHeight_ = 44;
    double estimatedRowHeight_ = 0;
    double sectionHeaderHeight_ = UITableViewAutomaticDimension;
    double sectionFooterHeight_ = UITableViewAutomaticDimension;
    std::shared_ptr<UIView> tableHeaderView_;
    std::shared_ptr<UIView> tableFooterView_;
    std::shared_ptr<UIView> backgroundView_;
};

}  // namespace platform
