/*
 * Text helpers for localized formats, number reading, searching, slicing and case changes. Strings
 * are UTF-8, and the slicing functions work on character boundaries given as byte offsets, so a
 * cut does not fall inside a character. The first-letter functions share mapFirstCharacter, and
 * camelCasedString is built on them. Plain replacement goes through replaceAll, which does not
 * rescan what it has inserted.
 */
#include "ZMExtensions/String+Extensions.h"

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <locale.h>

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/TextFolding.h"
#include "platform/foundation/UnicodeText.h"

namespace zm {
namespace {

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    // An empty pattern matches at every position without moving start, so the loop would not end.
    if (from.empty()) return;
    std::string out;
    size_t start = 0;
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, start)) {
        out.append(text, start, at - start);
        out += to;
        start = at + from.size();
    }
    out.append(text, start, std::string::npos);
    text = std::move(out);
}

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// The text with its first character passed through `map`.
template <class Map>
std::string mapFirstCharacter(const std::string& text, Map map) {
    if (text.empty()) return {};
    const auto boundaries = platform::unicode::characterBoundaries(text);
    // Boundaries are byte offsets and the second one ends the first character, which may be
    // several bytes long. The mapped form may differ in length, so it is joined to the rest rather
    // than written in place.
    const size_t firstEnd = boundaries.size() > 1 ? boundaries[1] : text.size();
    return map(std::string_view(text).substr(0, firstEnd)) + text.substr(firstEnd);
}

}  // namespace

// Turns C string placeholders into object ones: "%s" becomes "%@", and the positional "%1$s"
// becomes "%1$@" through the second replacement.
std::string localized(const std::string& key) {
    std::string text = platform::NSLocalizedString(key);
    replaceAll(text, "%s", "%@");
    replaceAll(text, "$s", "$@");
    return text;
}

size_t stringLength(const std::string& text) { return platform::unicode::characterCount(text); }

// Finds the longest leading number by hand and hands only that to strtod, so forms strtod would
// also take, such as "inf" or "0x10", are not read as such: the first gives 0 and so does the
// second, from its leading zero. "-1.5em" gives -1.5.
float floatValue(const std::string& text) {
    size_t p = 0;
    while (p < text.size() && (text[p] == ' ' || text[p] == '\t' || text[p] == '\n' || text[p] == '\r' ||
                               text[p] == '\f' || text[p] == '\v'))
        ++p;
    bool negative = false;
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
    const size_t start = p;
    while (p < text.size() && isAsciiDigit(text[p])) ++p;
    bool digits = p > start;
    if (p < text.size() && text[p] == '.') {
        const size_t fraction = ++p;
        while (p < text.size() && isAsciiDigit(text[p])) ++p;
        // Digits on either side of the point are enough: "5." and ".5" are numbers, a lone "." is
        // not.
        digits = digits || p > fraction;
    }
    if (!digits) return 0;
    if (p < text.size() && (text[p] == 'e' || text[p] == 'E')) {
        size_t q = p + 1;
        if (q < text.size() && (text[q] == '+' || text[q] == '-')) ++q;
        const size_t exponent = q;
        while (q < text.size() && isAsciiDigit(text[q])) ++q;
        if (q > exponent) p = q;  // an "e" without digits is not part of the number
    }
    // strtod over the number alone, in the C locale: the decimal point is always
    // ".", a value too large reads as infinity and one too small as zero.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    // start lies after the sign, which is applied to the result below.
    const std::string number = text.substr(start, p - start);
    const double value = cLocale ? strtod_l(number.c_str(), nullptr, cLocale) : std::strtod(number.c_str(), nullptr);
    return static_cast<float>(negative ? -value : value);
}

std::string firstCharacter(const std::string& text) {
    if (text.empty()) return {};
    const auto boundaries = platform::unicode::characterBoundaries(text);
    return text.substr(0, boundaries.size() > 1 ? boundaries[1] : text.size());
}

std::string stringWithFirstLetterUppercased(const std::string& text) {
    return mapFirstCharacter(text, [](std::string_view c) { return platform::unicode::uppercase(c); });
}

std::string stringWithFirstLetterLowercased(const std::string& text) {
    return mapFirstCharacter(text, [](std::string_view c) { return platform::unicode::lowercase(c); });
}

