#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

// Value helpers of the library over texts. "Characters" are user-perceived
// characters (extended grapheme clusters), not bytes. The app keeps helpers of
// its own under some of these names; these live in namespace zm.
namespace zm {

// The tag that stringWithTag turns into a line feed unless told otherwise.
inline constexpr const char* kDefaultNewLineTag = "[br]";

// The main bundle's translation of the key (the key itself when there is
// none), with every "%s" written as "%@" and then every "$s" as "$@", so that
// positional placeholders such as %1$s come back as %1$@.
std::string localized(const std::string& key);

// The number of characters.
size_t stringLength(const std::string& text);
// The leading decimal number of the text (after white space), as a 32-bit
// float; 0 when the text does not start with one.
float floatValue(const std::string& text);
// The first character, or the empty text.
std::string firstCharacter(const std::string& text);
// The first character upper-cased (lower-cased), the rest unchanged.
std::string stringWithFirstLetterUppercased(const std::string& text);
std::string stringWithFirstLetterLowercased(const std::string& text);

// True when the text holds `other` once both are folded as the search folds
// them (case, diacritics and width ignored). An empty `other` is never found.
bool contains(const std::string& text, const std::string& other);
// True when the text holds `other` byte for byte. An empty `other` is never found.
bool containsCaseSensitive(const std::string& text, const std::string& other);

// The text from the n-th character on, and the first n characters; an n
// past the end is taken as the end.
std::string substringFrom(const std::string& text, size_t n);
std::string substringTo(const std::string& text, size_t n);

// Replaces every new-line tag by a line feed, then every key of `tags` by
// its value, key after key in the map's order (a later key can match what an
// earlier replacement wrote). Empty keys and an empty tag are skipped.
std::string stringWithTag(const std::string& text, const std::map<std::string, std::string>& tags = {},
                          const std::string& newLineTag = kDefaultNewLineTag);

// A six-digit hexadecimal colour ("#a1b2c3", " A1B2C3 ") as its value;
// 0 for any other length. Scanning stops at the first character that is not
// a hexadecimal digit.
uint32_t convertHexStringToUInt32(const std::string& text);

// An underscore name in camel case: "user_first_name" gives "userFirstName".
// The empty text stays empty.
std::string camelCasedString(const std::string& text);

}  // namespace zm
