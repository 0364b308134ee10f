// The keypad grid layout and the entered-digit indicator of the PIN screen.

#include "ui/auth/LoginViewFlowLayout.h"

#include <gtest/gtest.h>

#include "platform/uikit/CALayer.h"
#include "platform/uikit/UICollectionView.h"
#include "platform/uikit/UICollectionViewCell.h"
#include "platform/uikit/UICollectionViewDataSource.h"
#include "tests/support/uikit/UIKitTestCase.h"
#include "ui/auth/EnteredDigitCircleView.h"

namespace kestrin::test {
namespace {

// Supplies a fixed number of blank cells, whatever the section. The layout tests need only the
// count, as sizes and places come from the layout.
class CountingSource : public platform::UICollectionViewDataSource {
public:
    explicit CountingSource(long count) : count_(count) {}
    long collectionViewNumberOfItemsInSection(platform::UICollectionView&, long) override { return count_; }
    std::shared_ptr<platform::UICollectionViewCell> collectionViewCellForItemAtIndexPath(
        platform::UICollectionView&, const platform::NSIndexPath&) override {
        return std::make_shared<platform::UICollectionViewCell>(platform::CGRectZero);
    }

private:
    long count_;
};

// Makes the second key twice as wide.
class WideSecondKey : public LoginViewFlowLayoutDelegate {
public:
    void itemAttribute(platform::UICollectionViewLayoutAttributes& attributes, const platform::NSIndexPath& index) override {
        // Changes the attributes in place, from 75 to 150 wide here. The layout has to ask before
        // it places the cell, or the wider key could not wrap.
        if (index.item() == 1) attributes.frame.size.width *= 2;
    }
};

// Builds grids of known geometry so that the expected positions can be worked out by hand, and
// reads them back from the layout or through the collection view.
class LoginViewFlowLayoutTest : public UIKitTestCase {
protected:
    // A grid of `count` cells of 75 x 75 in a collection view `width` wide.
    std::shared_ptr<LoginViewFlowLayout> layOut(long count, double width,
                                                const std::shared_ptr<LoginViewFlowLayoutDelegate>& delegate = nullptr) {
        auto layout = std::make_shared<LoginViewFlowLayout>();
        layout->itemSize = {75, 75};
        layout->minimumInteritemSpacing = 10;
        layout->minimumLineSpacing = 5;
        // Top, left, bottom and right: the first key starts at x 15, y 20.
        layout->sectionInset = {20, 15, 20, 15};
        layout->setDelegate(delegate);
        source = std::make_shared<CountingSource>(count);
        view = std::make_shared<platform::UICollectionView>(platform::CGRectMake(0, 0, width, 500), layout);
        view->setDataSource(source);
        layout->setCollectionView(view);
        // Placing comes last because it uses everything set above: sizes, spacings, insets,
        // delegate, item count and the width of the view.
        layout->prepareLayout();
        return layout;
    }
    static platform::CGPoint originOf(LoginViewFlowLayout& layout, long item) {
        auto attributes = layout.layoutAttributesForItemAtIndexPath(platform::NSIndexPath::indexPathForItem(item, 0));
        EXPECT_TRUE(attributes) << item;
        // A missing item fails the check above without ending the test, so a point that no
        // expected position uses is returned instead of reading a null pointer.
        return attributes ? attributes->frame.origin : platform::CGPoint{-1, -1};
    }

