/*
 * Checks how a paged carousel sizes its pages, works out the page from the scroll offset and picks
 * the page where a drag ends. The tests call the scroll view's delegate methods by hand in the
 * order a real drag would: begin, move, release. A release has two outcomes. Either the carousel
 * halts the scroll and animates to a page itself, or it rewrites the target so that the
 * deceleration ends on a page. The returned target tells the two apart. The numbers rest on a view
 * 375 wide with pages of 335.
 */
#include "ZMExtensions/ZMCarousselCollectionViewController.h"

#include <memory>

#include <gtest/gtest.h>

#include "CarousselTestSupport.h"
#include "ZMUITestCase.h"
#include "platform/uikit/UICollectionViewFlowLayout.h"

namespace {

using platform::CGPoint;
using zm::test::PagedCarousel;

class ZMCarousselCollectionViewControllerTest : public zm::test::ZMUITestCase {
protected:
    // The page control is attached before the view appears, so that it receives the page count.
    // The final settle lets work queued while appearing finish before the test looks.
    std::shared_ptr<PagedCarousel> show(long count) {
        auto carousel = std::make_shared<PagedCarousel>(count);
        carousel->pageControl = std::make_shared<platform::UIPageControl>();
        window_ = showInWindow(carousel);
        settle();
        return carousel;
    }

    // A drag from the current position to `x`, released with horizontal velocity `vx`.
    static CGPoint drag(PagedCarousel& carousel, double x, double vx) {
        // The begin call must come while the view is still at its old offset, because slow
        // releases and flicks count from the page where the drag started.
        auto view = carousel.collectionView();
        carousel.scrollViewWillBeginDragging(*view);
        view->setContentOffset({x, 0});
        // Stands for the place a free deceleration would reach. The added 1000 makes an untouched
        // target easy to tell from one that was halted at x or moved to a page.
        CGPoint target{x + 1000, 0};
        carousel.scrollViewWillEndDraggingWithVelocityTargetContentOffset(*view, {vx, 0.3}, &target);
        return target;
    }

    std::shared_ptr<platform::UIWindow> window_;
};

TEST_F(ZMCarousselCollectionViewControllerTest, PagesFillTheViewLessPaddingAndMargins) {
    auto carousel = show(5);
    EXPECT_EQ(carousel->view()->bounds().size.width, 375);
    // The padding of 20 is taken from both sides: 375 - 2 * 20 = 335.
    EXPECT_DOUBLE_EQ(carousel->pageWidth(), 335);
    auto flow = std::dynamic_pointer_cast<platform::UICollectionViewFlowLayout>(
        carousel->collectionView()->collectionViewLayout());
    ASSERT_TRUE(flow);
    EXPECT_EQ(flow->itemSize, (platform::CGSize{335, carousel->view()->bounds().size.height}));
    EXPECT_EQ(flow->sectionInset, (platform::UIEdgeInsets{0, 20, 0, 20}));
    EXPECT_EQ(flow->minimumInteritemSpacing, 0);
    EXPECT_EQ(flow->minimumLineSpacing, 0);
    EXPECT_FALSE(carousel->collectionView()->showsHorizontalScrollIndicator);
    EXPECT_FALSE(carousel->collectionView()->showsVerticalScrollIndicator);
    EXPECT_EQ(carousel->pageControl->numberOfPages(), 5);

    carousel->topBottomMargin = 10;
    carousel->view()->setFrame({{0, 0}, {375, 200}});
    // Called by hand, since the new frame alone does not run a layout pass here. The margin is
    // taken off above and below: 200 - 2 * 10 = 180.
    carousel->viewWillLayoutSubviews();
    EXPECT_EQ(flow->itemSize, (platform::CGSize{335, 180}));
    EXPECT_EQ(flow->sectionInset, (platform::UIEdgeInsets{10, 20, 10, 20}));
}

TEST_F(ZMCarousselCollectionViewControllerTest, MyPageTableOnA375PointView) {
    auto carousel = show(5);
    const struct {
        double offset;
        long page;
    } rows[] = {{0, 0}, {100, 0}, {187.49, 0}, {187.5, 1}, {335, 1}, {522.49, 1}, {522.5, 2}, {1340, 4}, {-500, 0}};
    // The page changes when half the view's width, 187.5, has been passed, and then after every
    // further 335: 187.5 + 335 = 522.5. Half a page would be 167.5, which is not where it
    // switches. Offsets before the start are held at page 0.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.offset);
        carousel->collectionView()->setContentOffset({row.offset, 0});
        EXPECT_EQ(carousel->myPage(), row.page);
    }
}

