/*
 * Runs the ICU functions held by platform::UnicodeLibrary against the ICU shared libraries on the
 * machine and compares their answers with known ones. In the first test small lambdas open an ICU
 * object, pass one status through the calls, close the object and return plain text, so that a
 * single table can hold calls of quite different types. The second test hands load wrong library
 * names and reads the reason it gives back. The third starts the load in the background, then asks
 * for the shared library on two threads.
 */
#include "platform/foundation/UnicodeLibrary.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::UnicodeLibrary;
using platform::unicodeTextOf;

// The major version comes from the ICU headers this test is compiled with, and the library names
// below end in it, so headers and installed libraries must have the same major version.
const std::string kVersion = std::to_string(U_ICU_VERSION_MAJOR_NUM);
const std::string kCommon = "libicuuc.so." + kVersion;
const std::string kI18n = "libicui18n.so." + kVersion;

// The UTF-8 text a function writes into a UTF-16 buffer, "<failed>" on a failure.
template <typename Write>
std::string text(Write write) {
    // The callable gets a buffer, its capacity and a status, and returns the length of the text. A
    // failure becomes an ordinary string here, so a case in a table can expect it.
    return unicodeTextOf(write).value_or("<failed>");
}

std::string yes(bool value) { return value ? "yes" : "no"; }

