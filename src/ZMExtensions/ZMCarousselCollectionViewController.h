#pragma once

#include <memory>

#include "platform/uikit/UICollectionViewController.h"
#include "platform/uikit/UIPageControl.h"

namespace zm {

// A horizontal carousel of pages on a collection view: every item of section 0
// is a page as wide as the view less `padding` on each side (the neighbours
// peek in by that much) and as high as the view less `topBottomMargin` above
// and below. A released drag snaps to the page before, the same page or the
// page after the one where the drag began, and the optional page control
// follows. A subclass supplies the items of section 0 and their cells; it
// hands the controller a horizontally scrolling flow layout. Row-driven cells
// (ZMCollectionViewCell) hear when they are about to show and when they went.
// Main thread only.
class ZMCarousselCollectionViewController : public platform::UICollectionViewController {
public:
    explicit ZMCarousselCollectionViewController(std::shared_ptr<platform::UICollectionViewLayout> layout);

    // Open to subclasses and owners; the carousel never reads or changes it.
    long previousPage = 0;
    // Points left free at both sides, and above and below, of every page;
    // changes take effect at the next layout pass.
    double padding = 20.0;
    double topBottomMargin = 0;
    // The page control that shows the current page (the owner puts it on screen).
    std::shared_ptr<platform::UIPageControl> pageControl;

    long currentPage() const { return currentPage_; }
    void setCurrentPage(long page) { currentPage_ = page; }

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

    // Applies page size, insets and zero spacing to a flow layout, and hides
    // the scroll indicators.
    virtual void setupLayout();
    // The view's width less twice the padding, and its height less twice the margin.
    virtual double pageWidth();
    virtual double pageHeight();
    // Reloads the collection view and gives the page control the item count.
    virtual void reloadData();
    // The nearest page at the scroll position (turning points moved right by
    // the padding); 0 while the page width is not positive, never below 0.
    virtual long myPage();
    // Records the page and shows it on the page control.
    virtual void didPageChange(long page);
    // The item count of section 0, asked of this controller as data source.
    long itemCount();

    void scrollViewWillBeginDragging(platform::UIScrollView& scrollView) override;
    // Flick (|vx| >= 1): the deceleration ends on the page. Slow release: the
    // scroll stops where it is and scrolls, animated, to the page. Without
    // items or with no page width nothing is changed.
    void scrollViewWillEndDraggingWithVelocityTargetContentOffset(platform::UIScrollView& scrollView,
                                                                  platform::CGPoint velocity,
                                                                  platform::CGPoint* targetContentOffset) override;
    void scrollViewDidEndDecelerating(platform::UIScrollView& scrollView) override;
    void scrollViewDidEndScrollingAnimation(platform::UIScrollView& scrollView) override;
    // A row-driven cell hears cellWillDisplay at a later turn of the main queue.
    void collectionViewWillDisplayCellForItemAtIndexPath(platform::UICollectionView& collectionView,
                                                         platform::UICollectionViewCell& cell,
                                                         const platform::NSIndexPath& indexPath) override;
    // A row-driven cell hears cellDidDisappear at once.
    void collectionViewDidEndDisplayingCellForItemAtIndexPath(platform::UICollectionView& collectionView,
                                                              platform::UICollectionViewCell& cell,
                                                              const platform::NSIndexPath& indexPath) override;

private:
    long currentPage_ = 0;
};

}  // namespace zm
