/*
 * Drives the background chooser as a person would and checks its rows, its mark, its current
 * choice and what it tells its delegate. A list has to be written before the chooser is shown.
 * Each table row holds two backgrounds, so background i of a section sits in row i / 2, in the
 * first slot when i is even and the second when odd. The chooser's selected "row" is this index i
 * within the section, not a table row. Delegate calls arrive on a later turn of the main queue, so
 * the tests settle before reading the events.
 */
#include <gtest/gtest.h>

#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UINavigationItem.h"
#include "tests/ui/edit/BackgroundSelectorFixture.h"

namespace kestrin::test {
namespace {

TEST_F(BackgroundSelectorTest, SectionsShowTwoBackgroundsPerRowUnderTheirHeaders) {
    writeList(standardList());
    paintPicture("A1", platform::UIColor::redColor());
    showSelector(std::nullopt);
    auto table = selector->tableView();
    ASSERT_EQ(table->numberOfSections(), 3);
    struct Case {
        long section;
        std::string header;
        long rows;
    };
    // Rows are rounded up: five backgrounds need 3 rows, one background needs 1.
    for (const auto& c : {Case{0, "Section A", 3}, Case{1, "Section B", 3}, Case{2, "Section Other", 1}}) {
        SCOPED_TRACE(c.header);
        EXPECT_EQ(table->titleForHeaderInSection(c.section), c.header);
        EXPECT_EQ(table->numberOfRowsInSection(c.section), c.rows);
    }
    // The last row of five: one picture, the second slot hidden and out of reach.
    auto last = cellAt(0, 2);
    ASSERT_TRUE(last);
    EXPECT_FALSE(last->cellButton1()->isHidden());
    EXPECT_FALSE(last->cellAddLayout1()->isHidden());
    EXPECT_TRUE(last->cellButton2()->isHidden());
    EXPECT_TRUE(last->cellAddLayout2()->isHidden());
    // Row 2 starts at index 2 * 2 = 4, the fifth and last background, so nothing is left for the
    // second slot.
    EXPECT_EQ(last->itemOrder1(), 4);
    EXPECT_EQ(last->itemOrder2(), backgroundCell::kNoItem);
    // A painted background shows its picture; one without a picture shows an empty slot that still answers.
    EXPECT_TRUE(cellAt(0, 0)->cellPlaceHolder1()->image());
    EXPECT_FALSE(cellAt(0, 0)->cellPlaceHolder2()->image());
    // Section 0, row 0, second slot is index 1, which is A2.png, a background never painted here.
    tapSlot(0, 0, 1);
    settle();
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"file:A2.png"}));
    EXPECT_EQ(selector->title(), "Edit Background");
    EXPECT_EQ(selector->navigationItem()->leftBarButtonItem()->title(), "Default");
}

TEST_F(BackgroundSelectorTest, TheCurrentBackgroundIsMarkedInTheFirstSectionThatListsIt) {
    writeList(standardList());
    struct Case {
        std::optional<std::string> opening;
        int64_t section, index;
    };
    // A pair of -1 means no choice. "../B4.png" must not be cut down to B4.png, which is in the
    // list.
    const std::vector<Case> cases = {
        {"B4.png", 1, 3},
        {"Dup.png", 0, 4},  // listed in A and B: A's
        {"A1.png", 0, 0},
        {"Unknown.png", -1, -1},
        {"../B4.png", -1, -1},
        {std::nullopt, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opening.value_or("(none)"));
        showSelector(c.opening);
        EXPECT_EQ(selector->currentSelectedSection(), c.section);
        EXPECT_EQ(selector->currentSelectedRow(), c.index);
        if (c.index < 0) continue;
        // B4.png has index 3: row 1, second button. Dup.png has index 4: row 2, first button. The
        // other button of the row must stay unmarked.
        auto cell = cellAt(long(c.section), long(BackgroundSelector::tableViewRowForImageIndex(c.index)));
        ASSERT_TRUE(cell) << "the marked row is on screen";
        EXPECT_EQ(isMarked(cell->cellButton1()), c.index % 2 == 0);
        EXPECT_EQ(isMarked(cell->cellButton2()), c.index % 2 == 1);
    }
}

