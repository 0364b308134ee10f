/*
 * Checks a board that lays out items six to a table row, and the cells that draw each item, its
 * caption and its selection mark. A small subclass supplies the item count and pictures and
 * records which items were configured and tapped; the tests read those records after acting on the
 * board. The board asks for the count whenever it needs it, so a test that inserts an item raises
 * the count first. Cell tests build a cell directly and need no board or window.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/graphics/UIImage.h"
#include "platform/terminal/TerminalPresenter.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/uikit/UIKitTestCase.h"
#include "tests/support/TestPaths.h"
#include "ui/browse/SpringBoardCell.h"
#include "ui/browse/SpringBoardTableViewCell.h"
#include "ui/browse/SpringBoardViewController.h"

namespace kestrin::test {

namespace {

// A springboard of `count` items, each picture a card background with its
// caption; it records the item taps.
class TestSpringBoard : public SpringBoardViewController {
public:
    explicit TestSpringBoard(long count) : count(count) {}
    long numberOfItem() override { return count; }
    void configureSpringBoardCell(SpringBoardCell& cell, long index) override {
        static const char* const kPictures[] = {"CardBackground_Note", "CardBackground_WT_CreditCard",
                                                "CardBackground_WT_WebLogin", "CardBackground_Passport"};
        // The four backgrounds repeat: item 5 gets the second picture, since 5 % 4 is 1.
        cell.setImage(platform::UIImage::imageNamed(kPictures[index % 4]));
        cell.setTitle("Item " + std::to_string(index));
        // The caption under the card rather than over it.
        const auto box = cell.bounds();
        cell.titleLabel()->setFrame({{0, box.size.height - 10}, {box.size.width, 10}});
        cell.titleLabel()->setFont(platform::UIFont::systemFontOfSize(9));
        // The record tells a test which cells the board set up again, and so whether it touched
        // more than it had to.
        configured.push_back(index);
    }
    void SpringBoardCellHasBeenSelectedAtIndex(SpringBoardCell&, long index) override { selected.push_back(index); }

    long count;
    std::vector<long> configured;
    std::vector<long> selected;
};

class SpringBoardViewControllerTest : public UIKitTestCase {
protected:
    std::shared_ptr<TestSpringBoard> showBoard(long count) {
        auto board = std::make_shared<TestSpringBoard>(count);
        // The fixture holds the window so that it lives on after this helper returns. Showing
        // another board replaces it.
        window_ = showInWindow(board);
        settle();
        return board;
    }
    // Lists the positions, 0 to 5, whose picture exists and is not hidden. A picture never made
    // and one hidden count alike.
    static std::vector<long> shownPictures(SpringBoardTableViewCell& row) {
        std::vector<long> shown;
        for (long i = 0; i < 6; ++i) {
            auto picture = row.cellForIndex(i);
            if (picture && !picture->isHidden()) shown.push_back(i);
        }
        return shown;
    }
    std::shared_ptr<SpringBoardTableViewCell> row(TestSpringBoard& board, long index) {
        // The result is null when the table has no cell for that row or the cell is of another
        // type, so callers check it before use.
        return std::dynamic_pointer_cast<SpringBoardTableViewCell>(board.tableView()->cellForRowAtIndexPath({0, index}));
    }
    void screenshot(const std::string& name) {
        const auto folder = screenshotsFolder() / "ui-browse";
        std::filesystem::create_directories(folder);
        std::string error;
        EXPECT_TRUE(presenter.writeScreenshot((folder / name).string(), &error)) << error;
    }

    std::shared_ptr<platform::UIWindow> window_;
    std::ostringstream out, err;
    // Declared after the two streams because members are built in declaration order and the
    // presenter is constructed from them.
    platform::TerminalPresenter presenter{out, err};
};

TEST_F(SpringBoardViewControllerTest, ItemsFillRowsOfSixAndTheLastRowHidesWhatIsMissing) {
    struct Case {
        long item, row, position;
    };
    auto board = showBoard(13);
    // The rank divided by six gives the row and the remainder the position: 12 gives row 2,
    // position 0. Rank 13 is one past the last item and still maps, to row 2, position 1.
    for (const auto& c : std::vector<Case>{{0, 0, 0}, {5, 0, 5}, {6, 1, 0}, {12, 2, 0}, {13, 2, 1}}) {
        const auto path = board->pathIndexForItemAtRank(c.item);
        // The path carries the table row in its section and the position within that row in its
        // row, unlike the paths the table itself takes.
        EXPECT_EQ(path.section, c.row) << "item " << c.item;
        EXPECT_EQ(path.row, c.position) << "item " << c.item;
    }
    EXPECT_TRUE(board->testPathIndex());
    EXPECT_EQ(board->tableView()->numberOfRowsInSection(0), 3) << "13 items make 3 rows";
    auto last = row(*board, 2);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->rowNumber, 2u);
    EXPECT_EQ(shownPictures(*last), std::vector<long>{0}) << "the last row shows one picture and hides five";
    auto first = row(*board, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(shownPictures(*first), (std::vector<long>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(first->selectionStyle(), platform::UITableViewCellSelectionStyle::None);
    // The largest 64-bit value stands here for no row selected yet; a real row could not be
    // mistaken for it, as 0 could.
    EXPECT_EQ(board->lastSelectedRow, std::numeric_limits<int64_t>::max());
    screenshot("springboard.png");

    // Rows are rounded up from the count divided by six, so no items give no row, and a full
    // twelve give two without an empty third.
    EXPECT_EQ(showBoard(0)->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_EQ(showBoard(12)->tableView()->numberOfRowsInSection(0), 2);
}

TEST_F(SpringBoardViewControllerTest, ATappedPictureReportsItsItemIndex) {
    auto board = showBoard(13);
    struct Case {
        long row, position;
    };
    // A finger on the middle of each picture, as a person taps it.
    for (const auto& c : std::vector<Case>{{1, 1}, {2, 0}, {0, 0}, {0, 5}}) {
        auto picture = row(*board, c.row)->cellForIndex(c.position);
        ASSERT_TRUE(picture);
        const auto frame = picture->bounds();
        // The middle of the picture is converted to window coordinates, which is where the stroke
        // is aimed.
        const auto centre = picture->convertPointToView({frame.size.width / 2, frame.size.height / 2}, nullptr);
        std::string error;
        EXPECT_TRUE(presenter.runCommand("stroke " + std::to_string(centre.x) + "," + std::to_string(centre.y), &error))
            << error;
        settle();
        EXPECT_FALSE(picture->highlightView()) << "the pressed look goes when the finger lifts";
    }
    EXPECT_EQ(board->selected, (std::vector<long>{7, 12, 0, 5}));
}

TEST_F(SpringBoardViewControllerTest, InsertingAnItemAddsARowOnlyWhenItStartsOne) {
    auto board = showBoard(12);
    // The count goes up before the insertion, so the table finds the new item already counted when
    // it asks for its rows.
    board->count = 13;
    board->insertCellAtIndex(12);
    settle();
    EXPECT_EQ(board->tableView()->numberOfRowsInSection(0), 3) << "item 12 starts a third row";
    auto third = row(*board, 2);
    ASSERT_TRUE(third);
    EXPECT_EQ(shownPictures(*third), std::vector<long>{0});

    board->count = 14;
    // Cleared so that the record holds this insertion alone. Exactly {13} then shows that item 12,
    // in the same row, was not configured again.
    board->configured.clear();
    board->insertCellAtIndex(13);
    EXPECT_EQ(board->tableView()->numberOfRowsInSection(0), 3) << "item 13 joins the third row";
    EXPECT_EQ(board->configured, std::vector<long>{13});
    // This is the row object fetched before the insertion, so the new picture appeared in the
    // existing row rather than in a replacement.
    EXPECT_EQ(shownPictures(*third), (std::vector<long>{0, 1}));

    board->configured.clear();
    board->reloadCellAtIndex(-1);
    board->scrollToCellAtIndex(-1);
    EXPECT_TRUE(board->configured.empty()) << "a negative index does nothing";
}

TEST_F(SpringBoardViewControllerTest, SelectionStylesShowTheirMarkOnAVeilOrClear) {
    struct Case {
        int style;
        bool noWhiteBackground;
        bool mark, spinner;
        std::optional<platform::UIColor> background;
    };
    const auto veil = platform::UIColor::colorWithWhite(1, 0.7);
    const auto clear = platform::UIColor::clearColor();
    // Only the theme style sets the no-white flag and so loses the veil; the in-progress style is
    // clear even without the flag, and is the one that spins.
    const std::vector<Case> cases = {
        {SpringBoardCell::Pressed, false, false, false, veil},
        {SpringBoardCell::Unselected, false, true, false, veil},
        {SpringBoardCell::Selected, false, true, false, veil},
        {SpringBoardCell::SelectedTheme, true, true, false, clear},
        {SpringBoardCell::InProgress, false, true, true, clear},
    };
    for (const auto& c : cases) {
        auto cell = std::make_shared<SpringBoardCell>(platform::CGRect{{0, 0}, {100, 100}});
        cell->noWhiteBackgroundInSelection = c.noWhiteBackground;
        cell->activateSelectionWithStyle(c.style);
        auto overlay = cell->highlightView();
        ASSERT_TRUE(overlay) << "style " << c.style;
        EXPECT_EQ(overlay->image() != nullptr, c.mark) << "style " << c.style;
        EXPECT_EQ(overlay->backgroundColor(), c.background) << "style " << c.style;
        bool spinning = false;
        for (const auto& view : overlay->subviews()) {
            // A spinner counts only while animating; one that is present but stopped does not.
            auto spinner = std::dynamic_pointer_cast<platform::UIActivityIndicatorView>(view);
            spinning = spinning || (spinner && spinner->isAnimating());
        }
        EXPECT_EQ(spinning, c.spinner) << "style " << c.style;
        // The local pointer keeps the overlay alive after the cell lets go of it, so its missing
        // superview can still be checked.
        cell->activateSelectionWithStyle(SpringBoardCell::None);
        EXPECT_FALSE(cell->highlightView()) << "style 0 clears";
        EXPECT_FALSE(overlay->superview());
    }
}

TEST_F(SpringBoardViewControllerTest, TheCaptionIsMadeOnceAndCanBePlacedUnderTheCard) {
    auto cell = std::make_shared<SpringBoardCell>(platform::CGRect{{0, 0}, {100, 100}});
    cell->setTitle("One");
    auto caption = cell->titleLabel();
    cell->setTitleInRect("Two", {{5, 5}, {10, 10}});
    EXPECT_EQ(cell->titleLabel(), caption);
    EXPECT_EQ(caption->text(), "Two");
    // The caption starts at y 110, ten points below the bottom edge of the 100 point high cell.
    EXPECT_EQ(caption->frame(), (platform::CGRect{{0, 110}, {220, 16}}));
    cell->setMaskImage(platform::UIImage::imageNamed("CardBackground_Note"));
    ASSERT_TRUE(cell->maskView());
    // Subviews are ordered from back to front. The mask is set last, after the caption exists, and
    // must still go in at the back.
    EXPECT_EQ(cell->subviews().front(), cell->maskView()) << "the mask lies below everything";
}

}  // namespace

}  // namespace kestrin::test
