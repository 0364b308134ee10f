/*
 * Builds the month and year texts of a two-column wheel, and reads year and month numbers from a
 * date by formatting it and parsing the text back.
 */
#include "ui/edit/MonthYearColumns.h"

#include <cstdio>
#include <cstdlib>

#include "platform/foundation/NSDateFormatter.h"

namespace kestrin {

namespace {

// A pattern must yield plain digits: "M" gives "3" for a March date and so 3, while text that
// starts with no number gives 0.
long component(const platform::Date& date, const char* pattern) {
    return std::strtol(platform::NSDateFormatter(pattern).stringFromDate(date).c_str(), nullptr, 10);
}

}  // namespace

std::vector<std::vector<std::string>> MonthYearColumns::columns(const platform::Date& now) {
    std::vector<std::string> months, years;
    for (int month = 1; month <= 12; ++month) {
        char text[4];
        std::snprintf(text, sizeof text, "%02d", month);
        months.emplace_back(text);
    }
    // With a current year of 2024 the list starts at 1924 and stops before 2124, so 2123 is the
    // last of its 200 entries.
    const long first = calendarYear(now) - kYearsBefore;
    for (long year = first; year < first + kYearCount; ++year) years.push_back(std::to_string(year));
    return {months, years};
}

long MonthYearColumns::calendarYear(const platform::Date& date) { return component(date, "yyyy"); }

long MonthYearColumns::calendarMonth(const platform::Date& date) { return component(date, "M"); }

}  // namespace kestrin
