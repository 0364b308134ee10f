#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The Unicode operations the library's text helpers stand on, over UTF-8
// texts. A malformed byte never fails: it reads as one character of its own.
namespace zm::unicode {

// The byte offsets at which the user-perceived characters (extended grapheme
// clusters) of the text start, followed by the text's size.
std::vector<size_t> characterBoundaries(std::string_view text);
// The number of user-perceived characters.
size_t characterCount(std::string_view text);

// Full case mapping, independent of the user's language ("ß" upper-cases to "SS").
std::string uppercase(std::string_view text);
std::string lowercase(std::string_view text);
// The text with its diacritics removed: canonical decomposition with the
// non-spacing marks dropped, so "é" and "e" + U+0301 both become "e".
std::string foldDiacritics(std::string_view text);

// True when the whole text matches the regular expression (the platform's
// "SELF MATCHES %@" test). A pattern that does not compile answers false.
bool matchesWholly(std::string_view pattern, std::string_view text);

// The text as UTF-16 code units, and back (a lone surrogate becomes U+FFFD).
std::u16string toUTF16(std::string_view text);
std::string fromUTF16(std::u16string_view units);

}  // namespace zm::unicode
