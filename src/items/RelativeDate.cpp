#include "items/RelativeDate.h"

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <memory>

#include "platform/foundation/NSBundle.h"

namespace kestrin {

namespace {

UDate udate(const platform::Date& date) { return date.timeIntervalSince1970() * 1000.0; }

std::unique_ptr<icu::Calendar> calendarAt(const platform::Date& date) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(
        icu::Calendar::createInstance(icu::TimeZone::createDefault(), icu::Locale::getDefault(), status));
    if (U_FAILURE(status) || !calendar) return nullptr;
    calendar->setTime(udate(date), status);
    if (U_FAILURE(status)) return nullptr;
    return calendar;
}

int32_t field(icu::Calendar& calendar, UCalendarDateFields which) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t value = calendar.get(which, status);
    return U_SUCCESS(status) ? value : -1;
}

bool same(icu::Calendar& a, icu::Calendar& b, std::initializer_list<UCalendarDateFields> fields) {
    for (auto f : fields)
        if (field(a, f) != field(b, f)) return false;
    return true;
}

std::string format(icu::DateFormat* formatter, const platform::Date& date) {
    if (!formatter) return {};
    std::unique_ptr<icu::DateFormat> owned(formatter);
    icu::UnicodeString text;
    owned->format(udate(date), text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

const char* const kModificationTexts[] = {"Modified today",      "Modified yesteday",  "Modified this week",
                                          "Modified this month", "Modified this year", "Modified more than a year ago"};
const char* const kCreationTexts[] = {"Created today",      "Created yesteday",  "Created this week",
                                      "Created this month", "Created this year", "Created more than a year ago"};

}  // namespace

RelativeDate::Age RelativeDate::ageOfDate(const platform::Date& date, const platform::Date& now) {
    auto then = calendarAt(date);
    auto current = calendarAt(now);
    if (!then || !current) return Age::Older;
    if (same(*then, *current, {UCAL_ERA, UCAL_YEAR, UCAL_DAY_OF_YEAR})) return Age::Today;
    UErrorCode status = U_ZERO_ERROR;
    if (auto dayBefore = calendarAt(now)) {
        dayBefore->add(UCAL_DATE, -1, status);
        if (U_SUCCESS(status) && same(*then, *dayBefore, {UCAL_ERA, UCAL_YEAR, UCAL_DAY_OF_YEAR}))
            return Age::Yesterday;
    }
    if (same(*then, *current, {UCAL_YEAR_WOY, UCAL_WEEK_OF_YEAR})) return Age::ThisWeek;
    if (same(*then, *current, {UCAL_ERA, UCAL_YEAR, UCAL_MONTH})) return Age::ThisMonth;
    if (same(*then, *current, {UCAL_ERA, UCAL_YEAR})) return Age::ThisYear;
    return Age::Older;
}

std::string RelativeDate::shortDateFormat(const platform::Date& date) {
    return format(icu::DateFormat::createDateInstance(icu::DateFormat::kShort, icu::Locale::getDefault()), date);
}

std::string RelativeDate::dateFormat(const platform::Date& date) {
    return format(icu::DateFormat::createDateTimeInstance(icu::DateFormat::kLong, icu::DateFormat::kShort,
                                                          icu::Locale::getDefault()),
                  date);
}

std::string RelativeDate::modificationText(Age age) {
    return platform::NSLocalizedString(kModificationTexts[static_cast<int>(age)]);
}

std::string RelativeDate::creationText(Age age) {
    return platform::NSLocalizedString(kCreationTexts[static_cast<int>(age)]);
}

}  // namespace kestrin
