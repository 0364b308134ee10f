#pragma once

#include <string>
#include <vector>

#include "platform/foundation/Date.h"

namespace kestrin {

// The columns of a month-year wheel and the calendar parts of dates they are
// read with, in the local time zone. Years are calendar years: around New Year
// a week-based year would name the wrong one.
class MonthYearColumns {
public:
    // How many years the list holds before the current one, and in all.
    static constexpr long kYearsBefore = 100;
    static constexpr long kYearCount = 200;

    // Months "01" to "12", then the years from the current one - 100 to the
    // current one + 99, ascending, as decimal texts.
    static std::vector<std::vector<std::string>> columns(const platform::Date& now);
    static long calendarYear(const platform::Date& date);
    // 1 for January.
    static long calendarMonth(const platform::Date& date);
};

}  // namespace kestrin
