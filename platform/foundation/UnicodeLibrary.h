#pragma once

#include <unicode/ubrk.h>
#include <unicode/ucal.h>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/udat.h>
#include <unicode/uloc.h>
#include <unicode/unorm2.h>
#include <unicode/uregex.h>
#include <unicode/ustring.h>
#include <unicode/utext.h>

#include <optional>
#include <string>

#include "platform/foundation/UnicodeText.h"

namespace platform {

// The Unicode libraries (character properties, normalization, case mapping,
// character boundaries, charsets, locale names, calendars, date formats and
// regular expressions), loaded by the first text that needs them instead of
// at every start of the app. The version is the one of the headers the app
// was built with. Each function the app calls is resolved once and kept for
// the life of the process; the members carry the libraries' own names (the
// headers give them the version suffix the libraries export). Safe on any
// thread.
struct UnicodeLibrary {
    // The libraries with every function below; nullptr, with the loader's
    // words in `reason`, when one is missing (every later call answers the same).
    static const UnicodeLibrary* shared(std::string* reason = nullptr);
    // Starts loading the libraries on a thread of its own, once, for a first
    // use that is about to come: shared() then finds them loaded (or waits
    // for the load under way). Nothing changes when no thread can be had.
    static void loadInBackground();

    // Loads the common and the internationalization library of those names
    // and resolves every function below; none, with the loader's words in
    // `reason`, when a library or a function is missing. The libraries stay
    // loaded for the life of the process.
    static std::optional<UnicodeLibrary> load(const std::string& commonSoname, const std::string& i18nSoname,
                                              std::string* reason);

    // Character properties and case.
    decltype(&::u_charType) u_charType = nullptr;
    decltype(&::u_foldCase) u_foldCase = nullptr;
    decltype(&::u_getIntPropertyValue) u_getIntPropertyValue = nullptr;
    decltype(&::u_isdigit) u_isdigit = nullptr;
    // Strings.
    decltype(&::u_strFoldCase) u_strFoldCase = nullptr;
    decltype(&::u_strFromUTF8WithSub) u_strFromUTF8WithSub = nullptr;
    decltype(&::u_strToLower) u_strToLower = nullptr;
    decltype(&::u_strToUpper) u_strToUpper = nullptr;
    // Normalization.
    decltype(&::unorm2_getDecomposition) unorm2_getDecomposition = nullptr;
    decltype(&::unorm2_getNFCInstance) unorm2_getNFCInstance = nullptr;
    decltype(&::unorm2_getNFDInstance) unorm2_getNFDInstance = nullptr;
    decltype(&::unorm2_getNFKDInstance) unorm2_getNFKDInstance = nullptr;
    decltype(&::unorm2_normalize) unorm2_normalize = nullptr;
    // Character boundaries over UTF-8 texts.
    decltype(&::ubrk_close) ubrk_close = nullptr;
    decltype(&::ubrk_first) ubrk_first = nullptr;
    decltype(&::ubrk_next) ubrk_next = nullptr;
    decltype(&::ubrk_open) ubrk_open = nullptr;
    decltype(&::ubrk_setUText) ubrk_setUText = nullptr;
    decltype(&::utext_close) utext_close = nullptr;
    decltype(&::utext_openUTF8) utext_openUTF8 = nullptr;
    // Charsets.
    decltype(&::ucnv_close) ucnv_close = nullptr;
    decltype(&::ucnv_open) ucnv_open = nullptr;
    decltype(&::ucnv_toUChars) ucnv_toUChars = nullptr;
    // Locales.
    decltype(&::uloc_getDefault) uloc_getDefault = nullptr;
    decltype(&::uloc_getDisplayCountry) uloc_getDisplayCountry = nullptr;
    decltype(&::uloc_getDisplayName) uloc_getDisplayName = nullptr;
    // Calendars and date formats (the internationalization library).
    decltype(&::ucal_add) ucal_add = nullptr;
    decltype(&::ucal_close) ucal_close = nullptr;
    decltype(&::ucal_get) ucal_get = nullptr;
    decltype(&::ucal_open) ucal_open = nullptr;
    decltype(&::ucal_setMillis) ucal_setMillis = nullptr;
    decltype(&::udat_close) udat_close = nullptr;
    decltype(&::udat_format) udat_format = nullptr;
    decltype(&::udat_open) udat_open = nullptr;
    // Regular expressions (the internationalization library).
    decltype(&::uregex_close) uregex_close = nullptr;
    decltype(&::uregex_matches) uregex_matches = nullptr;
    decltype(&::uregex_open) uregex_open = nullptr;
    decltype(&::uregex_setText) uregex_setText = nullptr;
};

// The UTF-8 text one of the library's functions writes as UTF-16 units:
// `write(units, capacity, &status)` answers the text's full length, and is
// called again with room enough when the first buffer is too small. None when
// the library reports a failure.
template <typename Write>
std::optional<std::string> unicodeTextOf(Write write) {
    std::u16string units(64, u'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length =
            write(reinterpret_cast<UChar*>(units.data()), static_cast<int32_t>(units.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR && length > 0) {
            units.assign(static_cast<size_t>(length), u'\0');
            continue;
        }
        if (U_FAILURE(status) || length < 0) return std::nullopt;
        units.resize(static_cast<size_t>(length));
        return unicode::fromUTF16(units);
    }
    return std::nullopt;
}

}  // namespace platform
