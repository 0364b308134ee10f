#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Date.h"

namespace platform {

// Turns dates into texts and back, in an English (United States) locale and
// the Gregorian calendar. Either a format pattern is set, or date and time
// styles; a non-empty pattern wins over the styles.
//
// Pattern letters understood: y (year; "yy" two digits, "yyyy" at least
// four), M ("M", "MM", "MMM" short name, "MMMM" full name), d, E ("E".."EEE"
// short weekday, "EEEE" full weekday), a (AM/PM), H (0-23), h (1-12), m, s,
// S (fraction of a second, one letter per digit), z (zone name, "GMT+h:mm"
// style for fixed offsets). Text between single quotes is literal ("''" is a
// quote); any other character that is not an ASCII letter is literal.
//
// Styles: date short "M/d/yy", medium "MMM d, y", long "MMMM d, y", full
// "EEEE, MMMM d, y"; time short "h:mm a", medium "h:mm:ss a", long and full
// "h:mm:ss a z". With both styles set the date comes first, joined by ", "
// for short and medium dates and by " 'at' " for long and full dates.
//
// A formatter is a plain value: not shared between threads while it is changed.
class NSDateFormatter {
public:
    enum class Style { None, Short, Medium, Long, Full };

    // The zone that texts are written in and read in: the process's local zone
    // (the TZ environment variable, as the C library reads it) or a fixed
    // offset from UTC.
    struct TimeZone {
        static TimeZone local() { return TimeZone{}; }
        static TimeZone utc() { return secondsFromGMT(0); }
        static TimeZone secondsFromGMT(int seconds) {
            TimeZone zone;
            zone.offset = seconds;
            return zone;
        }
        bool isLocal() const { return !offset.has_value(); }

        std::optional<int> offset;  // nullopt: the local zone
    };

    NSDateFormatter() = default;
    explicit NSDateFormatter(std::string format) : format_(std::move(format)) {}

    void setDateFormat(std::string format) { format_ = std::move(format); }
    const std::string& dateFormat() const { return format_; }
    void setDateStyle(Style style) { dateStyle_ = style; }
    void setTimeStyle(Style style) { timeStyle_ = style; }
    Style dateStyle() const { return dateStyle_; }
    Style timeStyle() const { return timeStyle_; }
    void setTimeZone(TimeZone zone) { zone_ = zone; }
    const TimeZone& timeZone() const { return zone_; }

    // The pattern in force: the format when set, else the one the styles make
    // ("" when both styles are None).
    std::string effectivePattern() const;

    // The date written with the pattern in the formatter's zone.
    std::string stringFromDate(const Date& date) const;

    // Reads a text that matches the whole pattern; nullopt when it does not, or
    // when a field is out of range (month 13, 31 February, hour 24...). Fields
    // the pattern lacks take their value from 1970-01-01 00:00:00. A two-digit
    // "yy" year falls within the 80 years before and 20 years after now.
    std::optional<Date> dateFromString(const std::string& text) const;

private:
    std::string format_;
    Style dateStyle_ = Style::None;
    Style timeStyle_ = Style::None;
    TimeZone zone_;
};

}  // namespace platform
