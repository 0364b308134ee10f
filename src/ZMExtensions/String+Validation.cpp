#include "ZMExtensions/String+Validation.h"

#include "ZMExtensions/ZMUnicode.h"

namespace zm {

bool isValidEmailAddress(const std::string& text) { return unicode::matchesWholly(kEmailPattern, text); }

bool isValidPhoneNumber(const std::string& text) { return unicode::matchesWholly(kPhonePattern, text); }

bool isInternationalFrenchPhoneNumber(const std::string& text) {
    return unicode::matchesWholly(kInternationalFrenchPhonePattern, text);
}

bool isValidFrenchPhoneNumber(const std::string& text) { return unicode::matchesWholly(kFrenchPhonePattern, text); }

std::optional<std::string> internationalizedFrenchPhoneNumber(const std::string& text) {
    if (isInternationalFrenchPhoneNumber(text)) return text;
    // The national pattern is ASCII only, so its leading "0" is one byte.
    if (isValidFrenchPhoneNumber(text)) return std::string(kFrenchCountryPrefix) + text.substr(1);
    return std::nullopt;
}

}  // namespace zm
