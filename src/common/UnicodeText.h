#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The few Unicode operations the text helpers need over UTF-8 strings:
// conversion to and from code points and UTF-16 code units, case mapping and
// accent folding. Invalid UTF-8 never fails: each bad byte reads as U+FFFD.
namespace unicode {

std::u32string decodeUTF8(std::string_view text);
std::string encodeUTF8(std::u32string_view codePoints);
void appendUTF8(std::string& out, char32_t codePoint);

// UTF-16 code units of the text, and back (a lone surrogate becomes U+FFFD).
std::u16string toUTF16(std::string_view text);
std::string fromUTF16(std::u16string_view units);
// The length of the text in UTF-16 code units.
size_t utf16Length(std::string_view text);

// Full case mapping of one code point: may give more than one ("ß" upper
// case is "SS"). Covers every script through the C library's UTF-8 tables.
std::u32string lowercase(char32_t codePoint);
std::u32string uppercase(char32_t codePoint);
// The whole text in lower case.
std::string lowercase(std::string_view text);

// The text with accents removed: Latin, Greek and Cyrillic letters with a
// canonical decomposition become their base letter ("é" -> "e", "Ş" -> "S"),
// and combining marks are dropped. Letters without a decomposition ("ø",
// "ł", "æ") and other scripts are left as they are.
std::string foldDiacritics(std::string_view text);

// White space and line breaks in the platform's sense (spaces of every kind,
// tab, line feed, carriage return, form feed, U+0085, U+2028, U+2029).
bool isWhitespaceOrNewline(char32_t codePoint);

}  // namespace unicode
