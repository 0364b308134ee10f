#include "ZMExtensions/String+Validation.h"

#include <memory>

#include "platform/foundation/UnicodeLibrary.h"

namespace zm {

namespace {

using platform::UnicodeLibrary;

struct ExpressionCloser {
    const UnicodeLibrary* icu;
    void operator()(URegularExpression* expression) const { icu->uregex_close(expression); }
};

// The UTF-16 units of a UTF-8 text, each malformed sequence read as U+FFFD;
// none on a failure of the library.
std::optional<std::u16string> unitsOf(const UnicodeLibrary& icu, std::string_view text) {
    // No UTF-8 text has more UTF-16 units than bytes.
    std::u16string units(text.size() + 1, u'\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    icu.u_strFromUTF8WithSub(reinterpret_cast<UChar*>(units.data()), static_cast<int32_t>(units.size()), &length,
                             text.data(), static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status)) return std::nullopt;
    units.resize(static_cast<size_t>(length));
    return units;
}

// True when the whole text matches the regular expression (the platform's
// "SELF MATCHES %@" test). A pattern that does not compile answers false, and
// so does every text without the Unicode library.
bool matchesWholly(std::string_view pattern, std::string_view text) {
    const UnicodeLibrary* icu = UnicodeLibrary::shared();
    if (!icu) return false;
    const auto patternUnits = unitsOf(*icu, pattern);
    const auto textUnits = unitsOf(*icu, text);
    if (!patternUnits || !textUnits) return false;
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    std::unique_ptr<URegularExpression, ExpressionCloser> compiled(
        icu->uregex_open(reinterpret_cast<const UChar*>(patternUnits->data()),
                         static_cast<int32_t>(patternUnits->size()), 0, &parseError, &status),
        ExpressionCloser{icu});
    if (U_FAILURE(status) || !compiled) return false;
    // The expression reads the text where it is: `textUnits` outlives it.
    icu->uregex_setText(compiled.get(), reinterpret_cast<const UChar*>(textUnits->data()),
                        static_cast<int32_t>(textUnits->size()), &status);
    if (U_FAILURE(status)) return false;
    // From the start of the text to its end, not a match found inside it.
    const bool matched = icu->uregex_matches(compiled.get(), -1, &status);
    return U_SUCCESS(status) && matched;
}

}  // namespace

bool isValidEmailAddress(const std::string& text) { return matchesWholly(kEmailPattern, text); }

bool isValidPhoneNumber(const std::string& text) { return matchesWholly(kPhonePattern, text); }

bool isInternationalFrenchPhoneNumber(const std::string& text) {
    return matchesWholly(kInternationalFrenchPhonePattern, text);
}

bool isValidFrenchPhoneNumber(const std::string& text) { return matchesWholly(kFrenchPhonePattern, text); }

std::optional<std::string> internationalizedFrenchPhoneNumber(const std::string& text) {
    if (isInternationalFrenchPhoneNumber(text)) return text;
    // The national pattern is ASCII only, so its leading "0" is one byte.
    if (isValidFrenchPhoneNumber(text)) return std::string(kFrenchCountryPrefix) + text.substr(1);
    return std::nullopt;
}

}  // namespace zm
