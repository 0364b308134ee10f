#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/graphics/UIColor.h"
#include "platform/uikit/UICollectionViewController.h"
#include "store/ZMFileType.h"
#include "ui/browse/MultipleItemViewControllerProtocol.h"
#include "ui/browse/ThumbnailCollectionViewCell.h"
#include "ui/common/ZoomInOutAnimatorControllerSource.h"

namespace platform {
class UILongPressGestureRecognizer;
class UIScrollView;
}  // namespace platform

namespace kestrin {

class ItemInterationController;

// The card-grid child of the item container: the container's item sections
// as rows of cards (ItemCollectionLayout) with a background under each row.
// It owns no data: counts and items come from the container's dataModel and
// taps, selection and actions go back to the container. Cards can be dragged
// into a new place in the user's order while editing (never in the search
// view), jiggle while they can, and offer "Copy password" and "Open URL" on a
// long press. While the grid moves fast (more than 1 point between samples
// taken at most every 0.1 s) the low-priority card queue is held, and during
// a drag thumbnail drawing is held by the container. In the password
// strength order a card's title is the secured value: it shows masked until
// revealed. Main thread.
class ItemCollectionViewController : public platform::UICollectionViewController,
                                     public MultipleItemViewControllerProtocol,
                                     public ZoomInOutAnimatorControllerSource,
                                     public MyMenuDelegate {
public:
    static constexpr const char* kStoryboardIdentifier = "ItemCollectionViewController";
    static constexpr const char* kCellIdentifier = "Cell";
    static constexpr const char* kFullScreenCellIdentifier = "CellFullScreen";
    static constexpr const char* kHeaderIdentifier = "headerView";
    static constexpr const char* kBackgroundIdentifier = "backgroundView";
    static constexpr const char* kBackgroundImageName = "CollectionViewBackground";
    static constexpr const char* kPasswordStrengthTitle = "Password strength";
    static constexpr const char* kMaskedText = "••••••••••••••••••";
    static constexpr int kCardFileType = FileTypeThumbnailCardSpringBoard;
    static constexpr double kSampleInterval = 0.1;
    static constexpr double kReorderPressDuration = 0.2;

    // Registers the scene in the main storyboard (again, replacing it).
    static void registerStoryboard();

    ItemCollectionViewController();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // The first row starts under the navigation bar that covers the grid.
    void viewDidLayoutSubviews() override;
    void viewDidAppear(bool animated) override;

    // ---- The container's seam ----
    std::shared_ptr<platform::UIViewController> childViewController() override;
    void refreshData() override;
    void reloadItemAtIndexPaths(const std::vector<IndexPath>& paths) override;
    void scrollAtIndexPathAnimated(const std::optional<IndexPath>& path, bool animated) override;
    void selectButtonPressed(const platform::UISender&) override {}
    void removeItemsAtIndexPathsAndSections(const std::vector<IndexPath>& paths, const std::set<size_t>& sections,
                                            Completion completion) override;
    void insertItemsAtIndexPaths(const std::vector<IndexPath>& paths, Completion completion) override;
    void insertSectionAtIndexSet(const std::set<size_t>& sections, Completion completion) override;
    platform::CGPoint currentOffset() override;
    void setScrollingOffset(platform::CGPoint offset) override;
    std::shared_ptr<platform::UIView> sourceViewForForceTouchRegistration() override;
    std::shared_ptr<platform::UIViewController> controllerDelegateForForceTouchRegistration() override {
        return childViewController();
    }
    void setChildEditing(bool editing) override;

    // ---- Zoom ----
    ZoomingViewInfo zoomingViewInfoForItemId(const std::string& itemID) override;

    // ---- Cards ----
    platform::CGSize itemSize() const;
    static bool supportTitleModeExtented();
    // The card's title: the masked or revealed secured value in the password
    // strength order, else the item's (masked while its category is closed).
    std::optional<std::string> titleForItemIC(ItemInterationController& item, const IndexPath& path);
    void revealSecondaryInformation(const IndexPath& path);

    // ---- Reordering and jiggle ----
    bool isCollectionViewAllowedToReoder();
    void activateReorderingGestures();
    void handleLongGesture(platform::UIGestureRecognizer& recognizer);
    const std::shared_ptr<platform::UILongPressGestureRecognizer>& longPressGesture() const { return longPressGesture_; }
    const std::optional<IndexPath>& currentlyMovedIndexPath() const { return currentlyMovedIndexPath_; }
    void pauseJiggling(bool pause);
    void restartJiggling() { pauseJiggling(false); }
    bool shouldPauseJigglingAnimation() override;

    // ---- Scrolling ----
    // YES without sampling within kSampleInterval of the last sample; else
    // samples and answers whether the vertical move exceeds 1 point.
    bool isScollingFast(platform::UIScrollView& scrollView);

    // ---- Long-press menu ----
    void copyPasswordForCell(const std::shared_ptr<ThumbnailCollectionViewCell>& cell) override;
    void openPrivateBrowserForCell(const std::shared_ptr<ThumbnailCollectionViewCell>& cell) override;
    void viewInFullscreenForCell(const std::shared_ptr<ThumbnailCollectionViewCell>& cell) override;
    bool canShowMenuForItemAtIndexPath(const IndexPath& path);
    bool canPerformCopyPasswordAtIndexPath(const IndexPath& path);
    bool canPerformOpenURLAtIndexPath(const IndexPath& path);

    // ---- Collection ----
    long numberOfSectionsInCollectionView(platform::UICollectionView& view) override;
    long collectionViewNumberOfItemsInSection(platform::UICollectionView& view, long section) override;
    std::shared_ptr<platform::UICollectionViewCell> collectionViewCellForItemAtIndexPath(
        platform::UICollectionView& view, const IndexPath& path) override;
    std::shared_ptr<platform::UICollectionReusableView> collectionViewViewForSupplementaryElementOfKindAtIndexPath(
        platform::UICollectionView& view, const std::string& kind, const IndexPath& path) override;
    platform::CGSize collectionViewLayoutReferenceSizeForHeaderInSection(platform::UICollectionView& view,
                                                                         platform::UICollectionViewLayout& layout,
                                                                         long section) override;
    bool collectionViewCanMoveItemAtIndexPath(platform::UICollectionView& view, const IndexPath& path) override;
    void collectionViewMoveItemAtIndexPathToIndexPath(platform::UICollectionView& view, const IndexPath& from,
                                                      const IndexPath& to) override;
    void collectionViewDidSelectItemAtIndexPath(platform::UICollectionView& view, const IndexPath& path) override;
    void scrollViewWillBeginDragging(platform::UIScrollView& scrollView) override;
    void scrollViewDidScroll(platform::UIScrollView& scrollView) override;
    void scrollViewWillEndDraggingWithVelocityTargetContentOffset(platform::UIScrollView& scrollView,
                                                                  platform::CGPoint velocity,
                                                                  platform::CGPoint* target) override;
    void scrollViewDidEndDecelerating(platform::UIScrollView& scrollView) override;

private:
    void adjustTopInset();
    std::shared_ptr<ItemInterationController> itemAt(const IndexPath& path) const;
    bool isEditingGrid() const { return editing_; }

    platform::UIColor mainTintColor_;
    std::shared_ptr<platform::UILongPressGestureRecognizer> longPressGesture_;
    std::optional<IndexPath> currentlyMovedIndexPath_;
    platform::CGPoint lastOffset_;
    double lastOffsetCapture_ = 0;
    bool editing_ = false;
    double topInset_ = 0;
    std::set<IndexPath> revealed_;
};

}  // namespace kestrin
