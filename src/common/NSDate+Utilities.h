#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Date.h"

// Time and long date texts in the device's local time zone. Each call makes
// its own formatter, so any thread may call them.
namespace Utilities {

// The locale's short time ("3:06 PM"), and back (the day is 1970-01-01).
std::string timeString(const platform::Date& date);
std::optional<platform::Date> parseTimeString(const std::string& text);

// The locale's medium time ("3:06:07 PM").
std::string longTimeString(const platform::Date& date);

// The locale's full date ("Saturday, March 4, 2017").
std::string longFormatDayOnly(const platform::Date& date);

// The full date and the short time ("Saturday, March 4, 2017 at 3:06 PM").
std::string longFormatDescription(const platform::Date& date);

}  // namespace Utilities
