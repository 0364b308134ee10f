#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/viewer/CustomQuickLookControllerDelegate.h"
#include "ui/viewer/CustomQuickLookDetailControllerDelegate.h"
#include "platform/foundation/CGGeometry.h"
#include "platform/uikit/UIDocumentInteractionControllerDelegate.h"
#include "platform/uikit/UIScrollViewDelegate.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIViewControllerTransitioningDelegate.h"
#include "ui/common/ZoomInOutAnimatorControllerTarget.h"
#include "ui/common/ZoomInOutPercentDriventInteractiveTransition.h"

namespace platform {
class NSTimer;
class UIBarButtonItem;
class UIButton;
class UIDocumentInteractionController;
class UIGestureRecognizer;
class UILabel;
class UINavigationController;
class UIScrollView;
class UIToolbar;
class UIView;
struct NSNotification;
}  // namespace platform

namespace kestrin {

class CategoryInteractionController;
class CustomQuickLookDetailViewController;
class CustomUISlider;

// How the viewer hides the items of a closed protected category: whether an
// item may be shown, and the title to show for it. Empty: everything shows.
struct QuickLookProtection {
    std::function<bool(ItemInterationController&)> isVisible;
    std::function<std::optional<std::string>(ItemInterationController&)> title;
};

// The full-screen viewer: one item per page in a horizontally paged scroll
// view. Page controllers exist only for the current page and its two
// neighbours (pages two away are dropped at every refresh); each page shows
// a light representation and gets its full-size content 0.1 s after
// scrolling stops ("CQL_loadDisplaySize" to the current page, and
// "CQL_PageNotVisible" to the neighbours). Pictures, scans, videos and
// no-data pages go full screen (bars hidden, black); card and document pages
// keep the bars. A single tap toggles full screen (or turns a two-sided
// scan when it hits the card), a pinch inwards or a pan down closes. The
// viewer never dismisses itself: every way out (Close, pinch or pan, the
// lock, zero pages, delete) goes through its delegate. Decrypted copies of
// the items shown are removed when it closes. Made from
// "CustomQuickLookStoryboard" (initial scene: a navigation controller with
// the viewer on top; "CustomQuickLookController": the viewer alone).
// Main thread only.
class CustomQuickLookController : public platform::UIViewController,
                                  public platform::UIScrollViewDelegate,
                                  public CustomQuickLookDetailControllerDelegate,
                                  public platform::UIDocumentInteractionControllerDelegate,
                                  public platform::UIViewControllerTransitioningDelegate,
                                  public ZoomInOutAnimatorControllerTarget {
public:
    static constexpr const char* kStoryboardName = "CustomQuickLookStoryboard";
    static constexpr const char* kStoryboardIdentifier = "CustomQuickLookController";
    static constexpr double kLoadDelay = 0.1;
    static constexpr double kSlideshowInterval = 4.0;
    // Fraction of the close transition past which a pinch or a pan closes.
    static constexpr double kPinchCloseThreshold = 0.3;
    static constexpr double kPanCloseThreshold = 0.2;

    // Registers the storyboard's two scenes.
    static void registerStoryboard();
    // The item's detail for "Show info", in a navigation controller, opened
    // from the viewer (no "Open" action); registered by the detail screen.
    // Without one, "Show info" is not offered.
    using InfoControllerProvider =
        std::function<std::shared_ptr<platform::UIViewController>(const std::shared_ptr<ItemInterationController>&)>;
    static void setInfoControllerProvider(InfoControllerProvider provider);
    // The group "More action..." of a peek (copy, move and delete the item);
    // registered by the detail screen. Without one, the peek has no group.
    using PeekMoreActionsProvider =
        std::function<std::shared_ptr<platform::UIPreviewAction>(const std::shared_ptr<ItemInterationController>&)>;
    static void setPeekMoreActionsProvider(PeekMoreActionsProvider provider);
    // The zoom back into the list that the viewer was opened from; set once
    // at start-up by the app. Without one, the viewer closes with the system's
    // animation.
    using DismissalAnimatorProvider = std::function<std::shared_ptr<platform::UIViewControllerAnimatedTransitioning>(
        const std::shared_ptr<platform::UIViewController>& viewer, const std::shared_ptr<platform::UIViewController>& list)>;
    static void setDismissalAnimatorProvider(DismissalAnimatorProvider provider);
    ~CustomQuickLookController() override;

    // ---- Set by the opener before the view loads ----
    void setDelegate(const std::shared_ptr<CustomQuickLookControllerDelegate>& d) { delegate_ = d; }
    void setProtectionManager(QuickLookProtection protection) { protection_ = std::move(protection); }
    void setCatIC(std::shared_ptr<CategoryInteractionController> c) { catIC_ = std::move(c); }
    const std::shared_ptr<CategoryInteractionController>& catIC() const { return catIC_; }
    void setCustomPresentingController(const std::shared_ptr<platform::UIViewController>& c) { presenting_ = c; }
    std::shared_ptr<platform::UIViewController> customPresentingController() const { return presenting_.lock(); }
    void setOpenedFromPeekAndPop(bool opened);
    bool openedFromPeekAndPop() const { return openedFromPeekAndPop_; }
    size_t currentPageIndex() const { return currentPageIndex_ < 0 ? 0 : size_t(currentPageIndex_); }
    void setCurrentPageIndex(size_t index) { currentPageIndex_ = static_cast<int32_t>(index); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

    // ---- Pages ----
    size_t numberOfPages() const { return numberOfPage_ < 0 ? 0 : size_t(numberOfPage_); }
    // Rebuilds every page; zero pages close the viewer.
    void reloadData();
    // Drops that page and refreshes around the current one.
    void reloadPageAtIndex(int64_t index);
    void moveToPage(int64_t page, bool animated);
    void nextItemBarButtonPressed() { moveToPage(currentPageIndex_ + 1, true); }
    void previousItemBarButtonPressed() { moveToPage(currentPageIndex_ - 1, true); }
    void showNextPage() { nextItemBarButtonPressed(); }
    void showPreviousPage() { previousItemBarButtonPressed(); }
    // The page controller of an index; null for an empty slot or an index outside the pages.
    std::shared_ptr<CustomQuickLookDetailViewController> pageAtIndex(int64_t index) const;
    std::shared_ptr<CustomQuickLookDetailViewController> currentDetailController() const;
    // The indexes holding a page controller, in order.
    std::vector<int64_t> loadedPageIndexes() const;
    // Index of the loaded page of that item, -1 when none.
    int64_t indexForItemID(const std::string& itemID) const;
    std::shared_ptr<ItemInterationController> currentItem();
    bool needCurrentControllerToolBar() const;

    // ---- Modes and gestures ----
    bool isFullScreen() const { return isFullScreen_; }
    void setFullScreen(bool fullScreen);
    void handleSingleTapAtPoint(platform::CGPoint pointInView);
    void doubleTap();
    // The close gestures: `progress` of the transition while it changes, then its end.
    void pinchChangedToScale(double scale);
    void pinchEnded();
    void panChangedToTranslation(double dy);
    void panEnded();
    bool isClosingInteractively() const { return interactiveAnimator_ && interactiveAnimator_->interactive(); }
    // The animator of the close gestures, made once the viewer appears.
    void initInteractiveTransitionAnimator();
    const std::shared_ptr<ZoomInOutPercentDriventInteractiveTransition>& interactiveAnimator() const {
        return interactiveAnimator_;
    }

    // ---- The side of the zoom between the list and the viewer ----
    // The current page, in the viewer's view.
    std::optional<ZoomingViewInfo> zoomingViewInfo() const override;
    std::optional<std::string> itemIDDisplayed() const override;
    std::shared_ptr<platform::UIView> backgroundScrollView() const override;
    std::shared_ptr<platform::UIView> backgroundView() const override { return backgroundView_; }
    std::vector<std::shared_ptr<platform::UIView>> listOfViewsToMakeAppearAsAKeyboardDuringAnimation() const override {
        return {};
    }
    // The large play button.
    std::vector<std::shared_ptr<platform::UIView>> listOfViewsToHideDuringAnimation() const override;
    // Transitioning delegate of its navigation controller: the zoom back into
    // the list when one opened the viewer; the close gestures' animator while
    // a gesture drives the closing.
    std::shared_ptr<platform::UIViewControllerAnimatedTransitioning> animationControllerForDismissedController(
        const std::shared_ptr<platform::UIViewController>& dismissed) override;
    std::shared_ptr<platform::UIViewControllerInteractiveTransitioning> interactionControllerForDismissal(
        const std::shared_ptr<platform::UIViewControllerAnimatedTransitioning>& animator) override;
    double closeProgress() const { return closeProgress_; }

    // ---- Closing ----
    void closeWithCompletion(std::function<void()> completion);
    void close() { closeWithCompletion(nullptr); }

    // ---- Actions on the current item ----
    // The action sheet ("Select the action you want to perform").
    void actionButtonPressed();
    void startSlideshow();
    bool isSlideshowRunning() const;
    void stopSlideshow();
    // One slideshow step: the next page, unless a video plays.
    void nextPageIfNotInVideo();
    void toggleFavorite();
    // "Show info": the item's detail over the viewer, a form sheet on a
    // tablet, full screen from below on a phone. Nothing without a provider.
    void showInfoForItem(const std::shared_ptr<ItemInterationController>& item);
    // "Open in...": the decrypted copy in the platform's menu; a clear alert and nothing opened without one.
    void openIn();
    // "Share": the platform's activity sheet for the item.
    void share();
    // The quick actions of a peek of the viewer, for the current page's item:
    // "Share" from the top screen, the favourite toggle (no HUD) and the
    // group "More action...".
    std::vector<std::shared_ptr<platform::UIPreviewAction>> previewActionItems() override;
    // A link of the item opened in the system browser: only http and https.
    static bool canOpenInSafari(const std::string& url);

    // ---- Controls ----
    const std::shared_ptr<platform::UIScrollView>& scrollView() const { return scrollView_; }
    const std::shared_ptr<platform::UIBarButtonItem>& actionButton() const { return actionButton_; }
    const std::shared_ptr<platform::UIBarButtonItem>& delegatedPlayButton() const { return playButton_; }
    const std::shared_ptr<platform::UIToolbar>& bottomToolbar() const { return bottomToolbar_; }
    const std::shared_ptr<platform::UIDocumentInteractionController>& documentInteractionController() const {
        return documentInteractionController_;
    }

    // CustomQuickLookDetailControllerDelegate
    void CustomQuickLookDetailControllerDidMakeAction(CustomQuickLookDetailViewController& page, int action) override;
    QuickLookSharedControls quickLookSharedControls() override;

    // UIScrollViewDelegate
    void scrollViewDidScroll(platform::UIScrollView&) override;
    void scrollViewWillBeginDragging(platform::UIScrollView&) override;
    void scrollViewDidEndScrollingAnimation(platform::UIScrollView&) override;
    void scrollViewDidEndDecelerating(platform::UIScrollView&) override;

    // UIDocumentInteractionControllerDelegate: the copy handed out is removed once the menu is done.
    void documentInteractionControllerDidDismissOpenInMenu(platform::UIDocumentInteractionController&) override;
    void documentInteractionControllerDidDismissOptionsMenu(platform::UIDocumentInteractionController&) override;

private:
    std::shared_ptr<CustomQuickLookController> self();
    void buildControls();
    void refreshScrollViewLayout();
    void refreshPagesAroundPageNumber(int64_t page);
    void loadScrollViewWithPage(int64_t page);
    void unloadScrollViewWithPage(int64_t page);
    void setLayoutControllerViewForPage(int64_t page);
    platform::CGRect frameForPagingScrollView() const;
    platform::CGRect frameForPageAtIndex(int64_t index, bool needsToolbar) const;
    bool isEmptySlot(int64_t index) const;
    void postForIndex(const char* name, int64_t index, const void* object);
    void postLinkButtonItems();
    void startImageLoadTimer(double seconds);
    void cancelImageLoadTimer();
    void loadImageDelayed();
    void statusItemChanged(const platform::NSNotification& notification);
    void removeDecryptedCopies();
    void finishFavoriteToggle(const std::shared_ptr<ItemInterationController>& item);
    void showAlert(const std::string& title, const std::string& message);

    std::weak_ptr<CustomQuickLookControllerDelegate> delegate_;
    QuickLookProtection protection_;
    std::shared_ptr<CategoryInteractionController> catIC_;
    std::weak_ptr<platform::UIViewController> presenting_;
    bool openedFromPeekAndPop_ = false;
    int64_t numberOfPage_ = 0;
    int32_t currentPageIndex_ = 0;
    std::vector<std::shared_ptr<platform::UINavigationController>> viewControllers_;
    bool isFullScreen_ = false;
    bool pageControlUsed_ = false;
    bool isRotating_ = false;
    bool closing_ = false;
    std::shared_ptr<ZoomInOutPercentDriventInteractiveTransition> interactiveAnimator_;
    double closeProgress_ = 0;
    std::shared_ptr<platform::NSTimer> timer_;
    std::shared_ptr<platform::NSTimer> loadTimer_;
    std::shared_ptr<platform::UIDocumentInteractionController> documentInteractionController_;
    std::weak_ptr<ItemInterationController> openInItem_;
    std::vector<std::weak_ptr<ItemInterationController>> shownItems_;

    std::shared_ptr<platform::UIScrollView> scrollView_;
    std::shared_ptr<platform::UIView> backgroundView_;
    std::shared_ptr<platform::UIToolbar> bottomToolbar_;
    std::shared_ptr<platform::UIBarButtonItem> actionButton_;
    std::shared_ptr<platform::UIBarButtonItem> playButton_;
    std::shared_ptr<platform::UIButton> playButtonBig_;
    std::shared_ptr<CustomUISlider> timingSlider_;
    std::shared_ptr<platform::UILabel> leftTextSlider_;
    std::shared_ptr<platform::UILabel> rightTextSlider_;
};

}  // namespace kestrin
