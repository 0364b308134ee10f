#pragma once

#include <optional>
#include <string>

// Pattern tests of texts (e-mail addresses, phone numbers). Each pattern must
// match the whole text.
namespace zm {

inline constexpr const char* kEmailPattern = "[A-Z0-9a-z\\._%+-]+@([A-Za-z0-9-]+\\.)+[A-Za-z]{2,4}";
inline constexpr const char* kPhonePattern = "\\+?[0-9]{10,}";
inline constexpr const char* kInternationalFrenchPhonePattern = "\\+{1}[0-9]{11}";
inline constexpr const char* kFrenchPhonePattern = "^0[0-9]{9}";
inline constexpr const char* kFrenchCountryPrefix = "+33";

bool isValidEmailAddress(const std::string& text);
bool isValidPhoneNumber(const std::string& text);
// "+" and eleven digits.
bool isInternationalFrenchPhoneNumber(const std::string& text);
// "0" and nine digits.
bool isValidFrenchPhoneNumber(const std::string& text);
// An international French number unchanged; a national one as "+33" followed
// by the number without its leading 0; nullopt for anything else.
std::optional<std::string> internationalizedFrenchPhoneNumber(const std::string& text);

}  // namespace zm
