#pragma once

#include <string>

#include "platform/foundation/Date.h"

namespace kestrin {

// The calendar tests and date texts of the item screens, in the default
// locale and time zone (ICU's defaults, which follow the process's locale and
// TZ). "Now" is always given by the caller, so texts can be tested at a fixed
// instant; the item model passes platform::Date::now(), which follows the
// process clock (a virtual one in tests). Without the Unicode library every
// date is Older and the date texts are empty. Any thread.
class RelativeDate {
public:
    // How far back a date lies, by the first calendar test that holds, in this
    // order: the day of now, the day before, the week of now, its month, its year.
    enum class Age { Today, Yesterday, ThisWeek, ThisMonth, ThisYear, Older };

    static Age ageOfDate(const platform::Date& date, const platform::Date& now);

    // The locale's short date, no time ("3/4/17").
    static std::string shortDateFormat(const platform::Date& date);
    // The locale's long date and short time ("March 4, 2017 at 3:06 PM").
    static std::string dateFormat(const platform::Date& date);

    // The localised "Modified today" ... "Modified more than a year ago", and
    // the "Created ..." texts (the keys are the system's texts, spelling included).
    static std::string modificationText(Age age);
    static std::string creationText(Age age);
};

}  // namespace kestrin