// Every function the app calls, each once with a known answer: a function
// resolved under a wrong name or type would fail here, not in a screen.
TEST(UnicodeLibraryTest, EveryFunctionAnswersAsDocumented) {
    std::string reason;
    const UnicodeLibrary* library = UnicodeLibrary::shared(&reason);
    // The loader's reason is printed on a failure, and the test stops before the null pointer is
    // dereferenced below.
    ASSERT_NE(library, nullptr) << reason;
    const UnicodeLibrary& icu = *library;
    // The same library for every caller.
    EXPECT_EQ(UnicodeLibrary::shared(), library);

    // The getter for the normalizer is a parameter, so NFC and NFD share this code and each case
    // tests the getter together with unorm2_normalize. The length is passed explicitly, so the
    // input needs no terminator.
    const auto normalize = [&icu](const UNormalizer2* (*instance)(UErrorCode*), const std::u16string& in) {
        UErrorCode status = U_ZERO_ERROR;
        const UNormalizer2* normalizer = instance(&status);
        return text([&](UChar* out, int32_t capacity, UErrorCode* s) {
            return icu.unorm2_normalize(normalizer, reinterpret_cast<const UChar*>(in.data()),
                                        static_cast<int32_t>(in.size()), out, capacity, s);
        });
    };
    const auto boundaries = [&icu](const std::string& utf8) {
        UErrorCode status = U_ZERO_ERROR;
        UBreakIterator* it = icu.ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
        UText* ut = icu.utext_openUTF8(nullptr, utf8.data(), static_cast<int64_t>(utf8.size()), &status);
        icu.ubrk_setUText(it, ut, &status);
        std::string out;
        for (int32_t p = icu.ubrk_first(it); p != UBRK_DONE; p = icu.ubrk_next(it)) out += std::to_string(p) + " ";
        icu.ubrk_close(it);
        icu.utext_close(ut);
        // An ICU call that receives a failed status does nothing, so one check at the end covers
        // the open and setText calls above.
        return U_SUCCESS(status) ? out : "<failed>";
    };
    // An unknown charset leaves the converter null and the failure in the outer status. The
    // conversion inside has a status of its own, so the outer one must be checked too; closing a
    // null converter does nothing.
    const auto convert = [&icu](const char* charset, const std::string& bytes) {
        UErrorCode status = U_ZERO_ERROR;
        UConverter* converter = icu.ucnv_open(charset, &status);
        const std::string out = text([&](UChar* units, int32_t capacity, UErrorCode* s) {
            return icu.ucnv_toUChars(converter, units, capacity, bytes.data(), static_cast<int32_t>(bytes.size()), s);
        });
        icu.ucnv_close(converter);
        return U_SUCCESS(status) ? out : "<failed>";
    };
    // Calendar fields in UTC, after `days` days are added to the epoch.
    const auto calendarDate = [&icu](int days) {
        UErrorCode status = U_ZERO_ERROR;
        // The length -1 tells ICU that the zone name ends in a zero. The zone is fixed so that the
        // machine's own cannot move the date.
        UCalendar* calendar = icu.ucal_open(u"UTC", -1, "en_US", UCAL_GREGORIAN, &status);
        icu.ucal_setMillis(calendar, 0.0, &status);
        icu.ucal_add(calendar, UCAL_DATE, days, &status);
        // ICU counts months from 0, hence the 1 added. With 59 days, January takes 31 and February
        // 28, which lands on 1970-3-1.
        const std::string out = std::to_string(icu.ucal_get(calendar, UCAL_YEAR, &status)) + "-" +
                                std::to_string(icu.ucal_get(calendar, UCAL_MONTH, &status) + 1) + "-" +
                                std::to_string(icu.ucal_get(calendar, UCAL_DATE, &status));
        icu.ucal_close(calendar);
        return U_SUCCESS(status) ? out : "<failed>";
    };
    // The time style comes before the date style, the order udat_open takes them in; swapping them
    // would still compile, as both have the same type.
    const auto formatDate = [&icu](UDateFormatStyle timeStyle, UDateFormatStyle dateStyle) {
        UErrorCode status = U_ZERO_ERROR;
        UDateFormat* format = icu.udat_open(timeStyle, dateStyle, "en_US", u"UTC", -1, nullptr, -1, &status);
        const std::string out = text([&](UChar* units, int32_t capacity, UErrorCode* s) {
            // Forty-five days after the epoch in milliseconds: 31 for January and 14 more give
            // midnight on February 15, 1970, hence 12:00 AM in the long form.
            return icu.udat_format(format, 86400000.0 * 45, units, capacity, nullptr, s);
        });
        icu.udat_close(format);
        return U_SUCCESS(status) ? out : "<failed>";
    };
    const auto matches = [&icu](const std::u16string& pattern, const std::u16string& input) {
        UErrorCode status = U_ZERO_ERROR;
        UParseError parseError{};
        URegularExpression* expression =
            icu.uregex_open(reinterpret_cast<const UChar*>(pattern.data()), static_cast<int32_t>(pattern.size()), 0,
                            &parseError, &status);
        // uregex_setText keeps a pointer to the text and does not copy it, so input must live
        // until the expression is closed.
        icu.uregex_setText(expression, reinterpret_cast<const UChar*>(input.data()), static_cast<int32_t>(input.size()),
                           &status);
        // The start -1 means the whole input region, and a match has to cover all of it: a+b takes
        // "aab" but not "xaab", although the latter contains a match.
        const bool matched = icu.uregex_matches(expression, -1, &status);
        icu.uregex_close(expression);
        return U_SUCCESS(status) ? yes(matched) : "<failed>";
    };

    // The answers are callables, so nothing runs while the table is built; the loop at the end
    // makes the calls, and the name says which one went wrong.
    const struct {
        const char* what;
        std::function<std::string()> answer;
        std::string expected;
    } cases[] = {
        {"u_charType", [&] { return yes(icu.u_charType(0x0301) == U_NON_SPACING_MARK); }, "yes"},
        {"u_foldCase", [&] { return yes(icu.u_foldCase(0x00C9, U_FOLD_CASE_DEFAULT) == 0x00E9); }, "yes"},
        {"u_getIntPropertyValue",
         [&] { return yes(icu.u_getIntPropertyValue(0xFF21, UCHAR_DECOMPOSITION_TYPE) == U_DT_WIDE); }, "yes"},
        {"u_isdigit (Arabic-Indic three)", [&] { return yes(icu.u_isdigit(0x0663)); }, "yes"},
        {"u_strFoldCase",
         [&] {
             return text([&](UChar* out, int32_t capacity, UErrorCode* s) {
                 // Full folding can lengthen a text: the six units of the input become the seven
                 // of "strasse".
                 return icu.u_strFoldCase(out, capacity, u"Stra\u00DFe", -1, U_FOLD_CASE_DEFAULT, s);
             });
         },
         "strasse"},
        {"u_strFromUTF8WithSub",
         [&] {
             return text([&](UChar* out, int32_t capacity, UErrorCode* s) {
                 int32_t length = 0;
                 icu.u_strFromUTF8WithSub(out, capacity, &length, "\xC3\xA9\xFF", 3, 0xFFFD, nullptr, s);
                 // This function returns the buffer, not a length, so the length comes back
                 // through its own argument. The bytes C3 A9 are one character and the stray FF is
                 // replaced by U+FFFD, so it is 2.
                 return length;
             });
         },
         "\u00E9\uFFFD"},
        {"u_strToLower",
         [&] {
             return text([&](UChar* out, int32_t capacity, UErrorCode* s) {
                 return icu.u_strToLower(out, capacity, u"\u00C0B", -1, "", s);
             });
         },
         "\u00E0b"},
        {"u_strToUpper",
         [&] {
             return text([&](UChar* out, int32_t capacity, UErrorCode* s) {
                 return icu.u_strToUpper(out, capacity, u"\u00DF", -1, "", s);
             });
         },
         "SS"},
        {"unorm2_getNFDInstance, unorm2_normalize", [&] { return normalize(icu.unorm2_getNFDInstance, u"\u00E9"); },
         "e\u0301"},
        {"unorm2_getNFCInstance", [&] { return normalize(icu.unorm2_getNFCInstance, u"e\u0301"); }, "\u00E9"},
        {"unorm2_getNFKDInstance, unorm2_getDecomposition",
         [&] {
             UErrorCode status = U_ZERO_ERROR;
             const UNormalizer2* nfkd = icu.unorm2_getNFKDInstance(&status);
             return text([&](UChar* out, int32_t capacity, UErrorCode* s) {
                 // U+FF21 is the fullwidth A. Only a compatibility decomposition turns it into a
                 // plain A, so the canonical NFD normalizer would not pass this case.
                 return icu.unorm2_getDecomposition(nfkd, 0xFF21, out, capacity, s);
             });
         },
         "A"},
        {"ubrk_* and utext_* over UTF-8 (byte offsets)", [&] { return boundaries("e\u0301x"); }, "0 3 4 "},
        {"ucnv_*", [&] { return convert("ISO-8859-1", "caf\xE9"); }, "caf\u00E9"},
        {"ucnv_open of an unknown charset", [&] { return convert("no-such-charset", "x"); }, "<failed>"},
        {"uloc_getDefault", [&] { return yes(icu.uloc_getDefault() != nullptr); }, "yes"},
        {"uloc_getDisplayCountry",
         [&] {
             return text([&](UChar* out, int32_t capacity, UErrorCode* s) {
                 return icu.uloc_getDisplayCountry("_FR", "de", out, capacity, s);
             });
         },
         "Frankreich"},
        {"uloc_getDisplayName",
         [&] {
             return text([&](UChar* out, int32_t capacity, UErrorCode* s) {
                 return icu.uloc_getDisplayName("fr_FR", "fr_FR", out, capacity, s);
             });
         },
         "fran\u00E7ais (France)"},
        {"ucal_*", [&] { return calendarDate(59); }, "1970-3-1"},
        {"udat_* (short date)", [&] { return formatDate(UDAT_NONE, UDAT_SHORT); }, "2/15/70"},
        {"udat_* (long date, short time)", [&] { return formatDate(UDAT_SHORT, UDAT_LONG); },
         "February 15, 1970 at 12:00\u202FAM"},
        {"uregex_* (whole text)", [&] { return matches(u"a+b", u"aab"); }, "yes"},
        {"uregex_* (not a match inside the text)", [&] { return matches(u"a+b", u"xaab"); }, "no"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.answer(), c.expected) << c.what;
}

TEST(UnicodeLibraryTest, AMissingLibraryOrFunctionIsReportedInTheLoadersWords) {
    // Each case breaks one of the two names and leaves the other valid, so the reason has to point
    // at the right library. All fragments in reasonNames must occur in it, in any order.
    const struct {
        const char* what;
        std::string common;
        std::string i18n;
        std::vector<std::string> reasonNames;
    } cases[] = {
        {"no common library", "libkestrin-missing.so.1", kI18n, {"libkestrin-missing.so.1"}},
        {"no internationalization library", kCommon, "libkestrin-missing.so.2", {"libkestrin-missing.so.2"}},
        // A library that is there but exports none of the functions.
        {"a library without the functions", "libc.so.6", kI18n, {"u_charType", "not found in libc.so.6"}},
        {"an i18n library without its functions", kCommon, "libc.so.6", {"ucal_add", "not found in libc.so.6"}},
    };
    for (const auto& c : cases) {
        std::string reason;
        EXPECT_FALSE(UnicodeLibrary::load(c.common, c.i18n, &reason)) << c.what;
        for (const auto& name : c.reasonNames)
            EXPECT_NE(reason.find(name), std::string::npos) << c.what << ": " << reason;
    }
    // The reason is optional.
    EXPECT_FALSE(UnicodeLibrary::load("libkestrin-missing.so.1", kI18n, nullptr));
}

// A load started in the background, however often it is asked for, is the
// one library every thread then gets.
TEST(UnicodeLibraryTest, ALoadStartedInTheBackgroundIsTheOneEveryThreadGets) {
    // Called twice on purpose: a repeated request must not lead to a second library.
    UnicodeLibrary::loadInBackground();
    UnicodeLibrary::loadInBackground();
    const UnicodeLibrary* here = UnicodeLibrary::shared();
    const UnicodeLibrary* there = nullptr;
    // The join comes before there is read, so the thread's write to it is complete and needs no
    // lock.
    std::thread([&there] { there = UnicodeLibrary::shared(); }).join();
    ASSERT_NE(here, nullptr);
    EXPECT_EQ(here, there);
    EXPECT_TRUE(here->u_isdigit(U'7'));
}

}  // namespace
