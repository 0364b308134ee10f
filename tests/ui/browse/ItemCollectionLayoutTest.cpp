/*
 * Checks the geometry of the card grid: cards per row, gaps, headers, row backgrounds, content
 * height and lookups by path or rectangle. CountsSource answers as both data source and delegate
 * with fixed item counts and header heights, and layOut() joins it to a new view and layout and
 * runs one layout pass. The tests then read frames from the layout directly, without showing
 * anything on screen. Expected values are either worked out by hand or taken from a slower or
 * fresh computation of the same grid.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/uikit/UICollectionView.h"
#include "platform/uikit/UICollectionViewCell.h"
#include "platform/uikit/UICollectionViewDataSource.h"
#include "platform/uikit/UICollectionViewDelegate.h"
#include "tests/support/uikit/UIKitTestCase.h"
#include "ui/browse/BackgroundReusableView.h"
#include "ui/browse/ItemCollectionLayout.h"
#include "platform/uikit/UIImageView.h"

namespace kestrin::test {

namespace {

using platform::CGRect;
using platform::NSIndexPath;

// Sections of a given number of items, and a header height per section.
class CountsSource : public platform::UICollectionViewDataSource, public platform::UICollectionViewDelegateFlowLayout {
public:
    explicit CountsSource(std::vector<long> counts, std::vector<double> headers = {})
        : counts_(std::move(counts)), headers_(std::move(headers)) {}
    long numberOfSectionsInCollectionView(platform::UICollectionView&) override { return static_cast<long>(counts_.size()); }
    long collectionViewNumberOfItemsInSection(platform::UICollectionView&, long section) override {
        return counts_[static_cast<size_t>(section)];
    }
    std::shared_ptr<platform::UICollectionViewCell> collectionViewCellForItemAtIndexPath(platform::UICollectionView&,
                                                                                         const NSIndexPath&) override {
        // A plain cell is enough, because the tests read layout attributes and not cells.
        return std::make_shared<platform::UICollectionViewCell>();
    }
    platform::CGSize collectionViewLayoutReferenceSizeForHeaderInSection(platform::UICollectionView&,
                                                                         platform::UICollectionViewLayout&,
                                                                         long section) override {
        // Without a header list the size is -1 by -1, which must add no height: in a grid of one
        // card per row the second card is still expected at y = 100.
        if (headers_.empty()) return {-1, -1};
        // The width is 0, yet the headers are expected to span the view, so only the height counts
        // here. A list that is given needs one entry per section, since it is indexed directly.
        return {0, headers_[static_cast<size_t>(section)]};
    }

private:
    std::vector<long> counts_;
    std::vector<double> headers_;
};

class ItemCollectionLayoutTest : public UIKitTestCase {
protected:
    // Builds a new layout, view and source on each call and stores them in the fixture, replacing
    // those of the call before. A test that still needs the earlier view must keep its own pointer
    // to it.
    std::shared_ptr<ItemCollectionLayout> layOut(double width, double height, platform::CGSize card,
                                                 std::vector<long> counts, std::vector<double> headers = {}) {
        layout_ = std::make_shared<ItemCollectionLayout>();
        layout_->itemSize = card;
        view_ = std::make_shared<platform::UICollectionView>(CGRect{{0, 0}, {width, height}}, layout_);
        source_ = std::make_shared<CountsSource>(std::move(counts), std::move(headers));
        view_->setDataSource(source_);
        view_->setDelegate(source_);
        view_->setCollectionViewLayout(layout_);
        // The pass is run by hand, after the card size, source and delegate are in place, because
        // it computes the frames from them.
        layout_->prepareLayout();
        return layout_;
    }

    std::shared_ptr<ItemCollectionLayout> layout_;
    std::shared_ptr<platform::UICollectionView> view_;
    std::shared_ptr<CountsSource> source_;
};

TEST_F(ItemCollectionLayoutTest, CardsPerRowAndTheEqualGapFollowTheWidth) {
    struct Case {
        double width;
        double cardWidth;
        long perRow;
        double gap;
        double secondX;
    };
    // A row takes as many cards as fit with at least 10 points around each, and the width left
    // over is shared equally. For 375 points, two cards of 159 need 318 + 30 = 348, so they fit,
    // and the gap is (375 - 318) / 3 = 19. The second card then starts at 19 + 159 + 19 = 197. For
    // 768 points, three cards of 200 leave 168 / 4 = 42, while four would need 850.
    const std::vector<Case> cases = {
        {375, 159, 2, 19, 197},        // phone
        {768, 200, 3, 42, 284},        // tablet, portrait
        {1024, 200, 4, 44.8, 289.6},   // tablet, landscape
        {150, 159, 1, 0, 0},           // narrower than one card: still one per row, at the left edge
        {327, 159, 1, 84, 0},          // two cards need 2 x 159 + 3 x 10 points
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        // Four items fill a whole row even in the widest case, so the last card of a full row
        // exists in each case.
        auto layout = layOut(c.width, 600, {c.cardWidth, 100}, {4});
        const long perRow = c.perRow;
        EXPECT_EQ(layout->maxNbOfItemPerRow(), perRow);
        EXPECT_NEAR(layout->realInteritemSpacing(), c.gap, 1e-9);
        const auto first = layout->layoutAttributesForItemAtIndexPath({0, 0});
        ASSERT_TRUE(first);
        EXPECT_NEAR(first->frame.origin.x, c.gap, 1e-9);
        if (perRow > 1) {
            EXPECT_NEAR(layout->layoutAttributesForItemAtIndexPath({0, 1})->frame.origin.x, c.secondX, 1e-9);
            // The gap right of the last card of a full row equals the others.
            const auto last = layout->layoutAttributesForItemAtIndexPath({0, perRow - 1});
            EXPECT_NEAR(c.width - (last->frame.origin.x + last->frame.size.width), c.gap, 1e-9);
        } else {
            // With one card per row the second card lies directly under the first, one card height
            // down.
            EXPECT_DOUBLE_EQ(layout->layoutAttributesForItemAtIndexPath({0, 1})->frame.origin.y, 100);
        }
    }
}

// With two cards per row, 3 items make 2 rows: the backgrounds start at y = 30 and 130, the third
// card is at y = 130, and the height is 30 + 2 x 100 = 230.
TEST_F(ItemCollectionLayoutTest, EveryRowHasAFullWidthBackgroundAndRowsFollowWithoutGap) {
    struct Case {
        long items;
        long rows;
    };
    for (const auto& c : std::vector<Case>{{1, 1}, {2, 1}, {3, 2}, {5, 3}}) {
        SCOPED_TRACE(c.items);
        auto layout = layOut(375, 600, {159, 100}, {c.items}, {30});
        const auto& backgrounds = layout->layoutInfo().at(ItemCollectionLayout::kKeyRowBackground);
        ASSERT_EQ(static_cast<long>(backgrounds.size()), c.rows);
        for (long r = 0; r < c.rows; ++r) {
            // Backgrounds are keyed by section and row of cards, not by item, so 5 items give the
            // keys {0, 0} to {0, 2}.
            const auto& b = backgrounds.at({0, r});
            EXPECT_EQ(b.frame, (CGRect{{0, 30 + 100.0 * static_cast<double>(r)}, {375, 100}})) << r;
            EXPECT_EQ(b.zIndex, 0);
            EXPECT_EQ(b.representedElementKind, "customBackground");
        }
        // The last card of a short row sits at the left gap, in the last row.
        const auto last = layout->layoutAttributesForItemAtIndexPath({0, c.items - 1});
        // Cards have z-index 2, headers 1 and row backgrounds 0, so a card is drawn above the
        // background of its row.
        EXPECT_EQ(last->zIndex, 2);
        EXPECT_DOUBLE_EQ(last->frame.origin.y, 30 + 100.0 * static_cast<double>(c.rows - 1));
        // An odd count leaves one card alone in the last row. It keeps the 19 point gap on its
        // left and is not centred.
        if (c.items % 2 == 1) {
            EXPECT_DOUBLE_EQ(last->frame.origin.x, 19);
        }
        EXPECT_DOUBLE_EQ(layout->maxHeight(), 30 + 100.0 * static_cast<double>(c.rows));
    }
}

TEST_F(ItemCollectionLayoutTest, SectionsStackHeaderThenRowsAndAnEmptySectionTakesOnlyItsHeader) {
    // Section 0 takes 40 for its header and 200 for two rows, so section 1 starts at 240. That one
    // has no items and adds only its 25, so section 2 starts at 265 and its single row ends at
    // 365.
    auto layout = layOut(375, 200, {159, 100}, {3, 0, 1}, {40, 25, 0});
    const auto& headers = layout->layoutInfo().at(ItemCollectionLayout::kKeyHeader);
    ASSERT_EQ(headers.size(), 3u);
    EXPECT_EQ(headers.at({0, 0}).frame, (CGRect{{0, 0}, {375, 40}}));
    EXPECT_EQ(headers.at({1, 0}).frame, (CGRect{{0, 240}, {375, 25}}));
    EXPECT_EQ(headers.at({2, 0}).frame, (CGRect{{0, 265}, {375, 0}}));
    EXPECT_EQ(headers.at({2, 0}).zIndex, 1);
    // A header of zero height puts the first row at the top of its section.
    EXPECT_DOUBLE_EQ(layout->layoutAttributesForItemAtIndexPath({2, 0})->frame.origin.y, 265);
    EXPECT_DOUBLE_EQ(layout->maxHeight(), 365);
    EXPECT_EQ(layout->collectionViewContentSize(), (platform::CGSize{375, 365}));

    // Queries by rectangle only filter: the second row's band holds its card,
    // its background and nothing else.
    auto found = layout->layoutAttributesForElementsInRect({{0, 150}, {375, 80}});
    ASSERT_EQ(found.size(), 2u);
    for (const auto& a : found) EXPECT_EQ(a.indexPath.section, 0);
}

// The rectangle query looks only at the frames around the rectangle; it must
// find exactly what a plain filter over every stored frame finds, for grids of
// several sections (empty ones and zero-height headers included) and for
// rectangles anywhere: above, across and below the content, on edges, empty.
TEST_F(ItemCollectionLayoutTest, RectangleQueriesFindWhatAFilterOverEveryFrameFinds) {
    struct Grid {
        double width;
        std::vector<long> counts;
        std::vector<double> headers;
    };
    const std::vector<Grid> grids = {
        {375, {7, 0, 4, 1, 12}, {30, 25, 0, 0, 40}},
        {1024, {30}, {}},
        {150, {5, 3}, {0, 30}},  // narrower than one card
        {375, {}, {}},
    };
    using Key = std::tuple<std::string, long, long>;
    // Identifies an element by kind, section and row. The kind is needed because a card, a header
    // and a background can share the same path.
    const auto keyOf = [](const platform::UICollectionViewLayoutAttributes& a) {
        return Key{a.representedElementKind, a.indexPath.section, a.indexPath.row};
    };
    for (const auto& grid : grids) {
        SCOPED_TRACE(grid.width);
        auto layout = layOut(grid.width, 300, {159, 100}, grid.counts, grid.headers);
        const double height = layout->maxHeight();
        std::vector<CGRect> rects;
        // Starts above the content and runs past its end. Steps of 12.5 from -150 also hit 0, 100
        // and 200 exactly, which are row edges in the grids whose first section has no header
        // height.
        for (double y = -150; y <= height + 150; y += 12.5) {
            for (double h : {0.0, 1.0, 99.5, 100.0, 300.0}) rects.push_back({{0, y}, {grid.width, h}});
            rects.push_back({{grid.width / 2, y}, {1, 1}});
            rects.push_back({{0, y + 50}, {grid.width, -50}});  // a rectangle given upside down
        }
        // The expected list tests each stored frame of each kind against the rectangle, so it does
        // not depend on how the layout narrows its search.
        for (const auto& rect : rects) {
            std::vector<Key> expected, found;
            for (const auto& [kind, attributes] : layout->layoutInfo()) {
                for (const auto& [path, a] : attributes) {
                    if (platform::CGRectIntersectsRect(a.frame, rect)) expected.push_back(keyOf(a));
                }
            }
            for (const auto& a : layout->layoutAttributesForElementsInRect(rect)) found.push_back(keyOf(a));
            // Both lists are sorted because only the set of elements matters here, not the order
            // in which they are found. Duplicates would still show, as the lists must have equal
            // length.
            std::sort(expected.begin(), expected.end());
            std::sort(found.begin(), found.end());
            EXPECT_EQ(found, expected) << rect.origin.y << " + " << rect.size.height;
        }
    }
}

// A pass over a grid laid out before (more items, fewer, other sections)
// stores and finds what a first pass over the same grid does.
TEST_F(ItemCollectionLayoutTest, APassAfterTheGridChangedAnswersWhatAFirstPassAnswers) {
    struct Grid {
        std::vector<long> counts;
        std::vector<double> headers;
    };
    const std::vector<Grid> grids = {
        {{7, 0, 4, 1, 12}, {30, 25, 0, 0, 40}},
        {{8, 0, 4, 1, 12}, {30, 25, 0, 0, 40}},  // one item more
        {{30}, {}},
        {{2}, {10}},  // far fewer
        {{}, {}},
        {{5, 3, 9}, {0, 30, 20}},
    };
    using Stored = std::tuple<std::string, long, long, int, std::string, double, double, double, double, long>;
    // Flattens everything compared about the stored attributes into plain tuples, so one
    // comparison also reveals entries left over from a larger grid.
    const auto stored = [](const ItemCollectionLayout& layout) {
        std::vector<Stored> all;
        for (const auto& [key, attributes] : layout.layoutInfo()) {
            for (const auto& [path, a] : attributes)
                all.emplace_back(key, path.section, path.row, static_cast<int>(a.representedElementCategory),
                                 a.representedElementKind, a.frame.origin.x, a.frame.origin.y, a.frame.size.width,
                                 a.frame.size.height, a.zIndex);
        }
        return all;
    };
    // The keys stay in the order the layout returns them, so here a different order counts as a
    // difference too.
    const auto found = [](ItemCollectionLayout& layout, const CGRect& rect) {
        std::vector<std::tuple<std::string, long, long>> keys;
        for (const auto& a : layout.layoutAttributesForElementsInRect(rect))
            keys.emplace_back(a.representedElementKind, a.indexPath.section, a.indexPath.row);
        return keys;
    };
    // The first round of the loop lays out this same grid again, which covers a repeated pass with
    // nothing changed.
    auto reused = layOut(375, 300, {159, 100}, grids.front().counts, grids.front().headers);
    // Kept separately because layOut() in the loop replaces view_ with the view of the fresh
    // layout.
    auto reusedView = view_;
    for (const auto& grid : grids) {
        SCOPED_TRACE(grid.counts.size());
        auto source = std::make_shared<CountsSource>(grid.counts, grid.headers);
        // Only the source and delegate change. The layout object stays, so whatever it holds from
        // the last pass must be renewed by prepareLayout().
        reusedView->setDataSource(source);
        reusedView->setDelegate(source);
        reused->prepareLayout();
        auto first = layOut(375, 300, {159, 100}, grid.counts, grid.headers);
        EXPECT_EQ(stored(*reused), stored(*first));
        EXPECT_EQ(reused->maxHeight(), first->maxHeight());
        for (double y = -50; y <= first->maxHeight() + 50; y += 37.5) {
            const CGRect rect{{0, y}, {375, 120}};
            EXPECT_EQ(found(*reused, rect), found(*first, rect)) << y;
        }
    }
}

// The three kinds of lookup answer an unknown path differently: a card gives null, while a header
// or row background gives default attributes. An unknown kind such as "footer" gives null.
TEST_F(ItemCollectionLayoutTest, AnEmptyGridIsHalfAPointTallerThanItsViewAndUnknownPathsGetDefaults) {
    auto layout = layOut(320, 480, {136, 86}, {});
    // With no sections the content height comes from the view: 480 + 0.5.
    EXPECT_EQ(layout->collectionViewContentSize(), (platform::CGSize{320, 480.5}));
    EXPECT_FALSE(layout->layoutAttributesForItemAtIndexPath({0, 0}));
    const auto header =
        layout->layoutAttributesForSupplementaryViewOfKindAtIndexPath(platform::UICollectionElementKindSectionHeader, {4, 0});
    ASSERT_TRUE(header);
    EXPECT_DOUBLE_EQ(header->frame.origin.y, 0);
    const auto background = layout->layoutAttributesForSupplementaryViewOfKindAtIndexPath("customBackground", {0, 7});
    ASSERT_TRUE(background);
    // The default background is 20 by 20 at the origin, not as wide as the view.
    EXPECT_EQ(background->frame, (CGRect{{0, 0}, {20, 20}}));
    EXPECT_FALSE(layout->layoutAttributesForSupplementaryViewOfKindAtIndexPath("footer", {0, 0}));
}

TEST_F(ItemCollectionLayoutTest, ScreenCapacityCountsAPartlyShownRow) {
    // Rows of 100 + 19: floor(600 / 119) = 5 full rows, plus one partly shown, of 2 cards.
    auto layout = layOut(375, 600, {159, 100}, {40});
    // (5 + 1) rows x 2 cards = 12. The estimate counts the 19 point gap between rows, although the
    // rows themselves are laid out 100 points apart.
    EXPECT_EQ(layout->maxNumberOfItemsPerScreen(), 12);
}

// There is no image view until the first setImage(). Later calls reuse it, so a recycled
// background does not collect subviews.
TEST_F(ItemCollectionLayoutTest, TheRowBackgroundMakesItsImageViewOnce) {
    auto view = std::make_shared<BackgroundReusableView>(CGRect{{0, 0}, {375, 100}});
    EXPECT_FALSE(view->imageView());
    auto image = platform::UIImage::imageWithSize({4, 4});
    view->setImage(image);
    auto first = view->imageView();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->frame(), view->bounds());
    // In UIKit's mask 18 is flexible width (2) plus flexible height (16), so the image follows the
    // size of the background.
    EXPECT_EQ(first->autoresizingMask(), 18u);
    // A null image empties the image view but leaves it in place, ready for the next image.
    view->setImage(nullptr);
    EXPECT_EQ(view->imageView(), first);
    EXPECT_FALSE(first->image());
    EXPECT_EQ(view->subviews().size(), 1u);
}

}  // namespace

}  // namespace kestrin::test
