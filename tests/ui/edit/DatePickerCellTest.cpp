/*
 * Drives a date picker cell that holds two pickers: a full date picker and a month and year wheel.
 * Every cell made here reports to one shared recording delegate, so a test sets a date or a mode,
 * moves a picker as a user would and reads the reported dates back in order. The year list and the
 * fallback rows hang on the present moment, so the tests that check them set the clock before they
 * make a cell.
 */
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "platform/uikit/UIViewController.h"
#include "tests/ui/edit/PickerFixture.h"
#include "ui/edit/DatePickerCell.h"
#include "ui/edit/DatePickerCellDelegate.h"

namespace kestrin::test {
namespace {

using platform::Date;

class RecordingCellDelegate : public DatePickerCellDelegate {
public:
    void datePickerCellDidChangedToDate(DatePickerCell&, const Date& date) override { dates.push_back(date); }
    std::vector<Date> dates;
};

class DatePickerCellTest : public PickerTest {
protected:
    // Cells made in one test share the delegate, so reports from two cells would land in the same
    // list.
    std::shared_ptr<DatePickerCell> makeCell() {
        auto cell = DatePickerCell::create();
        cell->setDelegate(delegate);
        return cell;
    }
    // Reads the text of the selected row instead of its number, so a check covers both the
    // selection and the row's title. Component 0 is the month and component 1 the year.
    static std::string selected(DatePickerCell& cell, long component) {
        auto wheel = cell.monthPicker();
        return wheel->titleForRow(wheel->selectedRowInComponent(component), component);
    }
    std::shared_ptr<RecordingCellDelegate> delegate = std::make_shared<RecordingCellDelegate>();
};

TEST_F(DatePickerCellTest, TheYearListFollowsTheCalendarYearAroundNewYear) {
    // Both days lie in a week that the week-based calendar counts in the other year.
    struct Case {
        const char* now;
        // The list has 200 years, from 100 before the calendar year to 99 after it: 2024 gives
        // 1924 to 2123. The ISO week of 2024-12-31 belongs to 2025, so a week-based year would
        // give 1925 to 2124.
        const char* first;
        const char* last;
    } cases[] = {
        {"2024-12-31T12:00:00", "1924", "2123"},
        {"2027-01-01T12:00:00", "1927", "2126"},
        {"2026-06-15T12:00:00", "1926", "2125"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.now);
        setNow(c.now);
        auto cell = makeCell();
        const auto& columns = cell->pickerViewArray();
        ASSERT_EQ(columns.size(), 2u);
        EXPECT_EQ(columns[0], (std::vector<std::string>{"01", "02", "03", "04", "05", "06", "07", "08", "09", "10",
                                                        "11", "12"}));
        ASSERT_EQ(columns[1].size(), 200u);
        EXPECT_EQ(columns[1].front(), c.first);
        EXPECT_EQ(columns[1].back(), c.last);
    }
}

TEST_F(DatePickerCellTest, ShowingADateSelectsItsMonthAndYear) {
    setNow("2026-06-15T12:00:00");
    struct Case {
        std::optional<std::string> date;
        const char* month;
        const char* year;
    } cases[] = {
        {std::nullopt, "06", "2026"},                      // now
        {std::string("2026-12-31T23:30:00"), "12", "2026"},  // New Year's Eve
        {std::string("2027-01-01T00:00:00"), "01", "2027"},  // New Year's Day
        {std::string("1876-03-10T08:00:00"), "03", "2026"},  // before the list: the current year
        {std::string("2200-09-01T08:00:00"), "09", "2026"},  // after it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date.value_or("now"));
        auto cell = makeCell();
        cell->setDate(c.date ? std::optional<Date>(local(*c.date)) : std::nullopt);
        EXPECT_EQ(selected(*cell, 0), c.month);
        EXPECT_EQ(selected(*cell, 1), c.year);
        // The date picker keeps the exact date even when the wheel can't show its year: 1876 stays
        // 1876 here while the year wheel falls back to 2026. Without a date both sides are the
        // present moment, which needs the clock to stand still.
        EXPECT_EQ(cell->picker()->date(), c.date ? local(*c.date) : Date::now());
    }
    // Setting a date from code is not reported; the delegate hears of user picks.
    EXPECT_TRUE(delegate->dates.empty());
}

TEST_F(DatePickerCellTest, AMonthYearPickIsTheFirstOfTheMonthAtMidnight) {
    setNow("2026-06-15T12:00:00");
    auto cell = makeCell();
    cell->setIsMonthYearOnly(true);
    cell->setDate(local("2026-12-31T18:45:00"));
    auto wheel = cell->monthPicker();
    // Only the month row moves, so the year stays 2026 from the date set above, while its day 31
    // and its time 18:45 are dropped from the report.
    wheel->simulateUserSelectRow(2, 0);  // March
    ASSERT_EQ(delegate->dates.size(), 1u);
    EXPECT_EQ(Formatter::universalDateString(delegate->dates[0]), "2026-03-01T00:00:00");
    // The list starts at 1926 in 2026, so row 101 is 1926 + 101 = 2027. March stays from the pick
    // before.
    wheel->simulateUserSelectRow(101, 1);  // 2027
    ASSERT_EQ(delegate->dates.size(), 2u);
    EXPECT_EQ(Formatter::universalDateString(delegate->dates[1]), "2027-03-01T00:00:00");
    wheel->simulateUserSelectRow(0, 0);  // January of the same year
    EXPECT_EQ(Formatter::universalDateString(delegate->dates.back()), "2027-01-01T00:00:00");
}

TEST_F(DatePickerCellTest, BothModesAsAPersonSeesThem) {
    setNow("2026-06-15T12:00:00");
    auto screen = std::make_shared<platform::UIViewController>();
    auto window = showInWindow(screen);
    auto dateRow = makeCell();
    dateRow->setDate(local("2026-12-31T10:00:00"));
    auto expiryRow = makeCell();
    expiryRow->setIsMonthYearOnly(true);
    expiryRow->setDate(local("2027-01-01T00:00:00"));
    dateRow->setFrame({{0, 80}, {375, DatePickerCell::kHeight}});
    expiryRow->setFrame({{0, 320}, {375, DatePickerCell::kHeight}});
    screen->view()->addSubview(dateRow);
    screen->view()->addSubview(expiryRow);
    settle();
    const std::string text = screenText();
    EXPECT_NE(text.find("<picker 01 | 2027>"), std::string::npos) << text;
    EXPECT_NE(text.find("<date 2026-12-31"), std::string::npos) << text;
    writePicture("date-picker-cells.png");
}

TEST_F(DatePickerCellTest, OnlyThePickerOfTheModeIsShownAndReports) {
    auto cell = makeCell();
    cell->setIsMonthYearOnly(true);
    EXPECT_TRUE(cell->picker()->isHidden());
    EXPECT_FALSE(cell->monthPicker()->isHidden());
    cell->setIsMonthYearOnly(false);
    EXPECT_FALSE(cell->picker()->isHidden());
    EXPECT_TRUE(cell->monthPicker()->isHidden());

    cell->setDatePickerMode(platform::UIDatePickerMode::Date);
    cell->setDate(local("2026-12-31T10:00:00"));
    // In date mode one step is a day: 31 December 2026 becomes 1 January 2027, and the hour set
    // before, 10:00, is kept.
    cell->picker()->simulateUserStep(1);
    ASSERT_EQ(delegate->dates.size(), 1u);
    EXPECT_EQ(Formatter::universalDateString(delegate->dates[0]), "2027-01-01T10:00:00");

    cell->setDatePickerMode(platform::UIDatePickerMode::Time);
    EXPECT_EQ(cell->picker()->datePickerMode, platform::UIDatePickerMode::Time);
}

}  // namespace
}  // namespace kestrin::test