TEST_F(ZMCarousselCollectionViewControllerTest, SnappingByVelocity) {
    auto carousel = show(5);
    auto view = carousel->collectionView();
    view->setContentOffset({335, 0});  // page 1

    // Still: the nearest page, animated scroll, no deceleration.
    auto target = drag(*carousel, 600, 0);
    // The target was 1600 and is now the current offset, which halts the deceleration and leaves
    // the way free for the carousel's own scroll.
    EXPECT_EQ(target, (CGPoint{600, 0}));
    // 600 lies past 522.5, so the nearest page is 2, and 2 * 335 = 670.
    EXPECT_EQ(view->contentOffset(), (CGPoint{670, 0}));
    EXPECT_EQ(carousel->currentPage(), 2);  // the end of the animated scroll
    EXPECT_EQ(carousel->pageControl->currentPage(), 2);

    // Slow releases: one page on or back from where the drag began.
    target = drag(*carousel, 700, 0.5);
    // Offset 700 is nearest to page 2, but the speed of 0.5 moves one page on from the start at 2,
    // to 3 * 335 = 1005.
    EXPECT_EQ(target, (CGPoint{700, 0}));
    EXPECT_EQ(view->contentOffset(), (CGPoint{1005, 0}));
    EXPECT_EQ(carousel->currentPage(), 3);
    target = drag(*carousel, 1100, -0.5);
    // Back from page 3 to page 2, although 1100 is nearer to page 3. The direction of the release
    // outweighs the distance.
    EXPECT_EQ(view->contentOffset(), (CGPoint{670, 0}));
    EXPECT_EQ(carousel->currentPage(), 2);

    // Flicks: the target becomes the page, the deceleration ends there.
    target = drag(*carousel, 600, 1.0);
    // A speed of 1.0 already counts as a flick. The drag began on page 2, so the target is page 3
    // at 1005, and the carousel starts no scroll of its own.
    EXPECT_EQ(target, (CGPoint{1005, 0}));
    target = drag(*carousel, 600, -3.0);
    // No deceleration is played here, so the view still stands at 600, which is page 2. One page
    // back is 335.
    EXPECT_EQ(target, (CGPoint{335, 0}));
}

TEST_F(ZMCarousselCollectionViewControllerTest, SnappingStopsAtBothEnds) {
    auto carousel = show(3);
    auto view = carousel->collectionView();
    view->setContentOffset({670, 0});  // the last page
    // The flick asks for page 3 of a carousel whose last page is 2, so the target stays at 2 * 335
    // = 670.
    EXPECT_EQ(drag(*carousel, 700, 2.0), (CGPoint{670, 0}));
    view->setContentOffset({0, 0});
    EXPECT_EQ(drag(*carousel, -30, -2.0), (CGPoint{0, 0}));
}

TEST_F(ZMCarousselCollectionViewControllerTest, DecelerationAndAnimationEndsLeaveTheSameState) {
    auto carousel = show(4);
    auto view = carousel->collectionView();
    view->setContentOffset({335, 0});
    carousel->scrollViewDidEndDecelerating(*view);
    const auto afterDeceleration = std::make_pair(carousel->currentPage(), carousel->pageControl->currentPage());
    // Puts the page back to 0, so the second handler has to find page 1 by itself instead of
    // passing on what the first one left.
    carousel->setCurrentPage(0);
    carousel->scrollViewDidEndScrollingAnimation(*view);
    EXPECT_EQ(std::make_pair(carousel->currentPage(), carousel->pageControl->currentPage()), afterDeceleration);
    EXPECT_EQ(afterDeceleration.first, 1);
}

