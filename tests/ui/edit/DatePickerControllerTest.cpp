/*
 * Opens the date picker screen with a type and a starting text, then checks which picker is in
 * use, where it stands and what text it reports. The type selects between the month and year
 * wheels and the date picker, and the other one is hidden. A test sets the clock first, because
 * missing or unreadable texts fall back to now, then shows the screen, moves a picker and reads
 * the recorded texts.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/uikit/UINavigationController.h"
#include "tests/ui/edit/PickerFixture.h"
#include "ui/edit/DatePickerController.h"
#include "ui/edit/DatePickerControllerDelegate.h"

namespace kestrin::test {
namespace {

class RecordingDateDelegate : public DatePickerControllerDelegate {
public:
    void dateChangedTo(DatePickerController&, const std::string& value) override { values.push_back(value); }
    std::vector<std::string> values;
};

class DatePickerControllerTest : public PickerTest {
protected:
    // Each call puts a new screen in a new window and replaces the window held before. The
    // delegate stays the same, so reports of earlier screens remain in its list until a test
    // clears it.
    std::shared_ptr<DatePickerController> show(const std::string& type, const std::string& value) {
        auto picker = std::make_shared<DatePickerController>(type, value);
        picker->setDelegate(delegate);
        window = showInWindow(std::make_shared<platform::UINavigationController>(picker));
        settle();
        return picker;
    }
    std::shared_ptr<RecordingDateDelegate> delegate = std::make_shared<RecordingDateDelegate>();
    std::shared_ptr<platform::UIWindow> window;
};

TEST_F(DatePickerControllerTest, TheEndlessWheelsOpenInTheirMiddleOnTheGivenMonthAndYear) {
    setNow("2026-06-15T12:00:00");
    struct Case {
        const char* value;
        // The months repeat every 12 rows and row 5988, which is 499 * 12, is a January. March is
        // therefore 3 + 5987 = 5990.
        long monthRow;
        // Row 99900 stands for the current year and each row is one year: with 2026 as now, 2027
        // is row 99901 and 1927 is row 99801. Month and year fall back separately, so "ab/2030"
        // keeps its year.
        long yearRow;
        const char* shown;
    } cases[] = {
        {"03/2027", 3 + 5987, 2027 + 99900 - 2026, "03 | 2027"},
        {"12/2026", 12 + 5987, 2026 + 99900 - 2026, "12 | 2026"},
        {"01/1927", 1 + 5987, 1927 + 99900 - 2026, "01 | 1927"},
        {"", 6 + 5987, 99900, "06 | 2026"},         // nothing given: now
        {"2027", 6 + 5987, 99900, "06 | 2026"},     // one part only
        {"13/1800", 6 + 5987, 99900, "06 | 2026"},  // no such month, a year off the wheel
        {"ab/2030", 6 + 5987, 2030 + 99900 - 2026, "06 | 2030"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        auto picker = show("MonthYear", c.value);
        auto wheel = picker->myPickerView();
        EXPECT_FALSE(wheel->isHidden());
        EXPECT_TRUE(picker->datePicker()->isHidden());
        EXPECT_EQ(wheel->numberOfRowsInComponent(0), 12000);
        EXPECT_EQ(wheel->numberOfRowsInComponent(1), 200000);
        EXPECT_EQ(wheel->selectedRowInComponent(0), c.monthRow);
        EXPECT_EQ(wheel->selectedRowInComponent(1), c.yearRow);
        EXPECT_NE(screenText().find(std::string("<picker ") + c.shown + ">"), std::string::npos) << screenText();
    }
    writePicture("month-year-picker.png");
}

TEST_F(DatePickerControllerTest, APickIsReportedAsADisplayText) {
    setNow("2027-01-01T09:00:00");
    auto monthYear = show("MonthYear", "12/2026");
    auto wheel = monthYear->myPickerView();
    // December is row 5999 and the next row, 6000, is a January again. The year wheel does not
    // turn with it, so the text goes from 12/2026 back to 01/2026.
    wheel->simulateUserSelectRow(wheel->selectedRowInComponent(0) + 1, 0);  // on to January
    ASSERT_EQ(delegate->values.size(), 1u);
    EXPECT_EQ(delegate->values.back(), "01/2026");
    wheel->simulateUserSelectRow(wheel->selectedRowInComponent(1) + 1, 1);
    EXPECT_EQ(delegate->values.back(), "01/2027");
    // The hidden date picker is not in use: it reports an empty text.
    monthYear->datePicker()->simulateUserStep(1);
    EXPECT_EQ(delegate->values.back(), "");

    struct Case {
        const char* type;
        const char* value;
        // A step is a day for "Date" and a minute for "Time", so 11:59 PM wraps to 12:00 AM.
        const char* afterOneStep;
    } cases[] = {
        {"Date", "12/31/26", "1/1/27"},
        {"Time", "11:59 PM", "12:00 AM"},
        {"Date", "not a date", "1/2/27"},  // unreadable: now, then a day later
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // The comparison below expects exactly one report, so those of the case before must go
        // first.
        delegate->values.clear();
        auto picker = show(c.type, c.value);
        EXPECT_FALSE(picker->datePicker()->isHidden());
        EXPECT_TRUE(picker->myPickerView()->isHidden());
        EXPECT_EQ(picker->datePicker()->datePickerMode, std::string(c.type) == "Time"
                                                            ? platform::UIDatePickerMode::Time
                                                            : platform::UIDatePickerMode::Date);
        picker->datePicker()->simulateUserStep(1);
        EXPECT_EQ(delegate->values, std::vector<std::string>{c.afterOneStep});
        if (std::string(c.type) == "Time") writePicture("time-picker.png");
    }
}

}  // namespace
}  // namespace kestrin::test
