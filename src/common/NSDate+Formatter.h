#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Date.h"

// Date texts in the device's local time zone. Each call makes its own
// formatter, so any thread may call them.
namespace Formatter {

// The stored date form, "yyyy'-'MM'-'dd'T'HH':'mm':'ss" ("2017-03-04T15:06:07").
std::string universalDateString(const platform::Date& date);
std::optional<platform::Date> dateWithUniversalString(const std::string& text);

// "MM/yyyy" ("03/2017"): the form of card expiry dates.
std::string monthYearDateString(const platform::Date& date);
std::optional<platform::Date> dateWithMonthYearString(const std::string& text);

// The locale's short date ("3/4/17").
std::string dayMonthYearDateString(const platform::Date& date);
std::optional<platform::Date> dateWithDayMonthYearString(const std::string& text);

// The locale's short date and short time ("3/4/17, 3:06 PM").
std::string dayMonthYearHourDateString(const platform::Date& date);

// The first of the stored form, the short date and the month-year form that
// reads the text; nullopt for "" or when none does.
std::optional<platform::Date> parseDateString(const std::string& text);

}  // namespace Formatter