TEST_F(BackgroundSelectorTest, TheMarkedRowIsScrolledToTheMiddle) {
    // Enough rows that the marked one lies below the first screen.
    std::vector<std::string> many;
    // 40 backgrounds make 20 rows, and M31.png at index 31 lands in row 15, second slot.
    for (int n = 0; n < 40; ++n) many.push_back("M" + std::to_string(n) + ".png");
    writeList(platform::Value::Array{section("M", many)});
    showSelector(std::string("M31.png"));
    auto table = selector->tableView();
    const auto row = table->rectForRowAtIndexPath({0, 15});
    // Row rectangles are measured in the table's content, so the scroll offset is added to half
    // the visible height.
    const double middle = table->contentOffset().y + table->bounds().size.height / 2;
    EXPECT_GT(table->contentOffset().y, 0);
    // The row only has to span the middle line, not be centred on it exactly.
    EXPECT_LE(row.origin.y, middle);
    EXPECT_GE(row.origin.y + row.size.height, middle);
    auto cell = cellAt(0, 15);
    ASSERT_TRUE(cell);
    EXPECT_TRUE(isMarked(cell->cellButton2()));
}

TEST_F(BackgroundSelectorTest, TheDelegateHearsOfEachTapOneTurnLaterAndOnlyTheLastIsMarked) {
    writeList(standardList());
    showSelector(std::string("A1.png"));
    tapSlot(0, 1, 1);  // A4
    // Has to be checked before settle(), which would let the queued call through.
    EXPECT_TRUE(delegate->events.empty()) << "told on the next turn of the main queue, not during the tap";
    settle();
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"file:A4.png"}));
    tapSlot(1, 0, 0);  // B1
    settle();
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"file:A4.png", "file:B1.png"}));
    EXPECT_EQ(selector->currentSelectedSection(), 1);
    EXPECT_EQ(selector->currentSelectedRow(), 0);
    // The choice moved from section 0 to section 1, so cells in a section other than the tapped
    // one have to lose their mark too.
    EXPECT_FALSE(isMarked(cellAt(0, 0)->cellButton1())) << "the opening mark is gone";
    EXPECT_FALSE(isMarked(cellAt(0, 1)->cellButton2())) << "the first tap's mark is gone";
    EXPECT_TRUE(isMarked(cellAt(1, 0)->cellButton1()));
    // Tapping the marked background again keeps its mark and reports it again.
    tapSlot(1, 0, 0);
    settle();
    EXPECT_EQ(delegate->events.back(), "file:B1.png");
    // Three taps give three events: a repeated choice is not filtered out.
    EXPECT_EQ(delegate->events.size(), 3u);
    EXPECT_TRUE(isMarked(cellAt(1, 0)->cellButton1()));
}

TEST_F(BackgroundSelectorTest, DefaultClearsTheMarkAndDoneIsReported) {
    writeList(standardList());
    // The second round opens with nothing marked, and Default must report a reset then too.
    for (const auto& opening : {std::optional<std::string>("B2.png"), std::optional<std::string>()}) {
        SCOPED_TRACE(opening.value_or("(none)"));
        // Both rounds share one delegate. Without this the first round's "reset" and "done" would
        // stand before the second round's events.
        delegate->events.clear();
        showSelector(opening);
        std::string error;
        EXPECT_TRUE(presenter.runCommand("tap Default", &error)) << error;
        settle();
        EXPECT_EQ(delegate->events, (std::vector<std::string>{"reset"}));
        EXPECT_EQ(selector->currentSelectedSection(), -1);
        EXPECT_EQ(selector->currentSelectedRow(), -1);
        // B2.png is index 1 of section 1: row 0, second button.
        EXPECT_FALSE(isMarked(cellAt(1, 0)->cellButton2()));
        EXPECT_TRUE(presenter.runCommand("tap Done", &error)) << error;
        settle();
        EXPECT_EQ(delegate->events, (std::vector<std::string>{"reset", "done"}));
        EXPECT_TRUE(window->rootViewController()->presentedViewController() == nullptr) << "it never closes itself";
    }
}

