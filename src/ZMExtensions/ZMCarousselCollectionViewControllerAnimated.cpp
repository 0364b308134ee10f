/*
 * Turns a repeating timer into animated scrolls over a collection view. Each tick runs
 * moveNextPage, which adds one to the page at the scroll position and hands the result to move.
 * When that lands just past the content, isDummyMode adds one item, and didPageChange later
 * removes it and returns to item 0. The content is asked for afresh at each use, so the counts
 * follow what dataContent returns at that moment. stopAutoMove leaves timer_ null, which
 * didPageChange takes as the sign to start a new timer.
 */
#include "ZMExtensions/ZMCarousselCollectionViewControllerAnimated.h"

#include "platform/dispatch/MainQueueCheck.h"
#include "platform/dispatch/NSTimer.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UICollectionView.h"

namespace zm {

ZMCarousselCollectionViewControllerAnimated::ZMCarousselCollectionViewControllerAnimated(
    std::shared_ptr<platform::UICollectionViewLayout> layout)
    : ZMCarousselCollectionViewController(std::move(layout)) {}

ZMCarousselCollectionViewControllerAnimated::~ZMCarousselCollectionViewControllerAnimated() {
    if (timer_) timer_->invalidate();
}

std::vector<std::any> ZMCarousselCollectionViewControllerAnimated::dataContent() {
    platform::assertMainQueue();
    DDLogInfo("{}", kToBeSubclassMessage);
    return {};
}

std::any ZMCarousselCollectionViewControllerAnimated::objectAtIndexPath(const platform::NSIndexPath& indexPath) {
    platform::assertMainQueue();
    const auto content = dataContent();
    const long count = static_cast<long>(content.size());
    // A zero count would make the remainder below undefined, and a negative row would become a
    // huge index once cast to size_t.
    if (count == 0 || indexPath.row < 0) return {};
    // The wrap gives the copy its content: with 3 elements, row 3 yields 3 % 3 = 0, the first one.
    return content[static_cast<size_t>(indexPath.row % count)];
}

long ZMCarousselCollectionViewControllerAnimated::collectionViewNumberOfItemsInSection(platform::UICollectionView&,
                                                                                      long) {
    platform::assertMainQueue();
    const long count = static_cast<long>(dataContent().size());
    return isDummyMode ? count + 1 : count;
}

void ZMCarousselCollectionViewControllerAnimated::viewDidLoad() {
    platform::assertMainQueue();
    ZMCarousselCollectionViewController::viewDidLoad();
    if (pageControl) pageControl->setNumberOfPages(static_cast<long>(dataContent().size()));
}

void ZMCarousselCollectionViewControllerAnimated::viewDidAppear(bool animated) {
    platform::assertMainQueue();
    ZMCarousselCollectionViewController::viewDidAppear(animated);
    // The timer starts whatever automaticAnimation says; here the flag decides whether a move also
    // comes at once or the first one waits a full interval.
    startAutoMove();
    controllerIsVisible = true;
    if (automaticAnimation) moveNextPage();
}

void ZMCarousselCollectionViewControllerAnimated::viewWillDisappear(bool animated) {
    platform::assertMainQueue();
    ZMCarousselCollectionViewController::viewWillDisappear(animated);
    controllerIsVisible = false;
    if (automaticAnimation) stopAutoMove();
}

void ZMCarousselCollectionViewControllerAnimated::applicationDidEnterInBackground() {
    platform::assertMainQueue();
    if (controllerIsVisible && automaticAnimation) stopAutoMove();
}

void ZMCarousselCollectionViewControllerAnimated::applicationWillEnterInForeground() {
    platform::assertMainQueue();
    // The timer is not restarted here; didPageChange does that when it finds timer_ null.
    if (controllerIsVisible && automaticAnimation) moveNextPage();
}

void ZMCarousselCollectionViewControllerAnimated::startAutoMove() {
    platform::assertMainQueue();
    // Stopping first keeps a single timer running, so a repeated call restarts the interval and
    // does not double the pace.
    stopAutoMove();
    // The timer holds the carousel, as a scheduled timer holds its target.
    auto self = std::static_pointer_cast<ZMCarousselCollectionViewControllerAnimated>(shared_from_this());
    timer_ = platform::NSTimer::scheduledTimerWithTimeInterval(
        animationDuration, true, [self](platform::NSTimer&) { self->moveNextPage(); });
}

void ZMCarousselCollectionViewControllerAnimated::stopAutoMove() {
    platform::assertMainQueue();
    if (timer_) timer_->invalidate();
    timer_.reset();
}

void ZMCarousselCollectionViewControllerAnimated::move(long page) {
    platform::assertMainQueue();
    auto view = collectionView();
    // The item count includes the copy during dummy mode, so with 3 elements page 3 passes then
    // and is dropped otherwise.
    if (!view || page < 0 || itemCount() <= page) return;
    view->scrollToItemAtIndexPath(platform::NSIndexPath::indexPathForItem(page, 0),
                                  platform::UICollectionViewScrollPositionCenteredHorizontally, true);
}

void ZMCarousselCollectionViewControllerAnimated::moveNextPage() {
    platform::assertMainQueue();
    const long count = static_cast<long>(dataContent().size());
    // Without content there is no page to go to (and no copy to make).
    if (count == 0) return;
    const long next = myPage() + 1;
    setCurrentPage(next);
    if (next == count) {
        // With 3 elements and page 2 showing, next is 3. The flag must be set before the reload
        // because the item count reads it; without the extra item, move would refuse page 3.
        isDummyMode = true;
        if (auto view = collectionView()) view->reloadData();
    }
    move(currentPage());
}

void ZMCarousselCollectionViewControllerAnimated::scrollViewWillBeginDragging(platform::UIScrollView& scrollView) {
    platform::assertMainQueue();
    ZMCarousselCollectionViewController::scrollViewWillBeginDragging(scrollView);
    stopAutoMove();
}

void ZMCarousselCollectionViewControllerAnimated::didPageChange(long page) {
    platform::assertMainQueue();
    ZMCarousselCollectionViewController::didPageChange(page);
    const long count = static_cast<long>(dataContent().size());
    // The base was given the raw page; for the copy behind 3 elements this turns 3 into dot 0.
    if (pageControl && count > 0) pageControl->setCurrentPage(page % count);
    if (!timer_) startAutoMove();
    if (currentPage() == count && isDummyMode) {
        // Cleared before the reload, so that the view counts the real items again.
        isDummyMode = false;
        setCurrentPage(0);
        if (auto view = collectionView()) {
            view->reloadData();
            if (count > 0) {
                view->scrollToItemAtIndexPath(platform::NSIndexPath::indexPathForItem(0, 0),
                                              platform::UICollectionViewScrollPositionCenteredHorizontally, false);
            }
        }
    }
}

}  // namespace zm