TEST_F(ZMCarousselCollectionViewControllerTest, WorksWithoutAPageControl) {
    auto carousel = std::make_shared<PagedCarousel>(3);
    window_ = showInWindow(carousel);
    carousel->collectionView()->setContentOffset({335, 0});
    EXPECT_EQ(drag(*carousel, 400, 1.5), (CGPoint{670, 0}));
    // The flick's target was page 2, but the view was never moved there. At offset 400 the page is
    // 1, so the handler reads the position and not the target.
    carousel->scrollViewDidEndDecelerating(*carousel->collectionView());
    EXPECT_EQ(carousel->currentPage(), 1);
}

TEST_F(ZMCarousselCollectionViewControllerTest, EmptyContentAndZeroPageWidthAreSafe) {
    auto empty = show(0);
    EXPECT_EQ(empty->pageControl->numberOfPages(), 0);
    // 40 + 1000 comes back unchanged: with no pages there is nothing to snap to, whether the
    // release is fast or slow.
    EXPECT_EQ(drag(*empty, 40, 2.0), (CGPoint{1040, 0}));  // left as the scroll view chose
    EXPECT_EQ(drag(*empty, 40, 0.2), (CGPoint{1040, 0}));
    EXPECT_GE(empty->currentPage(), 0);

    auto narrow = show(3);
    // Padding counts twice, so half the width on each side leaves 375 - 375 = 0. The page is found
    // by dividing by this width, so zero needs an answer of its own, which is page 0.
    narrow->padding = narrow->view()->bounds().size.width / 2;  // a page width of zero
    EXPECT_EQ(narrow->pageWidth(), 0);
    EXPECT_EQ(narrow->myPage(), 0);
    EXPECT_EQ(drag(*narrow, 100, 2.0), (CGPoint{1100, 0}));
    // Now 375 - 2 * 375 = -375. A negative width is treated like zero and not used to count pages
    // backwards.
    narrow->padding = narrow->view()->bounds().size.width;  // negative
    EXPECT_EQ(narrow->myPage(), 0);
}

TEST_F(ZMCarousselCollectionViewControllerTest, RowCellsHearTheirHooksAtTheRightTime) {
    auto carousel = show(3);
    auto view = carousel->collectionView();
    auto cell = std::make_shared<zm::test::HookCell>();
    carousel->collectionViewWillDisplayCellForItemAtIndexPath(*view, *cell, platform::NSIndexPath::indexPathForItem(0, 0));
    EXPECT_EQ(cell->willDisplay, 0);  // never inside the callback
    // The hook is put off to a later turn of the main queue, and settling lets that turn run.
    settle();
    EXPECT_EQ(cell->willDisplay, 1);
    carousel->collectionViewDidEndDisplayingCellForItemAtIndexPath(*view, *cell,
                                                                   platform::NSIndexPath::indexPathForItem(0, 0));
    // The disappearing hook is called directly, so its count is right with no settle in between.
    EXPECT_EQ(cell->didDisappear, 1);

    // Other cells are ignored.
    auto plain = std::make_shared<platform::UICollectionViewCell>();
    carousel->collectionViewWillDisplayCellForItemAtIndexPath(*view, *plain, platform::NSIndexPath::indexPathForItem(1, 0));
    carousel->collectionViewDidEndDisplayingCellForItemAtIndexPath(*view, *plain,
                                                                   platform::NSIndexPath::indexPathForItem(1, 0));
    // Lets any work put off for the plain cell run while the test is still going, so that a
    // failure would show up here.
    settle();
}

}  // namespace
