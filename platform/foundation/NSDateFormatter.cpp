/*
 * Writes dates as text and reads text back, both driven by one list of tokens cut from the pattern
 * in force. For writing, the instant is split once into calendar fields in the formatter's zone,
 * and each token adds its piece. For reading, the tokens are walked along the text with one shared
 * position, and a mismatch ends the attempt with nullopt. Values that depend on each other, such
 * as the century, AM or PM and the length of the month, are settled after the walk, so the fields
 * may come in a different order in the pattern.
 */
#include "platform/foundation/NSDateFormatter.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <vector>

namespace platform {

namespace {

// Indexed by month - 1 when writing; when reading, the index found becomes the month again, so the
// entries must stay in calendar order.
constexpr std::array<const char*, 12> kMonths = {"January", "February", "March",     "April",
                                                 "May",     "June",     "July",      "August",
                                                 "September", "October", "November", "December"};
// Entry i shortens entry i of kMonths: matchName answers one index for both tables.
constexpr std::array<const char*, 12> kShortMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Sunday comes first because tm_wday counts from 0 = Sunday.
constexpr std::array<const char*, 7> kWeekdays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                  "Thursday", "Friday", "Saturday"};
constexpr std::array<const char*, 7> kShortWeekdays = {"Sun", "Mon", "Tue", "Wed",
                                                       "Thu", "Fri", "Sat"};

// One piece of a pattern: a run of one pattern letter, or literal text.
struct Token {
    char letter = 0;  // 0 for literal text
    // At least 1 for a letter, 0 for literal text. It sets the least number of digits, or which
    // form of a name is used ("MMM" or "MMMM").
    int count = 0;
    std::string literal;
};

// Plain ranges keep the answer independent of the C locale and accept negative char values, which
// the <cctype> functions do not.
bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Cuts a pattern into letter runs and literals. "h 'o''clock' a" gives three tokens: h, the
// literal " o'clock " and a.
std::vector<Token> tokenize(const std::string& pattern) {
    std::vector<Token> tokens;
    // Adjoining literal characters gather in one token, whether they were quoted or not; a new
    // token starts only after a letter run.
    auto appendLiteral = [&tokens](char c) {
        if (tokens.empty() || tokens.back().letter != 0) tokens.push_back(Token{});
        tokens.back().literal.push_back(c);
    };
    for (size_t i = 0; i < pattern.size();) {
        char c = pattern[i];
        if (c == '\'') {
            if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {  // '' is one quote
                appendLiteral('\'');
                i += 2;
                continue;
            }
            ++i;
            // Inside quotes letters lose their meaning. The literal ends at the closing quote, or
            // at the end of the pattern when there is none.
            while (i < pattern.size()) {
                if (pattern[i] == '\'') {
                    if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
                        appendLiteral('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                appendLiteral(pattern[i++]);
            }
        } else if (isAsciiLetter(c)) {
            // A run ends where the letter changes, so "yyyyMMdd" gives three tokens with counts 4,
            // 2 and 2.
            size_t j = i;
            while (j < pattern.size() && pattern[j] == c) ++j;
            tokens.push_back(Token{c, static_cast<int>(j - i), {}});
            i = j;
        } else {
            appendLiteral(c);
            ++i;
        }
    }
    return tokens;
}

// Letters whose field the formatter understands; others are written as they stand.
bool isKnownLetter(char c) {
    // Asked only when reading; when writing, the default branch of formatField treats the other
    // letters the same way. A letter added to one must be added to the other, or a written text
    // could not be read back.
    switch (c) {
        case 'y': case 'M': case 'd': case 'E': case 'a': case 'H':
        case 'h': case 'm': case 's': case 'S': case 'z':
            return true;
        default:
            return false;
    }
}

// Tells dateFromString to read digits for this token, and also fixes the width of a numeric field
// standing directly before it.
bool isNumericToken(const Token& token) {
    if (token.letter == 0) return false;
    switch (token.letter) {
        case 'y': case 'd': case 'H': case 'h': case 'm': case 's': case 'S':
            return true;
        case 'M':
            return token.count <= 2;
        default:
            return false;
    }
}

// The width counts digits only and the sign goes in front: 7 in width 2 is "07", -5 in width 4 is
// "-0005". A longer number is never cut.
std::string padded(int64_t value, int width) {
    bool negative = value < 0;
    std::string digits = std::to_string(negative ? -value : value);
    if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), '0');
    return negative ? "-" + digits : digits;
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
int64_t daysFromCivil(int64_t year, int month, int day) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the very end of a year.
    year -= month <= 2;
    // Integer division rounds toward zero; taking 399 off a negative year makes it round down.
    // Year -1 gives era -1 and year 399 of that era, so yoe stays within 0-399.
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yoe = year - era * 400;
    // Day of the March-based year, from 0: 1 March gives 0 and 1 April gives (153 * 1 + 2) / 5 =
    // 31.
    const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // A 400-year era has 146097 days, and 719468 moves day 0 to 1970-01-01. That date has era 4,
    // yoe 369, doy 306 and doe 135080: 584388 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

bool isLeapYear(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must be 1-12, since it indexes the table; dateFromString has checked it by then.
int daysInMonth(int64_t year, int month) {
    static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// "GMT", "GMT+2", "GMT-5:30": the short form of a fixed offset.
std::string gmtName(long offsetSeconds) {
    if (offsetSeconds == 0) return "GMT";
    const char sign = offsetSeconds < 0 ? '-' : '+';
    // Working on the magnitude keeps the minutes positive: -19800 gives 5 hours and 1800 / 60 = 30
    // minutes, "GMT-5:30". Seconds beyond a whole minute are not written.
    const long magnitude = offsetSeconds < 0 ? -offsetSeconds : offsetSeconds;
    std::string name = "GMT";
    name += sign;
    name += std::to_string(magnitude / 3600);
    const long minutes = (magnitude % 3600) / 60;
    if (minutes != 0) name += ":" + padded(minutes, 2);
    return name;
}

// The calendar fields of an instant in a zone.
struct Fields {
    int64_t year = 1970;
    int month = 1;  // 1-12
    int day = 1;
    // 4 is Thursday, the weekday of 1970-01-01, which the other defaults describe.
    int weekday = 4;  // 0 = Sunday
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    std::string zoneName;
};

Fields fieldsOf(const Date& date, const NSDateFormatter::TimeZone& zone) {
    double seconds = date.timeIntervalSince1970();
    // NaN and the infinities have no time_t value, so they are written as 1970-01-01 00:00:00 UTC.
    if (!std::isfinite(seconds)) seconds = 0;
    // Milliseconds are the finest unit written; the tiny bias keeps 1.123 from
    // reading as 1.122999... .
    const double totalMs = std::floor(seconds * 1000.0 + 1e-7);
    // Rounding down keeps the milliseconds within 0-999 before 1970 too: -0.25 s is -250 ms, so
    // the whole second is -1 and 750 ms remain.
    const double wholeSeconds = std::floor(totalMs / 1000.0);
    Fields f;
    f.millisecond = static_cast<int>(totalMs - wholeSeconds * 1000.0);
    time_t t = static_cast<time_t>(wholeSeconds);
    struct tm tm {};
    if (zone.isLocal()) {
        localtime_r(&t, &tm);
        f.zoneName = tm.tm_zone ? tm.tm_zone : gmtName(tm.tm_gmtoff);
    } else {
        // gmtime_r applies no zone rules, so moving the instant by the offset first makes it yield
        // the wall clock of the fixed zone.
        t += *zone.offset;
        gmtime_r(&t, &tm);
        f.zoneName = gmtName(*zone.offset);
    }
    f.year = static_cast<int64_t>(tm.tm_year) + 1900;
    f.month = tm.tm_mon + 1;
    f.day = tm.tm_mday;
    f.weekday = tm.tm_wday;
    f.hour = tm.tm_hour;
    f.minute = tm.tm_min;
    f.second = tm.tm_sec;
    return f;
}

std::string formatField(const Token& token, const Fields& f) {
    const int n = token.count;
    switch (token.letter) {
        case 'y':
            // The second remainder keeps the two digits positive for negative years: -1 % 100 is
            // -1, and (-1 + 100) % 100 is 99. Counts other than 2 write the whole year.
            return n == 2 ? padded(((f.year % 100) + 100) % 100, 2) : padded(f.year, n);
        case 'M':
            if (n <= 2) return padded(f.month, n);
            if (n == 3) return kShortMonths[f.month - 1];
            if (n == 4) return kMonths[f.month - 1];
            // Five letters or more give the initial alone, as for weekdays below.
            return std::string(1, kMonths[f.month - 1][0]);
        case 'd':
            return padded(f.day, n);
        case 'E':
            if (n <= 3) return kShortWeekdays[f.weekday];
            if (n == 4) return kWeekdays[f.weekday];
            return std::string(1, kWeekdays[f.weekday][0]);
        case 'a':
            return f.hour < 12 ? "AM" : "PM";
        case 'H':
            return padded(f.hour, n);
        case 'h':
            // The 12-hour clock has no 0: hours 0 and 12 are both written 12, and 13 becomes 1.
            return padded(f.hour % 12 == 0 ? 12 : f.hour % 12, n);
        case 'm':
            return padded(f.minute, n);
        case 's':
            return padded(f.second, n);
        case 'S': {
            // Milliseconds cut to n digits, or padded with zeros past three.
            std::string digits = padded(f.millisecond, 3);
            if (n <= 3) return digits.substr(0, n);
            return digits + std::string(n - 3, '0');
        }
        case 'z':
            return f.zoneName;
        default:
            return std::string(n, token.letter);
    }
}

// An empty answer stands for an absent part; effectivePattern relies on it to leave out the
// separator.
std::string datePattern(NSDateFormatter::Style style) {
    switch (style) {
        case NSDateFormatter::Style::Short: return "M/d/yy";
        case NSDateFormatter::Style::Medium: return "MMM d, y";
        case NSDateFormatter::Style::Long: return "MMMM d, y";
        case NSDateFormatter::Style::Full: return "EEEE, MMMM d, y";
        case NSDateFormatter::Style::None: break;
    }
    return {};
}

std::string timePattern(NSDateFormatter::Style style) {
    switch (style) {
        case NSDateFormatter::Style::Short: return "h:mm a";
        case NSDateFormatter::Style::Medium: return "h:mm:ss a";
        case NSDateFormatter::Style::Long:
        case NSDateFormatter::Style::Full: return "h:mm:ss a z";
        case NSDateFormatter::Style::None: break;
    }
    return {};
}

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Matches `word` at `pos` ignoring ASCII case.
bool matchesWordAt(const std::string& text, size_t pos, const std::string& word) {
    // The subtraction is unsigned, so `pos` must not exceed the text's size. Callers keep to that
    // by advancing only past text already matched.
    if (text.size() - pos < word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i) {
        if (lowerAscii(text[pos + i]) != lowerAscii(word[i])) return false;
    }
    return true;
}

// The index of the longest name in `full` or `abbreviated` found at `pos`;
// advances `pos` past it. -1 when none matches.
template <size_t N>
int matchName(const std::string& text, size_t& pos, const std::array<const char*, N>& full,
              const std::array<const char*, N>& abbreviated) {
    // Full names are tried first because the short ones are their beginnings: "March" taken as
    // "Mar" would leave "ch" to fail against the next token.
    for (size_t i = 0; i < N; ++i) {
        if (matchesWordAt(text, pos, full[i])) {
            pos += std::string(full[i]).size();
            return static_cast<int>(i);
        }
    }
    for (size_t i = 0; i < N; ++i) {
        if (matchesWordAt(text, pos, abbreviated[i])) {
            pos += std::string(abbreviated[i]).size();
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Reads "GMT", "UTC", "GMT+2", "GMT-05:30", "UTC+0100" or one of the local
// zone's abbreviations. Answers false when nothing matches; `offset` stays
// empty for a local abbreviation.
bool parseZone(const std::string& text, size_t& pos, std::optional<int>& offset) {
    if (matchesWordAt(text, pos, "GMT") || matchesWordAt(text, pos, "UTC")) {
        pos += 3;
        offset = 0;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
            const int sign = text[pos] == '-' ? -1 : 1;
            size_t p = pos + 1;
            // One or two digits are hours and four are hours with minutes; three are refused,
            // since they could be split either way.
            std::string digits;
            while (p < text.size() && isDigit(text[p]) && digits.size() < 4) digits += text[p++];
            int hours = 0;
            int minutes = 0;
            if (digits.empty()) return false;
            if (digits.size() <= 2) {
                hours = std::stoi(digits);
                // Minutes need a colon and exactly two digits after it. Otherwise the colon stays
                // unread and must match the next token of the pattern.
                if (p + 2 < text.size() && text[p] == ':' && isDigit(text[p + 1]) &&
                    isDigit(text[p + 2])) {
                    minutes = (text[p + 1] - '0') * 10 + (text[p + 2] - '0');
                    p += 3;
                }
            } else if (digits.size() == 4) {
                hours = std::stoi(digits.substr(0, 2));
                minutes = std::stoi(digits.substr(2));
            } else {
                return false;
            }
            if (hours > 23 || minutes > 59) return false;
            // The sign covers hours and minutes together: "GMT-05:30" gives -(18000 + 1800) =
            // -19800.
            offset = sign * (hours * 3600 + minutes * 60);
            pos = p;
        }
        return true;
    }
    // tzset fills tzname from the TZ setting: the standard abbreviation first, then the summer
    // one.
    tzset();
    for (const char* name : {tzname[0], tzname[1]}) {
        if (name && *name && matchesWordAt(text, pos, name)) {
            pos += std::string(name).size();
            return true;
        }
    }
    return false;
}

}  // namespace

std::string NSDateFormatter::effectivePattern() const {
    if (!format_.empty()) return format_;
    const std::string date = datePattern(dateStyle_);
    const std::string time = timePattern(timeStyle_);
    if (date.empty()) return time;
    if (time.empty()) return date;
    const bool longDate = dateStyle_ == Style::Long || dateStyle_ == Style::Full;
    // The quotes keep the word literal; without them tokenize would take its "a" for the AM/PM
    // field.
    return date + (longDate ? " 'at' " : ", ") + time;
}

std::string NSDateFormatter::stringFromDate(const Date& date) const {
    const std::vector<Token> tokens = tokenize(effectivePattern());
    const Fields fields = fieldsOf(date, zone_);
    std::string out;
    for (const Token& token : tokens) {
        out += token.letter == 0 ? token.literal : formatField(token, fields);
    }
    return out;
}

std::optional<Date> NSDateFormatter::dateFromString(const std::string& text) const {
    const std::vector<Token> tokens = tokenize(effectivePattern());
    // With no format and both styles None there is nothing to match, so even an empty text is
    // refused.
    if (tokens.empty()) return std::nullopt;

    int64_t year = 1970;
    bool twoDigitYear = false;
    int month = 1;
    int day = 1;
    int64_t hour = 0;
    bool hourIs12 = false;
    std::optional<bool> pm;
    int minute = 0;
    int second = 0;
    double fraction = 0;
    std::optional<int> parsedOffset;

    size_t pos = 0;
    for (size_t t = 0; t < tokens.size(); ++t) {
        const Token& token = tokens[t];
        if (token.letter == 0 || !isKnownLetter(token.letter)) {
            const std::string expected =
                token.letter == 0 ? token.literal : std::string(token.count, token.letter);
            // Literal text must match exactly, case included, unlike names of months and weekdays.
            // At the end of the text the comparison simply fails.
            if (text.compare(pos, expected.size(), expected) != 0) return std::nullopt;
            pos += expected.size();
            continue;
        }
        if (isNumericToken(token)) {
            // A field directly followed by another number takes exactly its own
            // width ("yyyyMMdd"); otherwise every digit that follows.
            const bool abutting = t + 1 < tokens.size() && isNumericToken(tokens[t + 1]);
            // Nine digits at most keep the value within an int, so the conversions below cannot
            // overflow.
            const size_t maxDigits = abutting ? static_cast<size_t>(token.count) : 9;
            size_t end = pos;
            while (end < text.size() && end - pos < maxDigits && isDigit(text[end])) ++end;
            const size_t length = end - pos;
            if (length == 0 || (abutting && length != maxDigits)) return std::nullopt;
            const std::string digits = text.substr(pos, length);
            const int64_t value = std::stoll(digits);
            pos = end;
            switch (token.letter) {
                case 'y':
                    year = value;
                    // Only two digits under "y" or "yy" get a century later: "yy" reads "2024" as
                    // 2024, and "yyyy" reads "24" as the year 24.
                    twoDigitYear = token.count < 3 && length == 2;
                    break;
                case 'M':
                    if (value < 1 || value > 12) return std::nullopt;
                    month = static_cast<int>(value);
                    break;
                case 'd':
                    if (value < 1 || value > 31) return std::nullopt;
                    day = static_cast<int>(value);
                    break;
                case 'H':
                    if (value > 23) return std::nullopt;
                    hour = value;
                    hourIs12 = false;
                    break;
                case 'h':
                    if (value < 1 || value > 12) return std::nullopt;
                    hour = value;
                    hourIs12 = true;
                    break;
                case 'm':
                    if (value > 59) return std::nullopt;
                    minute = static_cast<int>(value);
                    break;
                case 's':
                    if (value > 59) return std::nullopt;
                    second = static_cast<int>(value);
                    break;
                case 'S':
                    // Divides by the digits read, not the letters in the pattern, so leading zeros
                    // count: "5" is 0.5 and "050" is 0.05.
                    fraction = static_cast<double>(value) / std::pow(10.0, static_cast<double>(length));
                    break;
                default:
                    break;
            }
            continue;
        }
        switch (token.letter) {
            case 'M': {
                const int index = matchName(text, pos, kMonths, kShortMonths);
                if (index < 0) return std::nullopt;
                month = index + 1;
                break;
            }
            case 'E':
                // The weekday is read but not checked against the date.
                if (matchName(text, pos, kWeekdays, kShortWeekdays) < 0) return std::nullopt;
                break;
            case 'a':
                if (matchesWordAt(text, pos, "AM")) {
                    // Kept aside until the walk is over, because the marker may precede the hour.
                    // It takes effect only with an "h" hour.
                    pm = false;
                } else if (matchesWordAt(text, pos, "PM")) {
                    pm = true;
                } else {
                    return std::nullopt;
                }
                pos += 2;
                break;
            case 'z':
                if (!parseZone(text, pos, parsedOffset)) return std::nullopt;
                break;
            default:
                return std::nullopt;
        }
    }
    // Text left over after the last token is a mismatch too.
    if (pos != text.size()) return std::nullopt;

    if (twoDigitYear) {
        // The century that puts the year within 80 years before and 20 after now.
        const int64_t startYear = fieldsOf(Date::now(), zone_).year - 80;
        // If the current year were 2030, startYear would be 1950 and the base 1900: "50" stays
        // 1950, while "49" gives 1949, which is too early and becomes 2049.
        int64_t candidate = (startYear / 100) * 100 + year;
        if (candidate < startYear) candidate += 100;
        year = candidate;
    }
    if (hourIs12) {
        // 12 counts as 0 before the half day is added, so 12 AM is hour 0 and 12 PM is hour 12.
        // Without a marker the hour is taken as AM.
        hour %= 12;
        if (pm.value_or(false)) hour += 12;
    }
    // This check has to wait for the final year, which decides whether February has 29 days. A
    // pattern without a year is measured against 1970.
    if (day > daysInMonth(year, month)) return std::nullopt;

    // An offset written in the text wins over the formatter's own zone. When neither gives one,
    // the C library applies the local zone's rules below.
    const std::optional<int> offset = parsedOffset ? parsedOffset : zone_.offset;
    if (offset) {
        // A zone's clock is UTC plus its offset, so the offset is taken off: 10:00 at GMT+2 is
        // 36000 - 7200 = 28800, or 08:00 UTC.
        const int64_t seconds = daysFromCivil(year, month, day) * 86400 + hour * 3600 +
                                minute * 60 + second - *offset;
        return Date::fromTimeIntervalSince1970(static_cast<double>(seconds) + fraction);
    }
    struct tm tm {};
    tm.tm_year = static_cast<int>(year - 1900);
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = static_cast<int>(hour);
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;  // let the C library decide whether summer time applies
    const time_t local = mktime(&tm);
    if (local == static_cast<time_t>(-1)) {
        // -1 is also the valid instant 1969-12-31 23:59:59 UTC: tell them apart.
        struct tm check {};
        const time_t minusOne = -1;
        localtime_r(&minusOne, &check);
        if (check.tm_year != tm.tm_year || check.tm_mon != tm.tm_mon ||
            check.tm_mday != tm.tm_mday || check.tm_hour != tm.tm_hour ||
            check.tm_min != tm.tm_min || check.tm_sec != tm.tm_sec) {
            return std::nullopt;
        }
    }
    return Date::fromTimeIntervalSince1970(static_cast<double>(local) + fraction);
}

}  // namespace platform