// Both texts go through the same folding before the byte search, so differences the folding drops
// do not count.
bool contains(const std::string& text, const std::string& other) {
    if (other.empty()) return false;
    const auto haystack = platform::TextFolding::fold(text, platform::TextFolding::kSearch);
    const auto needle = platform::TextFolding::fold(other, platform::TextFolding::kSearch);
    // Folding can leave nothing of a text that was not empty, and an empty needle would be found
    // in every text.
    if (needle.empty()) return false;
    return haystack.find(needle) != std::string::npos;
}

bool containsCaseSensitive(const std::string& text, const std::string& other) {
    return !other.empty() && text.find(other) != std::string::npos;
}

std::string substringFrom(const std::string& text, size_t n) {
    const auto boundaries = platform::unicode::characterBoundaries(text);
    // The last boundary is the end of the text, so there is one more boundary than characters.
    // Clamping n to count makes a large n give the empty text: for "abc", 1 gives "bc" and 9 gives
    // "".
    const size_t count = boundaries.size() - 1;
    return text.substr(boundaries[n < count ? n : count]);
}

std::string substringTo(const std::string& text, size_t n) {
    const auto boundaries = platform::unicode::characterBoundaries(text);
    // Clamped in the same way, so an n past the end gives the whole text.
    const size_t count = boundaries.size() - 1;
    return text.substr(0, boundaries[n < count ? n : count]);
}

std::string stringWithTag(const std::string& text, const std::map<std::string, std::string>& tags,
                          const std::string& newLineTag) {
    std::string out = text;
    replaceAll(out, newLineTag, "\n");
    // Tags are applied in key order, each to the result of the one before, so an inserted value
    // can be replaced again: with a to b and b to c, "a" ends as "c". Line breaks are already in
    // place by then.
    for (const auto& [key, value] : tags) replaceAll(out, key, value);
    return out;
}

uint32_t convertHexStringToUInt32(const std::string& text) {
    const auto isBlank = [](unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    size_t begin = 0, end = text.size();
    while (begin < end && isBlank(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && isBlank(static_cast<unsigned char>(text[end - 1]))) --end;
    // Uppercasing leaves only A to F to handle in the digit arithmetic below.
    std::string hex = platform::unicode::uppercase(std::string_view(text).substr(begin, end - begin));
    if (!hex.empty() && hex[0] == '#') hex.erase(0, 1);
    // Counted after the blanks and one "#" are gone. "#FF8000" passes and gives 16744448, while
    // short forms such as "#FFF" give 0. Six digits need at most 24 bits, so value cannot
    // overflow.
    if (platform::unicode::characterCount(hex) != 6) return 0;
    size_t p = 0;
    // The platform's hexadecimal scanner accepts a "0X" in front of the digits.
    if (hex.compare(0, 2, "0X") == 0 && hex.size() > 2 && std::isxdigit(static_cast<unsigned char>(hex[2]))) p = 2;
    uint32_t value = 0;
    // Stops at the first character that is no hex digit and keeps what was read: "12GG34" gives
    // 18. With a prefix, "0x12AB" has four digits left and gives 4779.
    for (; p < hex.size() && std::isxdigit(static_cast<unsigned char>(hex[p])); ++p) {
        const char c = hex[p];
        value = value * 16 + static_cast<uint32_t>(isAsciiDigit(c) ? c - '0' : c - 'A' + 10);
    }
    return value;
}

// Splits at underscores and raises the first letter of each piece but the first: "Foo_bar_baz"
// gives "fooBarBaz". Other letters keep their case.
std::string camelCasedString(const std::string& text) {
    const std::string lowered = stringWithFirstLetterLowercased(text);
    std::string out;
    size_t start = 0;
    bool first = true;
    // start may equal the size, which gives one last empty piece after a trailing underscore;
    // empty pieces add nothing. The loop ends when start passes the size.
    while (start <= lowered.size()) {
        size_t at = lowered.find('_', start);
        if (at == std::string::npos) at = lowered.size();
        const std::string piece = lowered.substr(start, at - start);
        out += first ? piece : stringWithFirstLetterUppercased(piece);
        first = false;
        start = at + 1;
    }
    return out;
}

}  // namespace zm
