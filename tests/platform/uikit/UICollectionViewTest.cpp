/*
 * Runs a collection view with a flow layout over an in-memory model of strings. The controller
 * Grid supplies counts, cells and headers from the model, logs cell requests and selections, and
 * applies moves to the model. The fixture fixes item size, spacing and insets, so frames and
 * visible counts can be worked out by hand. Cells exist only for items near the visible area, so
 * tests read text through textAt, which says so when there is no cell. A batch update has to
 * change the model and the view by the same amount.
 */
#include <gtest/gtest.h>

#include "platform/terminal/TouchSynthesizer.h"
#include "platform/uikit/UICollectionReusableView.h"
#include "platform/uikit/UICollectionViewCell.h"
#include "platform/uikit/UICollectionViewController.h"
#include "platform/uikit/UICollectionViewFlowLayout.h"
#include "platform/uikit/UILabel.h"
#include "tests/support/uikit/UIKitTestCase.h"

namespace kestrin::test {
namespace {

using namespace platform;
using Log = std::vector<std::string>;

class Grid : public UICollectionViewController {
public:
    explicit Grid(std::shared_ptr<UICollectionViewFlowLayout> layout) : UICollectionViewController(layout) {}
    // Indexed by section and then by row, without bounds checks; index paths must fit the model as
    // it is now.
    std::vector<std::vector<std::string>> model;
    Log calls;
    // Counts cells built by the factory, not cells handed out, so the scrolling test can tell
    // reuse from creation.
    int made = 0;
    bool movable = true;

