#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Date.h"
#include "platform/uikit/UIControl.h"

namespace platform {

enum class UIDatePickerMode { Time = 0, Date, DateAndTime, CountDownTimer };

// A date (or time, or count-down) chosen on wheels. The user's changes send
// ValueChanged; the date stays within the minimum and maximum.
class UIDatePicker : public UIControl {
public:
    UIDatePicker();

    Date date() const { return date_; }
    void setDate(const Date& date, bool animated = false);
    UIDatePickerMode datePickerMode = UIDatePickerMode::DateAndTime;
    std::optional<Date> minimumDate;
    std::optional<Date> maximumDate;
    long minuteInterval = 1;
    double countDownDuration = 0;

    // The user turns the wheels by a number of steps (days in date mode,
    // minute intervals otherwise; negative goes back); sends ValueChanged.
    void simulateUserStep(long steps);
    // The date as the wheels show it, in UTC ("2001-09-09 01:46", "2001-09-09", "01:46").
    std::string displayText() const;

    CGSize intrinsicContentSize() const override { return {320, 216}; }

private:
    Date clamped(const Date& date) const;
    Date date_;
};

}  // namespace platform