TEST_F(BackgroundSelectorTest, AMissingListGivesAnEmptyChooser) {
    // No list was written, so even a name that other tests find cannot be matched.
    showSelector(std::string("A1.png"));
    EXPECT_EQ(selector->tableView()->numberOfSections(), 0);
    EXPECT_EQ(selector->currentSelectedRow(), -1);
}

TEST_F(BackgroundSelectorTest, ScrollingToANameMarksItWithoutChangingTheChoice) {
    writeList(standardList());
    showSelector(std::string("A1.png"));
    // B3.png is index 2 of section 1: row 1, first button. Mark and choice part here: the mark
    // moves to B3.png while the choice stays at A1.png, section 0 and index 0.
    selector->scrollToFileName(std::string("B3.png"));
    EXPECT_TRUE(isMarked(cellAt(1, 1)->cellButton1()));
    EXPECT_EQ(selector->currentSelectedSection(), 0);
    EXPECT_EQ(selector->currentSelectedRow(), 0);
    // A name with a path and no name at all are both accepted and leave the choice alone.
    selector->scrollToFileName(std::string("../B3.png"));
    selector->scrollToFileName(std::nullopt);
    EXPECT_EQ(selector->currentSelectedRow(), 0);
}

TEST_F(BackgroundSelectorTest, SlotsOfAPhone320PointsWide) {
    platform::DeviceProfile phone;
    phone.screenWidth = 320;
    phone.screenHeight = 568;
    phone.machine = "iPhone6,2";  // a 4-inch phone
    // The profile is global and must be set before the chooser is shown. The fixture's TearDown
    // puts the default profile back.
    platform::DeviceProfile::setCurrent(phone);
    // The widths fill the screen: 16 + 136 + 16 + 136 + 16 = 320. A row is one margin and one
    // picture high, 16 + 86 = 102.
    EXPECT_EQ(backgroundCell::itemSizeForTotalWidth(320).width, 136);
    EXPECT_EQ(backgroundCell::itemSizeForTotalWidth(320).height, 86);
    EXPECT_EQ(backgroundCell::marginForTotalWidth(320), 16);
    EXPECT_EQ(backgroundCell::rowHeightForTotalWidth(320), 102);
    writeList(standardList());
    showSelector(std::nullopt);
    EXPECT_EQ(selector->tableView()->rectForRowAtIndexPath({0, 0}).size.height, 102);
    auto cell = cellAt(0, 0);
    ASSERT_TRUE(cell);
    // Forces the layout now, so that the frames read below are final.
    cell->layoutIfNeeded();
    struct Case {
        std::shared_ptr<platform::UIImageView> picture;
        double x;
    };
    // The second picture starts after a margin, a picture and another margin: 16 + 136 + 16 = 168.
    for (const auto& c : {Case{cell->cellPlaceHolder1(), 16}, Case{cell->cellPlaceHolder2(), 168}}) {
        EXPECT_EQ(c.picture->frame().origin.x, c.x);
        EXPECT_EQ(c.picture->frame().origin.y, 16);
        EXPECT_EQ(c.picture->frame().size.width, 136);
        EXPECT_EQ(c.picture->frame().size.height, 86);
    }
}

TEST_F(BackgroundSelectorTest, TheShippedBackgroundsAsAPersonSeesThem) {
    useShippedResources();
    showSelector(std::string("CardBackground_WT_WebLogin.jpg"));
    // A lower bound instead of an exact count lets the shipped list grow.
    EXPECT_GE(selector->tableView()->numberOfSections(), 2);
    const std::string text = windowText();
    EXPECT_NE(text.find("Edit Background"), std::string::npos) << text;
    EXPECT_NE(text.find("Default"), std::string::npos) << text;
    EXPECT_NE(text.find("Accounts and cards"), std::string::npos) << text;
    // Any index from 0 up means the opening background was found in the shipped list; -1 would
    // mean it is not there.
    EXPECT_GE(selector->currentSelectedRow(), 0);
    screenshot("background-selector");
}

}  // namespace
}  // namespace kestrin::test
