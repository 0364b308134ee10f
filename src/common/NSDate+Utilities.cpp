/*
 * Turns dates into locale texts for a time, a full day or both, and reads a short time back. Every
 * function is one pairing of date style and time style handed to a shared builder, where None
 * leaves that half out.
 */
#include "common/NSDate+Utilities.h"

#include "platform/foundation/NSDateFormatter.h"

namespace Utilities {

namespace {

using Style = platform::NSDateFormatter::Style;

platform::NSDateFormatter formatterWithStyles(Style dateStyle, Style timeStyle) {
    platform::NSDateFormatter formatter;
    formatter.setDateStyle(dateStyle);
    formatter.setTimeStyle(timeStyle);
    return formatter;
}

}  // namespace

std::string timeString(const platform::Date& date) {
    return formatterWithStyles(Style::None, Style::Short).stringFromDate(date);
}

// Uses the same pair of styles as timeString, so the two must change together for texts to read
// back.
std::optional<platform::Date> parseTimeString(const std::string& text) {
    return formatterWithStyles(Style::None, Style::Short).dateFromString(text);
}

std::string longTimeString(const platform::Date& date) {
    return formatterWithStyles(Style::None, Style::Medium).stringFromDate(date);
}

std::string longFormatDayOnly(const platform::Date& date) {
    return formatterWithStyles(Style::Full, Style::None).stringFromDate(date);
}

std::string longFormatDescription(const platform::Date& date) {
    return formatterWithStyles(Style::Full, Style::Short).stringFromDate(date);
}

}  // namespace Utilities
