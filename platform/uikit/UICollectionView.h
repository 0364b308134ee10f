#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSIndexPath.h"
#include "platform/uikit/ListUpdate.h"
#include "platform/uikit/ReusableViewPool.h"
#include "platform/uikit/UICollectionViewLayoutAttributes.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/VisibleCells.h"

namespace platform {

class UINib;
class UICollectionViewCell;
class UICollectionReusableView;
class UICollectionViewLayout;
class UICollectionViewDataSource;
class UICollectionViewDelegate;

using UICollectionViewScrollPosition = unsigned;
inline constexpr UICollectionViewScrollPosition UICollectionViewScrollPositionNone = 0;
inline constexpr UICollectionViewScrollPosition UICollectionViewScrollPositionTop = 1 << 0;
inline constexpr UICollectionViewScrollPosition UICollectionViewScrollPositionCenteredVertically = 1 << 1;
inline constexpr UICollectionViewScrollPosition UICollectionViewScrollPositionBottom = 1 << 2;
inline constexpr UICollectionViewScrollPosition UICollectionViewScrollPositionLeft = 1 << 3;
inline constexpr UICollectionViewScrollPosition UICollectionViewScrollPositionCenteredHorizontally = 1 << 4;
inline constexpr UICollectionViewScrollPosition UICollectionViewScrollPositionRight = 1 << 5;

// Items in sections placed by a layout. As a table does, it asks its data
// source for the cells of the items in view only, reuses cells by identifier,
// answers null for an item out of view, and checks batch updates against the
// data source (a mismatch is logged and answered by a reload). Items can be
// moved interactively: begin, update the position, end or cancel.
class UICollectionView : public UIScrollView {
public:
    using CellFactory = std::function<std::shared_ptr<UICollectionViewCell>(const std::string& reuseIdentifier)>;
    using ViewFactory = std::function<std::shared_ptr<UICollectionReusableView>(const std::string& reuseIdentifier)>;

    UICollectionView(const CGRect& frame, std::shared_ptr<UICollectionViewLayout> layout);
    ~UICollectionView() override;

    std::shared_ptr<UICollectionViewLayout> collectionViewLayout() const { return layout_; }
    void setCollectionViewLayout(std::shared_ptr<UICollectionViewLayout> layout, bool animated = false);
    std::shared_ptr<UICollectionViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(const std::shared_ptr<UICollectionViewDataSource>& dataSource);
    std::shared_ptr<UICollectionViewDelegate> delegate() const { return delegate_.lock(); }
    // Also the scroll view delegate.
    void setDelegate(const std::shared_ptr<UICollectionViewDelegate>& delegate);

    void registerClassForCell(CellFactory factory, const std::string& reuseIdentifier);
    template <class Cell>
    void registerClassForCell(const std::string& reuseIdentifier) {
        registerClassForCell([](const std::string&) { return std::make_shared<Cell>(); }, reuseIdentifier);
    }
    void registerNibForCell(const std::shared_ptr<UINib>& nib, const std::string& reuseIdentifier);
    void registerClassForSupplementaryViewOfKind(ViewFactory factory, const std::string& kind,
                                                 const std::string& reuseIdentifier);
    // A cell from the pool or a new one; an unregistered identifier is a
    // programming error (logged, null).
    std::shared_ptr<UICollectionViewCell> dequeueReusableCellWithReuseIdentifierForIndexPath(
        const std::string& reuseIdentifier, const NSIndexPath& indexPath);
    std::shared_ptr<UICollectionReusableView> dequeueReusableSupplementaryViewOfKindWithReuseIdentifierForIndexPath(
        const std::string& kind, const std::string& reuseIdentifier, const NSIndexPath& indexPath);

