/*
 * Turns dates into text and back in a few fixed shapes, with a fresh formatter for each call, so
 * no formatter state is shared between calls.
 */
#include "common/NSDate+Formatter.h"

#include "platform/foundation/NSDateFormatter.h"

namespace Formatter {

namespace {

// Quoted parts are literal text in a date pattern; the T needs its quotes because bare letters are
// read as fields. A result looks like 2014-03-09T07:05:00, with no time zone in it.
constexpr const char* kUniversalFormat = "yyyy'-'MM'-'dd'T'HH':'mm':'ss";
constexpr const char* kMonthYearFormat = "MM/yyyy";

// Used for both writing and reading the day form, so the two directions keep the same style.
platform::NSDateFormatter shortDateFormatter() {
    platform::NSDateFormatter formatter;
    formatter.setDateStyle(platform::NSDateFormatter::Style::Short);
    formatter.setTimeStyle(platform::NSDateFormatter::Style::None);
    return formatter;
}

}  // namespace

std::string universalDateString(const platform::Date& date) {
    return platform::NSDateFormatter(kUniversalFormat).stringFromDate(date);
}

std::optional<platform::Date> dateWithUniversalString(const std::string& text) {
    return platform::NSDateFormatter(kUniversalFormat).dateFromString(text);
}

std::string monthYearDateString(const platform::Date& date) {
    return platform::NSDateFormatter(kMonthYearFormat).stringFromDate(date);
}

std::optional<platform::Date> dateWithMonthYearString(const std::string& text) {
    return platform::NSDateFormatter(kMonthYearFormat).dateFromString(text);
}

std::string dayMonthYearDateString(const platform::Date& date) {
    return shortDateFormatter().stringFromDate(date);
}

std::optional<platform::Date> dateWithDayMonthYearString(const std::string& text) {
    return shortDateFormatter().dateFromString(text);
}

std::string dayMonthYearHourDateString(const platform::Date& date) {
    platform::NSDateFormatter formatter;
    formatter.setDateStyle(platform::NSDateFormatter::Style::Short);
    formatter.setTimeStyle(platform::NSDateFormatter::Style::Short);
    return formatter.stringFromDate(date);
}

// The first form that can read the text wins, from the most detailed to the least; when the last
// one fails too, its nullopt is the answer.
std::optional<platform::Date> parseDateString(const std::string& text) {
    if (text.empty()) return std::nullopt;
    if (auto date = dateWithUniversalString(text)) return date;
    if (auto date = dateWithDayMonthYearString(text)) return date;
    return dateWithMonthYearString(text);
}

}  // namespace Formatter
