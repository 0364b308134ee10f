/*
 * Lays out the items of section 0 as pages and snaps each horizontal drag to one of them. The item
 * size, the snap target and the page number all derive from pageWidth, so they have to change
 * together. The start of a drag records the current page, its end picks a target from that page
 * and the velocity, and didPageChange updates the page control once scrolling has stopped. Cells
 * are also told when they appear and disappear.
 */
#include "ZMExtensions/ZMCarousselCollectionViewController.h"

#include <cmath>

#include "ZMExtensions/DispatchMainAfter.h"
#include "ZMExtensions/ZMCollectionViewCell.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/uikit/UICollectionViewFlowLayout.h"

namespace zm {

ZMCarousselCollectionViewController::ZMCarousselCollectionViewController(
    std::shared_ptr<platform::UICollectionViewLayout> layout)
    : UICollectionViewController(std::move(layout)) {}

void ZMCarousselCollectionViewController::viewDidLoad() {
    platform::assertMainQueue();
    UICollectionViewController::viewDidLoad();
    reloadData();
}

void ZMCarousselCollectionViewController::viewWillLayoutSubviews() {
    platform::assertMainQueue();
    UICollectionViewController::viewWillLayoutSubviews();
    // Run on each layout pass, so the page size follows changes of the view's bounds.
    setupLayout();
}

void ZMCarousselCollectionViewController::setupLayout() {
    platform::assertMainQueue();
    auto view = collectionView();
    if (!view) return;
    if (auto flow = std::dynamic_pointer_cast<platform::UICollectionViewFlowLayout>(view->collectionViewLayout())) {
        flow->sectionInset = {topBottomMargin, padding, topBottomMargin, padding};
        flow->itemSize = {pageWidth(), pageHeight()};
        // Snapping assumes that pages lie exactly one pageWidth apart; a gap of 10 would put page
        // 3 off by 30 points.
        flow->minimumInteritemSpacing = 0;
        flow->minimumLineSpacing = 0;
        // The platform's layout invalidates itself when these change.
        flow->invalidateLayout();
    }
    view->showsHorizontalScrollIndicator = false;
    view->showsVerticalScrollIndicator = false;
}

// Zero or negative while the view is no wider than twice the padding, so callers check it before
// dividing.
double ZMCarousselCollectionViewController::pageWidth() { return view()->bounds().size.width - 2 * padding; }

double ZMCarousselCollectionViewController::pageHeight() {
    platform::assertMainQueue();
    return view()->bounds().size.height - 2 * topBottomMargin;
}

long ZMCarousselCollectionViewController::itemCount() {
    platform::assertMainQueue();
    auto view = collectionView();
    return view ? collectionViewNumberOfItemsInSection(*view, 0) : 0;
}

void ZMCarousselCollectionViewController::reloadData() {
    platform::assertMainQueue();
    auto view = collectionView();
    if (!view) return;
    view->reloadData();
    if (pageControl) pageControl->setNumberOfPages(itemCount());
}

long ZMCarousselCollectionViewController::myPage() {
    platform::assertMainQueue();
    auto view = collectionView();
    const double width = pageWidth();
    if (!view || !(width > 0)) return 0;
    // Rounds to the nearest page. With padding 20 and width 320, an offset of 500 gives 480 / 320
    // + 0.5 = 2, the point where page 1 turns into page 2. The result is not capped at the item
    // count.
    const double page = (view->contentOffset().x - padding) / width + 0.5;
    // Converting a NaN or infinite value to long is undefined, so those become page 0.
    if (!std::isfinite(page) || page < 0) return 0;
    return static_cast<long>(page);
}

void ZMCarousselCollectionViewController::didPageChange(long page) {
    platform::assertMainQueue();
    currentPage_ = page;
    if (pageControl) pageControl->setCurrentPage(page);
}

void ZMCarousselCollectionViewController::scrollViewWillBeginDragging(platform::UIScrollView&) {
    platform::assertMainQueue();
    // Fixes the base for the one-page step at the end of the drag; by then the offset may already
    // be nearer to a neighbour.
    currentPage_ = myPage();
}

void ZMCarousselCollectionViewController::scrollViewWillEndDraggingWithVelocityTargetContentOffset(
    platform::UIScrollView& scrollView, platform::CGPoint velocity, platform::CGPoint* targetContentOffset) {
    platform::assertMainQueue();
    const double width = pageWidth();
    const long count = itemCount();
    // Nothing to snap to: leave the scroll view's own stop.
    if (!(width > 0) || count <= 0 || !targetContentOffset) return;
    const double vx = velocity.x;
    // A flick moves one page from where the drag began, however far the finger went; a release
    // without velocity takes the nearest page.
    long page = vx == 0 ? myPage() : (vx > 0 ? currentPage_ + 1 : currentPage_ - 1);
    // A backward flick on page 0 gives -1 and stays at 0; a forward one on the last of 5 gives 5
    // and stays at 4.
    if (page < 0) page = 0;
    else if (page >= count) page = count - 1;
    const double x = static_cast<double>(page) * width;
    // A fast flick lets the scroll view decelerate to the page itself, ending in
    // scrollViewDidEndDecelerating.
    if (std::fabs(vx) >= 1.0) {
        *targetContentOffset = {x, 0};
        return;
    }
    *targetContentOffset = scrollView.contentOffset();
    // A slower release is first held at its present offset, then animated to the page, ending in
    // scrollViewDidEndScrollingAnimation.
    scrollView.scrollRectToVisible({{x, 0}, scrollView.bounds().size}, true);
}

void ZMCarousselCollectionViewController::scrollViewDidEndDecelerating(platform::UIScrollView&) {
    platform::assertMainQueue();
    didPageChange(myPage());
}

void ZMCarousselCollectionViewController::scrollViewDidEndScrollingAnimation(platform::UIScrollView&) {
    platform::assertMainQueue();
    didPageChange(myPage());
}

void ZMCarousselCollectionViewController::collectionViewWillDisplayCellForItemAtIndexPath(
    platform::UICollectionView&, platform::UICollectionViewCell& cell, const platform::NSIndexPath&) {
    platform::assertMainQueue();
    auto rowCell = std::dynamic_pointer_cast<ZMCollectionViewCell>(cell.sharedAs<platform::UICollectionViewCell>());
    if (!rowCell) return;
    // The block owns a reference, so the cell stays alive until it has run.
    dispatchMainAfter(0, [rowCell] { rowCell->cellWillDisplay(); });
}

void ZMCarousselCollectionViewController::collectionViewDidEndDisplayingCellForItemAtIndexPath(
    platform::UICollectionView&, platform::UICollectionViewCell& cell, const platform::NSIndexPath&) {
    platform::assertMainQueue();
    if (auto* rowCell = dynamic_cast<ZMCollectionViewCell*>(&cell)) rowCell->cellDidDisappear();
}

}  // namespace zm
