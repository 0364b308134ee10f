#include "ZMExtensions/String+Validation.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <memory>

namespace zm {

namespace {

icu::UnicodeString fromUTF8(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

// True when the whole text matches the regular expression (the platform's
// "SELF MATCHES %@" test). A pattern that does not compile answers false.
bool matchesWholly(std::string_view pattern, std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(fromUTF8(pattern), 0, parseError, status));
    if (U_FAILURE(status) || !compiled) return false;
    const icu::UnicodeString input = fromUTF8(text);
    std::unique_ptr<icu::RegexMatcher> matcher(compiled->matcher(input, status));
    if (U_FAILURE(status) || !matcher) return false;
    const bool matched = matcher->matches(status);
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