    void reloadData();
    long numberOfSections();
    long numberOfItemsInSection(long section);
    std::shared_ptr<UICollectionViewCell> cellForItemAtIndexPath(const NSIndexPath& indexPath);
    std::vector<std::shared_ptr<UICollectionViewCell>> visibleCells();
    std::vector<NSIndexPath> indexPathsForVisibleItems();
    std::optional<NSIndexPath> indexPathForCell(const UICollectionViewCell* cell);
    std::optional<NSIndexPath> indexPathForItemAtPoint(CGPoint point);
    std::shared_ptr<UICollectionReusableView> supplementaryViewForElementKind(const std::string& kind,
                                                                              const NSIndexPath& indexPath);
    std::optional<UICollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(const NSIndexPath& indexPath);

    std::vector<NSIndexPath> indexPathsForSelectedItems() const { return selected_; }
    void selectItemAtIndexPath(const std::optional<NSIndexPath>& indexPath, bool animated,
                               UICollectionViewScrollPosition position);
    void deselectItemAtIndexPath(const NSIndexPath& indexPath, bool animated);
    bool allowsSelection = true;
    bool allowsMultipleSelection = false;

    // Batch updates: the block's changes are checked and applied together;
    // the completion gets false when they did not match (and a reload was done).
    void performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion = {});
    void insertItemsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths);
    void deleteItemsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths);
    void reloadItemsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths);
    void moveItemAtIndexPathToIndexPath(const NSIndexPath& from, const NSIndexPath& to);
    void insertSections(const std::vector<long>& sections);
    void deleteSections(const std::vector<long>& sections);
    void reloadSections(const std::vector<long>& sections);

    void scrollToItemAtIndexPath(const NSIndexPath& indexPath, UICollectionViewScrollPosition position, bool animated);

    // Interactive movement of an item (a long press and drag on a grid).
    bool beginInteractiveMovementForItemAtIndexPath(const NSIndexPath& indexPath);
    void updateInteractiveMovementTargetPosition(CGPoint position);
    void endInteractiveMovement();
    void cancelInteractiveMovement();

    // A user's tap on an item (the terminal front end and tests).
    void simulateUserTapOnItemAtIndexPath(const NSIndexPath& indexPath);

    void touchesBegan(const UITouchSet& touches, const UIEvent& event) override;
    void touchesEnded(const UITouchSet& touches, const UIEvent& event) override;
    void touchesCancelled(const UITouchSet& touches, const UIEvent& event) override;
    void layoutSubviews() override;
    void didMoveToWindow() override;

protected:
    void contentOffsetDidChange() override;

private:
    void ensureLoaded();
    void prepareLayoutIfNeeded();
    void updateVisibleCells();
    void recycle(const std::shared_ptr<UICollectionViewCell>& cell);
    void applyUpdates(const ListUpdate& update);
    void userSelect(const NSIndexPath& indexPath);
    std::shared_ptr<UICollectionViewCell> cellUnderTouch(const UITouchSet& touches) const;

    std::shared_ptr<UICollectionViewLayout> layout_;
    std::weak_ptr<UICollectionViewDataSource> dataSource_;
    std::weak_ptr<UICollectionViewDelegate> delegate_;
    ReusableViewPool<UICollectionViewCell> cells_{ReusableViewPool<UICollectionViewCell>::Stamp::Always};
    // Keyed by kind + "|" + identifier.
    ReusableViewPool<UICollectionReusableView> views_{ReusableViewPool<UICollectionReusableView>::Stamp::Always};

    bool loaded_ = false;
    std::vector<long> counts_;
    VisibleCells<UICollectionViewCell> visible_;
    std::map<std::pair<std::string, NSIndexPath>, std::shared_ptr<UICollectionReusableView>> visibleViews_;
    std::vector<NSIndexPath> selected_;
    std::weak_ptr<UICollectionViewCell> highlighted_;
    bool updatingVisible_ = false;
    std::unique_ptr<ListUpdate> pending_;
    int updateDepth_ = 0;
    bool lastUpdateConsistent_ = true;
    std::optional<NSIndexPath> moving_;
    std::optional<NSIndexPath> moveTarget_;
};

}  // namespace platform