    // Both are replaced by each layOut call, so a test that builds two grids has to finish with
    // the first one's view before it makes the second.
    std::shared_ptr<CountingSource> source;
    std::shared_ptr<platform::UICollectionView> view;
};

TEST_F(LoginViewFlowLayoutTest, TwelveKeysFillFourRowsOfThreeInReadingOrder) {
    // 15 + 3 x 75 + 2 x 10 = 260; a fourth key would need 345 + 10 + 15 > 290.
    auto layout = layOut(12, 290);
    // Columns are 75 + 10 = 85 apart, giving x 15, 100 and 185. Rows are 75 + 5 = 80 apart, giving
    // y 20, 100, 180 and 260.
    const platform::CGPoint expected[] = {{15, 20},  {100, 20},  {185, 20},  {15, 100}, {100, 100}, {185, 100},
                                          {15, 180}, {100, 180}, {185, 180}, {15, 260}, {100, 260}, {185, 260}};
    for (long item = 0; item < 12; ++item) EXPECT_EQ(originOf(*layout, item), expected[item]) << item;
    EXPECT_EQ(layout->layoutInfo().at(LoginViewFlowLayout::kMainCell).size(), 12u);
    // The width is that of the view, not of the keys. The height is the last row's 260 plus the
    // key's 75 plus the bottom inset of 20, which makes 355.
    EXPECT_EQ(layout->collectionViewContentSize(), (platform::CGSize{290, 355}));
    // Valid items run from 0 to 11; the first one past the end has no attributes rather than a
    // made-up place.
    EXPECT_FALSE(layout->layoutAttributesForItemAtIndexPath(platform::NSIndexPath::indexPathForItem(12, 0)));

    // The cells met by a rectangle: the middle column of the two first rows.
    const auto met = layout->layoutAttributesForElementsInRect(platform::CGRectMake(120, 30, 10, 80));
    // The rectangle covers x 120 to 130 and y 30 to 110. The middle column spans 100 to 175, and
    // the first two rows span 20 to 95 and 100 to 175, so items 1 and 4 are met and come back in
    // that order.
    ASSERT_EQ(met.size(), 2u);
    EXPECT_EQ(met[0].indexPath.item(), 1);
    EXPECT_EQ(met[1].indexPath.item(), 4);
}

TEST_F(LoginViewFlowLayoutTest, TheDelegateShapesACellAndAWideCellWrapsButNeverLeavesAnEmptyRow) {
    auto layout = layOut(3, 200, std::make_shared<WideSecondKey>());
    EXPECT_EQ(originOf(*layout, 0), (platform::CGPoint{15, 20}));
    // 100 + 150 + 10 + 15 > 200: the wide key starts the second row, at the left inset.
    EXPECT_EQ(originOf(*layout, 1), (platform::CGPoint{15, 100}));
    EXPECT_EQ(layout->layoutAttributesForItemAtIndexPath(platform::NSIndexPath::indexPathForItem(1, 0))->frame.size,
              (platform::CGSize{150, 75}));
    // The wide key ends at 15 + 150 = 165. After the gap of 10, a key of 75 would reach 250,
    // beyond the 200 of the view, so the third key opens a third row.
    EXPECT_EQ(originOf(*layout, 2), (platform::CGPoint{15, 180}));

    // A key wider than the view stays in the first row instead of leaving it empty.
    auto narrow = layOut(1, 60);
    // The key needs 15 + 75 + 15 = 105 in a view of 60, but wrapping would not give it more room.
    EXPECT_EQ(originOf(*narrow, 0), (platform::CGPoint{15, 20}));
}

// Asked by the grid for each cell it places.
class AskedKeys : public LoginViewFlowLayoutDelegate {
public:
    void itemAttribute(platform::UICollectionViewLayoutAttributes&, const platform::NSIndexPath& index) override {
        // Records the order of the questions and leaves the attributes as they are, so the grid
        // keeps its regular shape.
        asked.push_back(index.item());
    }
    // One entry for each cell placed. A test empties it to see whether a later step places cells
    // again.
    std::vector<long> asked;
};

TEST_F(LoginViewFlowLayoutTest, TheCellsArePlacedAgainOnlyWhenTheViewChangesSize) {
    auto asked = std::make_shared<AskedKeys>();
    auto layout = layOut(4, 290, asked);
    // Asks through the view, unlike originOf, so that the view can first have the layout place its
    // cells again if its size has changed.
    const auto at = [&](long item) {
        const auto attributes = view->layoutAttributesForItemAtIndexPath(platform::NSIndexPath::indexPathForItem(item, 0));
        return attributes ? attributes->frame.origin : platform::CGPoint{-1, -1};
    };
    EXPECT_EQ(at(3), (platform::CGPoint{15, 100}));
    // Asking again in the same size places nothing anew.
    asked->asked.clear();
    // The third key still closes the first row, since 290 holds three keys.
    EXPECT_EQ(at(2), (platform::CGPoint{185, 20}));
    EXPECT_TRUE(asked->asked.empty());

    // Narrower, two keys fit in a row: the grid is placed again.
    view->setFrame(platform::CGRectMake(0, 0, 200, 500));
    // Two keys need 15 + 75 + 10 + 75 + 15 = 190, which fits in 200, while three need 275. The
    // third key therefore moves to the start of the second row, and the fourth stands beside it.
    EXPECT_EQ(at(2), (platform::CGPoint{15, 100}));
    EXPECT_EQ(at(3), (platform::CGPoint{100, 100}));
    // Two positions were asked for, but each key was placed once: the first question lays the grid
    // out for the new width and the second uses the result.
    EXPECT_EQ(asked->asked, (std::vector<long>{0, 1, 2, 3}));
}

TEST_F(LoginViewFlowLayoutTest, SetupCopiesTheOtherFlowsGeometry) {
    platform::UICollectionViewFlowLayout other;
    // Neighbouring values differ, such as the spacings 3 and 4 and the four insets, so a value
    // copied into the wrong field would be noticed.
    other.itemSize = {60, 40};
    other.minimumLineSpacing = 3;
    other.minimumInteritemSpacing = 4;
    other.sectionInset = {1, 2, 3, 4};
    // UIKit's flow layouts start out vertical, so a direction that was not copied would show as a
    // difference.
    other.scrollDirection = platform::UICollectionViewScrollDirection::Horizontal;
    other.headerReferenceSize = {10, 11};
    other.footerReferenceSize = {12, 13};
    LoginViewFlowLayout layout;
    layout.setupFromOtherCollectionViewFlow(other);
    EXPECT_EQ(layout.itemSize, other.itemSize);
    EXPECT_EQ(layout.minimumLineSpacing, 3);
    EXPECT_EQ(layout.minimumInteritemSpacing, 4);
    EXPECT_EQ(layout.sectionInset, other.sectionInset);
    EXPECT_EQ(layout.scrollDirection, other.scrollDirection);
    EXPECT_EQ(layout.headerReferenceSize, other.headerReferenceSize);
    EXPECT_EQ(layout.footerReferenceSize, other.footerReferenceSize);
}

TEST_F(LoginViewFlowLayoutTest, AnEnteredDigitCircleFillsWhiteAndEmptiesToClear) {
    auto circle = std::make_shared<EnteredDigitCircleView>(platform::CGRectMake(0, 0, 14, 14));
    EXPECT_FALSE(circle->isFull());
    // The border keeps an empty circle visible, as its inside is clear.
    EXPECT_EQ(circle->layer()->borderWidth, 1.0);
    EXPECT_EQ(circle->layer()->borderColor, platform::UIColor::whiteColor());
    // Half of the side of 14, which rounds the square view into a circle.
    EXPECT_EQ(circle->layer()->cornerRadius, 7.0);
    EXPECT_EQ(circle->backgroundColor(), platform::UIColor::clearColor());
    circle->setIsFull(true);
    // The colour is compared once the fill animation has had its full time.
    settle(EnteredDigitCircleView::kFillDuration);
    EXPECT_TRUE(circle->isFull());
    EXPECT_EQ(circle->backgroundColor(), platform::UIColor::whiteColor());
    circle->setIsFull(false);
    settle(EnteredDigitCircleView::kFillDuration);
    // Emptying takes the same time and goes back to the starting colour, so a circle can be used
    // again after a digit is erased or a code is refused.
    EXPECT_EQ(circle->backgroundColor(), platform::UIColor::clearColor());
}

}  // namespace
}  // namespace kestrin::test
