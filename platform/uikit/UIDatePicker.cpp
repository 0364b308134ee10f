/*
 * Keeps a date or a count-down length and changes it in steps, as a user turning wheels would.
 * Dates that are set or stepped pass through the limits, while the count-down has only a floor of
 * zero. Only user steps send ValueChanged; setDate is silent.
 */
#include "platform/uikit/UIDatePicker.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace platform {

UIDatePicker::UIDatePicker() : date_(Date::now()) {}

Date UIDatePicker::clamped(const Date& date) const {
    // An unset limit does not restrict. A date equal to a limit is kept as it is.
    if (minimumDate && date < *minimumDate) return *minimumDate;
    if (maximumDate && date > *maximumDate) return *maximumDate;
    return date;
}

void UIDatePicker::setDate(const Date& date, bool) { date_ = clamped(date); }

void UIDatePicker::simulateUserStep(long steps) {
    if (datePickerMode == UIDatePickerMode::CountDownTimer) {
        // With an interval of 5, three steps add 15 minutes, or 900 seconds. Going back past zero
        // stops at 0, and an interval below 1 counts as 1.
        countDownDuration = std::max(0.0, countDownDuration + double(steps * std::max(1L, minuteInterval)) * 60);
    } else {
        const double unit = datePickerMode == UIDatePickerMode::Date ? 86400.0 : 60.0 * double(std::max(1L, minuteInterval));
        date_ = clamped(date_.dateByAddingTimeInterval(double(steps) * unit));
    }
    sendActionsForControlEvents(UIControlEventValueChanged);
}

std::string UIDatePicker::displayText() const {
    if (datePickerMode == UIDatePickerMode::CountDownTimer) {
        // Seconds short of a whole minute are dropped: 5400 gives 90 minutes, shown as "1 h 30
        // min".
        const long minutes = static_cast<long>(countDownDuration / 60);
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%ld h %02ld min", minutes / 60, minutes % 60);
        return buffer;
    }
    // Rounds down, also before 1970: -0.5 becomes -1 and shows 23:59 of the day before, where a
    // plain cast would give 0.
    const std::time_t t = static_cast<std::time_t>(std::floor(date_.timeIntervalSince1970()));
    std::tm tm{};
    gmtime_r(&t, &tm);
    const char* format = datePickerMode == UIDatePickerMode::Date ? "%Y-%m-%d"
                         : datePickerMode == UIDatePickerMode::Time ? "%H:%M"
                                                                    : "%Y-%m-%d %H:%M";
    char buffer[64];
    std::strftime(buffer, sizeof buffer, format, &tm);
    return buffer;
}

}  // namespace platform
