/*
 * Sorts a date into an Age by comparing ICU calendar fields, and turns dates and ages into
 * localised text. ageOfDate opens one calendar for the date and one for now, then tries its tests
 * from the narrowest period to the widest and returns at the first match. ICU is reached through
 * UnicodeLibrary::shared(), and its handles sit in unique_ptrs that close them on each return
 * path.
 */
#include "items/RelativeDate.h"

#include <memory>

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/UnicodeLibrary.h"

namespace kestrin {

namespace {

using platform::UnicodeLibrary;

// UDate counts milliseconds since 1970 as a double, so 1.5 seconds becomes 1500.
UDate udate(const platform::Date& date) { return date.timeIntervalSince1970() * 1000.0; }

struct CalendarCloser {
    const UnicodeLibrary* icu;
    void operator()(UCalendar* calendar) const { icu->ucal_close(calendar); }
};
using Calendar = std::unique_ptr<UCalendar, CalendarCloser>;

struct FormatCloser {
    const UnicodeLibrary* icu;
    void operator()(UDateFormat* format) const { icu->udat_close(format); }
};

// The calendar of the default locale, in the default time zone, at that date.
Calendar calendarAt(const UnicodeLibrary& icu, const platform::Date& date) {
    UErrorCode status = U_ZERO_ERROR;
    Calendar calendar(icu.ucal_open(nullptr, 0, icu.uloc_getDefault(), UCAL_DEFAULT, &status), CalendarCloser{&icu});
    if (U_FAILURE(status) || !calendar) return Calendar(nullptr, CalendarCloser{&icu});
    icu.ucal_setMillis(calendar.get(), udate(date), &status);
    if (U_FAILURE(status)) return Calendar(nullptr, CalendarCloser{&icu});
    return calendar;
}

int32_t field(const UnicodeLibrary& icu, const Calendar& calendar, UCalendarDateFields which) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t value = icu.ucal_get(calendar.get(), which, &status);
    return U_SUCCESS(status) ? value : -1;
}

bool same(const UnicodeLibrary& icu, const Calendar& a, const Calendar& b,
          std::initializer_list<UCalendarDateFields> fields) {
    for (auto f : fields)
        if (field(icu, a, f) != field(icu, b, f)) return false;
    return true;
}

// The date in the default locale's format of those styles, in the default
// time zone; empty when it cannot be formatted (or without the Unicode library).
std::string format(UDateFormatStyle timeStyle, UDateFormatStyle dateStyle, const platform::Date& date) {
    const UnicodeLibrary* icu = UnicodeLibrary::shared();
    if (!icu) return {};
    UErrorCode status = U_ZERO_ERROR;
    // ICU takes the time style before the date style; the null zone selects the default one.
    std::unique_ptr<UDateFormat, FormatCloser> formatter(
        icu->udat_open(timeStyle, dateStyle, icu->uloc_getDefault(), nullptr, -1, nullptr, -1, &status),
        FormatCloser{icu});
    if (U_FAILURE(status) || !formatter) return {};
    return platform::unicodeTextOf([&](UChar* units, int32_t capacity, UErrorCode* writeStatus) {
               return icu->udat_format(formatter.get(), udate(date), units, capacity, nullptr, writeStatus);
           }).value_or("");
}

// Indexed by the value of Age, Today being 0 and Older 5, so both tables must keep the
// enumerators' order.
const char* const kModificationTexts[] = {"Modified today",      "Modified yesteday",  "Modified this week",
                                          "Modified this month", "Modified this year", "Modified more than a year ago"};
const char* const kCreationTexts[] = {"Created today",      "Created yesteday",  "Created this week",
                                      "Created this month", "Created this year", "Created more than a year ago"};

}  // namespace

RelativeDate::Age RelativeDate::ageOfDate(const platform::Date& date, const platform::Date& now) {
    const UnicodeLibrary* library = UnicodeLibrary::shared();
    if (!library) return Age::Older;
    const UnicodeLibrary& icu = *library;
    const Calendar then = calendarAt(icu, date);
    const Calendar current = calendarAt(icu, now);
    if (!then || !current) return Age::Older;
    // The era is compared because year numbers restart with it: 1 BC and 1 AD are both year 1.
    if (same(icu, then, current, {UCAL_ERA, UCAL_YEAR, UCAL_DAY_OF_YEAR})) return Age::Today;
    UErrorCode status = U_ZERO_ERROR;
    // A separate calendar is stepped back, since ucal_add changes it and current must stay at now
    // for the tests below. The step carries across months and years: from 1 January it lands on 31
    // December of the year before.
    if (const Calendar dayBefore = calendarAt(icu, now)) {
        icu.ucal_add(dayBefore.get(), UCAL_DATE, -1, &status);
        if (U_SUCCESS(status) && same(icu, then, dayBefore, {UCAL_ERA, UCAL_YEAR, UCAL_DAY_OF_YEAR}))
            return Age::Yesterday;
    }
    // The week's own year is used, not the calendar year: 31 December 2024 and 1 January 2025
    // share a week, though their UCAL_YEAR differs.
    if (same(icu, then, current, {UCAL_YEAR_WOY, UCAL_WEEK_OF_YEAR})) return Age::ThisWeek;
    if (same(icu, then, current, {UCAL_ERA, UCAL_YEAR, UCAL_MONTH})) return Age::ThisMonth;
    // Compares calendar years rather than elapsed time: with now on 10 January 2025, 20 December
    // 2024 fails this test and is Older.
    if (same(icu, then, current, {UCAL_ERA, UCAL_YEAR})) return Age::ThisYear;
    return Age::Older;
}

std::string RelativeDate::shortDateFormat(const platform::Date& date) { return format(UDAT_NONE, UDAT_SHORT, date); }

std::string RelativeDate::dateFormat(const platform::Date& date) { return format(UDAT_SHORT, UDAT_LONG, date); }

std::string RelativeDate::modificationText(Age age) {
    return platform::NSLocalizedString(kModificationTexts[static_cast<int>(age)]);
}

std::string RelativeDate::creationText(Age age) {
    return platform::NSLocalizedString(kCreationTexts[static_cast<int>(age)]);
}

}  // namespace kestrin
