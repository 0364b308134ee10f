/*
 * Follows a collection view cell through its life: made as if from an interface file, filled from
 * a row by setup, animated if its parent controller asks for it, moved on scrolling and dequeued
 * through a collection view. makeNibCell does what nib loading would do, attaching the outlets
 * first and calling awakeFromNib last. CountingCell and AskingController count calls, which lets
 * the tests tell a declined animation from one that was never asked about. The dequeue test joins
 * these parts and also checks that the display block runs on a filled cell.
 */
#include "ZMExtensions/ZMCollectionViewCell.h"

#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "ZMExtensions/UICollectionView+Extensions.h"
#include "ZMExtensions/ZMAdjustableCellManager.h"
#include "ZMExtensions/ZMCollectionViewCellProtocol.h"
#include "ZMExtensions/ZMRowObject.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/NSLayoutConstraint.h"
#include "platform/uikit/UICollectionView.h"
#include "platform/uikit/UICollectionViewFlowLayout.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIProgressView.h"
#include "platform/uikit/UIViewController.h"
#include "tests/support/MainQueueFixture.h"

namespace {

using platform::NSIndexPath;
using zm::ZMCollectionViewCell;
using zm::ZMRowObject;

// A cell that counts its pop-in animations (and still runs them).
class CountingCell : public ZMCollectionViewCell {
public:
    // Overrides the method that setup reaches, and passes on to the base so that the transform
    // checks see the end state of the real animation.
    void animateCell() override {
        ++animations;
        ZMCollectionViewCell::animateCell();
    }
    int animations = 0;
};

// A cell as its interface file would make it.
std::shared_ptr<CountingCell> makeNibCell(bool withTitle = true) {
    auto cell = std::make_shared<CountingCell>();
    // Leaving out the title label makes a cell with a missing outlet, which setup has to skip
    // while it fills the others.
    if (withTitle) cell->setZmTitleLabel(std::make_shared<platform::UILabel>());
    cell->setZmSubTitleLabel(std::make_shared<platform::UILabel>());
    cell->setZmImageView(std::make_shared<platform::UIImageView>());
    cell->setZmProgressIndicator(std::make_shared<platform::UIProgressView>());
    cell->setAdjustableContainer(std::make_shared<platform::UIView>());
    cell->contentView()->addSubview(cell->adjustableContainer());
    // Called after the outlets are set, as in nib loading. The tests find a scroll manager on
    // cells made this way, but not on one made from a frame.
    cell->awakeFromNib();
    return cell;
}

// A parent controller that may ask for animated cells.
class AskingController : public platform::UIViewController, public zm::ZMCollectionViewCellProtocol {
public:
    explicit AskingController(bool answer) : answer(answer) {}
    bool shouldAnimateCells() override {
        ++asked;
        return answer;
    }
    bool answer;
    int asked = 0;
};

class ZMCollectionViewCellTest : public kestrin::test::MainQueueFixture {};

// The asked count separates two ways of not animating: a declining controller is asked once, while
// mustNeverAnimate settles the matter before the question, giving 0 and 0.
TEST_F(ZMCollectionViewCellTest, AnimatesOnlyWhenTheParentAsks) {
    auto row = ZMRowObject::initWithTitle("Card");
    struct Case {
        const char* name;
        std::shared_ptr<platform::UIViewController> parent;
        bool mustNeverAnimate;
        int animations;
        int asked;
    };
    auto yes = std::make_shared<AskingController>(true);
    auto no = std::make_shared<AskingController>(false);
    auto yesButNever = std::make_shared<AskingController>(true);
    const Case cases[] = {
        {"asking controller", yes, false, 1, 1},
        {"declining controller", no, false, 0, 1},
        {"never animate", yesButNever, true, 0, 0},
        {"plain controller", std::make_shared<platform::UIViewController>(), false, 0, 0},
        {"no controller", nullptr, false, 0, 0},
    };
    for (const auto& c : cases) {
        auto cell = makeNibCell();
        cell->mustNeverAnimate = c.mustNeverAnimate;
        cell->setup(row, c.parent);
        EXPECT_EQ(cell->animations, c.animations) << c.name;
        // The cast gives null for a plain or absent controller, and those cases have no count to
        // check.
        if (auto asking = std::dynamic_pointer_cast<AskingController>(c.parent)) {
            EXPECT_EQ(asking->asked, c.asked) << c.name;
        }
        // Animated or not, the cell ends at full size.
        EXPECT_TRUE(platform::CGAffineTransformIsIdentity(cell->transform())) << c.name;
        EXPECT_EQ(cell->parentController(), c.parent) << c.name;
        EXPECT_EQ(cell->currentAssociatedRow(), row) << c.name;
    }
}

TEST_F(ZMCollectionViewCellTest, AReleasedParentIsNotAsked) {
    auto cell = makeNibCell();
    auto parent = std::make_shared<AskingController>(true);
    cell->setup(ZMRowObject::initWithTitle("a"), parent);
    EXPECT_EQ(cell->animations, 1);
    // Drops the test's own reference. The cell must then read null, which shows that it does not
    // keep its controller alive.
    parent.reset();
    EXPECT_EQ(cell->parentController(), nullptr);
}

TEST_F(ZMCollectionViewCellTest, FillsFromTheRowAndKeepsProgressTheRowLacks) {
    auto cell = makeNibCell();
    auto first = ZMRowObject::initWithTitleSubtitleSelectionBlock("One", "First", {});
    first->image = platform::UIImage::imageWithSize({4, 4});
    first->progressPct = 0.4f;
    cell->setup(first, nullptr);
    EXPECT_EQ(cell->zmTitleLabel()->text(), "One");
    EXPECT_EQ(cell->zmSubTitleLabel()->text(), "First");
    EXPECT_EQ(cell->zmImageView()->image(), first->image);
    EXPECT_EQ(cell->zmProgressIndicator()->progress(), 0.4f);

    // An empty row clears the title, subtitle and image left by the first row, as a reused cell
    // needs, but progress stays at 0.4 because this row has no value for it.
    cell->setup(std::make_shared<ZMRowObject>(), nullptr);
    EXPECT_FALSE(cell->zmTitleLabel()->text());
    EXPECT_FALSE(cell->zmSubTitleLabel()->text());
    EXPECT_FALSE(cell->zmImageView()->image());
    EXPECT_EQ(cell->zmProgressIndicator()->progress(), 0.4f);

    auto partial = makeNibCell(false);
    partial->setup(first, nullptr);
    EXPECT_EQ(partial->zmSubTitleLabel()->text(), "First");
    EXPECT_EQ(partial->zmImageView()->image(), first->image);
    EXPECT_EQ(partial->zmProgressIndicator()->progress(), 0.4f);
}

TEST_F(ZMCollectionViewCellTest, ScrollPositionsReachTheManagerOfNibCellsOnly) {
    auto cell = makeNibCell();
    ASSERT_TRUE(cell->adjustableCellMgr());
    EXPECT_EQ(cell->adjustableCellMgr()->delegate().get(), static_cast<zm::ZMAdjustableCellManagerProtocol*>(cell.get()));
    auto container = cell->adjustableContainer();
    auto top = platform::NSLayoutConstraint::constraintWithItem(
        container, platform::NSLayoutAttribute::Top, platform::NSLayoutRelation::Equal, cell->contentView(),
        platform::NSLayoutAttribute::Top, 1, 10);
    cell->contentView()->addConstraint(top);
    auto height = platform::NSLayoutConstraint::constraintWithItem(
        container, platform::NSLayoutAttribute::Height, platform::NSLayoutRelation::Equal, nullptr,
        platform::NSLayoutAttribute::NotAnAttribute, 1, 300);
    container->addConstraint(height);
    // Scrolling to 150 raises the top by 100, from 10 to 110, and takes 100 off the height, from
    // 300 to 200. The lower edge therefore stays at 310.
    cell->didScrollToPosition(150);
    EXPECT_EQ(top->constant(), 110);
    EXPECT_EQ(height->constant(), 200);

    auto coded = std::make_shared<ZMCollectionViewCell>(platform::CGRect{{0, 0}, {50, 50}});
    EXPECT_FALSE(coded->adjustableCellMgr());
    coded->didScrollToPosition(150);  // no manager: nothing happens
}

TEST_F(ZMCollectionViewCellTest, DequeueUsesTheRowsIdentifierAndRunsTheDisplayBlockAfterSetUp) {
    auto layout = std::make_shared<platform::UICollectionViewFlowLayout>();
    platform::UICollectionView collection(platform::CGRect{{0, 0}, {320, 480}}, layout);
    std::shared_ptr<CountingCell> made;
    collection.registerClassForCell(
        [&made](const std::string& id) {
            made = makeNibCell();
            made->setReuseIdentifier(id);
            return made;
        },
        "Cell");
    collection.registerClassForCell<platform::UICollectionViewCell>("Plain");

    auto parent = std::make_shared<AskingController>(true);
    auto row = ZMRowObject::initWithTitle("Shown");
    std::optional<NSIndexPath> seen;
    std::optional<std::string> titleWhenSeen;
    // Reads the label inside the block: had the block run before setup, the title would not yet be
    // "Shown".
    row->cellDisplayBlock = [&](const NSIndexPath& indexPath) {
        seen = indexPath;
        titleWhenSeen = made->zmTitleLabel()->text();
    };
    const auto cell = zm::dequeueAnSetupCellWithRow(collection, parent, row, {1, 3});
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell, made);
    // The test has set no identifier on the row so far, so "Cell" is what a row starts with.
    EXPECT_EQ(cell->reuseIdentifier(), "Cell");
    EXPECT_EQ(seen, (NSIndexPath{1, 3}));
    EXPECT_EQ(titleWhenSeen, "Shown");
    EXPECT_EQ(made->animations, 1);

    // A registered identifier whose cell is not a ZMCollectionViewCell gives null, and so does an
    // identifier that was not registered.
    row->cellIdentifier = "Plain";
    EXPECT_EQ(zm::dequeueAnSetupCellWithRow(collection, parent, row, {0, 0}), nullptr);
    row->cellIdentifier = "Unknown";
    EXPECT_EQ(zm::dequeueAnSetupCellWithRow(collection, parent, row, {0, 0}), nullptr);
}

TEST_F(ZMCollectionViewCellTest, HooksDoNothing) {
    auto cell = makeNibCell();
    // No row or parent was set up, so the hooks must cope with a bare cell and leave its transform
    // alone.
    cell->cellWillDisplay();
    cell->cellDidDisappear();
    cell->cellDidSelect();
    EXPECT_TRUE(platform::CGAffineTransformIsIdentity(cell->transform()));
}

}  // namespace