    void viewDidLoad() override {
        collectionView()->registerClassForCell(
            [this](const std::string&) {
                ++made;
                auto cell = std::make_shared<UICollectionViewCell>();
                // The label goes in as the first subview. The cell callback and textAt both take
                // the front subview and cast it to UILabel unchecked, so nothing may be added
                // before it.
                cell->contentView()->addSubview(std::make_shared<UILabel>());
                return cell;
            },
            "Item");
        collectionView()->registerClassForSupplementaryViewOfKind(
            [](const std::string&) {
                auto header = std::make_shared<UICollectionReusableView>();
                header->addSubview(std::make_shared<UILabel>());
                return header;
            },
            UICollectionElementKindSectionHeader, "Header");
    }
    long numberOfSectionsInCollectionView(UICollectionView&) override { return static_cast<long>(model.size()); }
    long collectionViewNumberOfItemsInSection(UICollectionView&, long s) override {
        return static_cast<long>(model[static_cast<size_t>(s)].size());
    }
    std::shared_ptr<UICollectionViewCell> collectionViewCellForItemAtIndexPath(UICollectionView& view,
                                                                               const NSIndexPath& ip) override {
        calls.push_back("cell " + ip.description());
        auto cell = view.dequeueReusableCellWithReuseIdentifierForIndexPath("Item", ip);
        // A reused cell still carries the text of its previous item, so the text is set on each
        // request.
        std::static_pointer_cast<UILabel>(cell->contentView()->subviews().front())
            ->setText(model[static_cast<size_t>(ip.section)][static_cast<size_t>(ip.row)]);
        return cell;
    }
    std::shared_ptr<UICollectionReusableView> collectionViewViewForSupplementaryElementOfKindAtIndexPath(
        UICollectionView& view, const std::string& kind, const NSIndexPath& ip) override {
        auto header = view.dequeueReusableSupplementaryViewOfKindWithReuseIdentifierForIndexPath(kind, "Header", ip);
        std::static_pointer_cast<UILabel>(header->subviews().front())->setText("Section " + std::to_string(ip.section));
        return header;
    }
    void collectionViewDidSelectItemAtIndexPath(UICollectionView&, const NSIndexPath& ip) override {
        calls.push_back("select " + ip.description());
    }
    bool collectionViewCanMoveItemAtIndexPath(UICollectionView&, const NSIndexPath&) override { return movable; }
    void collectionViewMoveItemAtIndexPathToIndexPath(UICollectionView&, const NSIndexPath& from,
                                                      const NSIndexPath& to) override {
        // The value is copied before the erase, which destroys the original. The target row counts
        // positions after the removal: moving row 0 to row 5 first shifts i1 to i5 up, then puts
        // i0 behind i5.
        auto value = model[static_cast<size_t>(from.section)][static_cast<size_t>(from.row)];
        auto& source = model[static_cast<size_t>(from.section)];
        source.erase(source.begin() + from.row);
        auto& target = model[static_cast<size_t>(to.section)];
        target.insert(target.begin() + to.row, value);
    }
    std::string textAt(const NSIndexPath& ip) {
        auto cell = collectionView()->cellForItemAtIndexPath(ip);
        // An item scrolled out of sight has no cell, and this marker keeps that apart from a cell
        // with empty text.
        if (!cell) return "<none>";
        return std::static_pointer_cast<UILabel>(cell->contentView()->subviews().front())->text().value_or("");
    }
};

class UICollectionViewTest : public UIKitTestCase {
protected:
    void SetUp() override {
        UIKitTestCase::SetUp();
        layout = std::make_shared<UICollectionViewFlowLayout>();
        layout->itemSize = {100, 100};
        layout->minimumInteritemSpacing = 10;
        layout->minimumLineSpacing = 10;
        layout->sectionInset = {10, 10, 10, 10};
        grid = std::make_shared<Grid>(layout);
        for (int i = 0; i < 60; ++i) {
            // A new section starts at 0 and at 30, giving two sections of 30 items: i0 to i29 and
            // i30 to i59.
            if (i % 30 == 0) grid->model.emplace_back();
            grid->model.back().push_back("i" + std::to_string(i));
        }
        // The model is filled before the grid is shown, so the first layout already finds the
        // items.
        showInWindow(grid);
        view = grid->collectionView();
    }
    std::shared_ptr<UICollectionViewFlowLayout> layout;
    std::shared_ptr<Grid> grid;
    std::shared_ptr<UICollectionView> view;
};

TEST_F(UICollectionViewTest, FlowLayoutPlacesItemsInLinesAndOnlyVisibleOnesAreAsked) {
    // Three items of 100 fit in 375 with insets of 10 and spacing of 10.
    EXPECT_EQ(view->layoutAttributesForItemAtIndexPath({0, 0})->frame, CGRectMake(10, 10, 100, 100));
    // The third item starts at 10 + 2 * 110 = 230. A fourth would end at 440, beyond the right
    // inset at 365, so item 3 opens the next line at y = 10 + 110 = 120.
    EXPECT_EQ(view->layoutAttributesForItemAtIndexPath({0, 2})->frame, CGRectMake(230, 10, 100, 100));
    EXPECT_EQ(view->layoutAttributesForItemAtIndexPath({0, 3})->frame, CGRectMake(10, 120, 100, 100));
    // 10 lines of 110 per section plus the insets: two sections.
    EXPECT_EQ(view->contentSize().height, 2 * (10 + 10 * 100 + 9 * 10 + 10));
    EXPECT_EQ(grid->textAt({0, 0}), "i0");
    // Item 29 is on the tenth line, at y = 10 + 9 * 110 = 1000, far below the visible 667.
    EXPECT_EQ(view->cellForItemAtIndexPath({0, 29}), nullptr);
    // Lines start at 10, 120, 230, 340, 450 and 560; the next would start at 670. Six lines of
    // three make 18.
    EXPECT_EQ(view->indexPathsForVisibleItems().size(), 18u);  // six lines touch the 667 points
}

TEST_F(UICollectionViewTest, ScrollingReusesCellsAndSupplementaryViewsShow) {
    const int made = grid->made;
    view->scrollToItemAtIndexPath({1, 0}, UICollectionViewScrollPositionTop, false);
    EXPECT_EQ(grid->textAt({1, 0}), "i30");
    EXPECT_EQ(view->cellForItemAtIndexPath({0, 0}), nullptr);
    // Section 1 begins at 1110 and its first item at 1120. With that at the top, the view reaches
    // down to 1787 and touches a seventh line at 1780, so 21 cells are needed where 18 were: at
    // most three new ones.
    EXPECT_LE(grid->made, made + 3);
    layout->headerReferenceSize = {0, 40};
    layout->invalidateLayout();
    view->reloadData();
    // The header looked up next belongs to section 0, which is out of sight until the view is back
    // at the top.
    view->setContentOffset({0, 0});
    auto header = view->supplementaryViewForElementKind(UICollectionElementKindSectionHeader, {0, 0});
    ASSERT_TRUE(header);
    EXPECT_EQ(std::static_pointer_cast<UILabel>(header->subviews().front())->text(), std::optional<std::string>("Section 0"));
    // The header's 40 comes before the section's top inset of 10.
    EXPECT_EQ(view->layoutAttributesForItemAtIndexPath({0, 0})->frame.origin.y, 50);
}

TEST_F(UICollectionViewTest, TapSelectsAndBatchUpdatesCarryTheSelection) {
    // Loading has already logged its cell requests. Once they are cleared, the log also shows that
    // a tap asks for no cell again.
    grid->calls.clear();
    TouchSynthesizer().tapView(view->cellForItemAtIndexPath({0, 1}));
    EXPECT_EQ(grid->calls, (Log{"select {0, 1}"}));
    bool consistent = false;
    view->performBatchUpdates(
        [&] {
            // The model gains its item inside the update block, together with the matching insert,
            // so the counts agree afterwards.
            grid->model[0].insert(grid->model[0].begin(), "new");
            view->insertItemsAtIndexPaths({{0, 0}});
        },
        [&](bool ok) { consistent = ok; });
    EXPECT_TRUE(consistent);
    // The tapped item was at row 1; the insert ahead of it moves the selection to row 2.
    EXPECT_EQ(view->indexPathsForSelectedItems(), (std::vector<NSIndexPath>{{0, 2}}));
    EXPECT_EQ(grid->textAt({0, 0}), "new");
    // The view is told of a deletion that the model does not make: it expects 31 - 1 = 30 items
    // and finds 31, so the completion gets false.
    view->performBatchUpdates([&] { view->deleteItemsAtIndexPaths({{0, 0}}); }, [&](bool ok) { consistent = ok; });
    EXPECT_FALSE(consistent);  // the model still has the item: reloaded instead
    EXPECT_EQ(view->numberOfItemsInSection(0), 31);
}

TEST_F(UICollectionViewTest, InteractiveMovementMovesTheItemWhereItIsDropped) {
    ASSERT_TRUE(view->beginInteractiveMovementForItemAtIndexPath({0, 0}));
    // The point lies between x 230 and 330 and between y 120 and 220: third column, second line,
    // hence row 5.
    view->updateInteractiveMovementTargetPosition({280, 170});  // over item 5
    view->endInteractiveMovement();
    EXPECT_EQ(grid->model[0][5], "i0");
    EXPECT_EQ(grid->textAt({0, 5}), "i0");
    EXPECT_EQ(grid->textAt({0, 0}), "i1");
    grid->movable = false;
    EXPECT_FALSE(view->beginInteractiveMovementForItemAtIndexPath({0, 0}));
    view->cancelInteractiveMovement();
}

}  // namespace
}  // namespace kestrin::test
