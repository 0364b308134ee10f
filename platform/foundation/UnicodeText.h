#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The Unicode operations over UTF-8 texts that the rest of the system stands
// on: conversion to and from code points and UTF-16 code units, lengths, user-
// perceived characters and case mapping. Folding for comparison is in
// TextFolding. Invalid UTF-8 never fails: each bad byte reads as U+FFFD (the
// conversions and lengths depend on it: key derivation counts UTF-16 units).
// Characters and case mapping beyond ASCII come from the Unicode library:
// should it be missing, each byte of such a text counts as a character and
// its case is left as it is.
namespace platform::unicode {

std::u32string decodeUTF8(std::string_view text);
// The length of the well-formed UTF-8 sequence that starts at byte `at`
// (< text.size()), its code point in `codePoint` when given; 0 when the byte
// there starts none (a stray continuation byte, an overlong form, a surrogate,
// a value past U+10FFFF or a cut sequence).
size_t sequenceLength(std::string_view text, size_t at, char32_t* codePoint = nullptr);
std::string encodeUTF8(std::u32string_view codePoints);
// Appends one code point; a surrogate or a value past U+10FFFF is written as U+FFFD.
void appendUTF8(std::string& out, char32_t codePoint);
// True when every byte is below 0x80.
bool isASCII(std::string_view text);
// True when the whole text is well-formed UTF-8 (no byte that sequenceLength
// refuses).
bool isWellFormedUTF8(std::string_view text);

// UTF-16 code units of the text, and back (a lone surrogate becomes U+FFFD).
std::u16string toUTF16(std::string_view text);
std::string fromUTF16(std::u16string_view units);
// The length of the text in UTF-16 code units.
size_t utf16Length(std::string_view text);

// The byte offsets at which the user-perceived characters (extended grapheme
// clusters) of the text start, followed by the text's size.
std::vector<size_t> characterBoundaries(std::string_view text);
// The number of user-perceived characters.
size_t characterCount(std::string_view text);

// Full case mapping, independent of the user's language: one code point may
// give more than one ("ß" upper-cases to "SS", "İ" lower-cases to "i" + U+0307).
std::u32string lowercase(char32_t codePoint);
std::u32string uppercase(char32_t codePoint);
// The whole text in lower or upper case (a final sigma lower-cases to "ς").
std::string lowercase(std::string_view text);
std::string uppercase(std::string_view text);

// White space and line breaks in the platform's sense (spaces of every kind,
// tab, line feed, carriage return, form feed, U+0085, U+2028, U+2029).
bool isWhitespaceOrNewline(char32_t codePoint);

}  // namespace platform::unicode
