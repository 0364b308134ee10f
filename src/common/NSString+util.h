#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/CGGeometry.h"

// App-wide text helpers. Texts are UTF-8; lengths and positions count UTF-16
// code units where the result depends on them (securedText,
// truncateMiddleFromNbChar, stringToUTF16Hex). Comparisons are literal and
// case-sensitive unless said otherwise. Stateless; any thread.
namespace util {

// The byte encodings a text can be converted to and from.
enum class StringEncoding {
    UTF8,
    ASCII,      // 7-bit only
    ISOLatin1,  // U+0000..U+00FF only
    Unicode,    // UTF-16: little-endian with a byte-order mark when written; read in the order its mark says (little-endian without one)
};

// A set of characters, as a membership test on code points.
using CharacterSet = std::function<bool(char32_t)>;

// A URL text a browser can open: "" stays ""; a text that starts with an
// http, https or ftp scheme (any case) is kept; a text starting with "ftp"
// becomes "ftp://" + text; anything else becomes "http://" + text.
std::string makeUsableUrl(const std::string& receiver);

// The localised "ON" or "OFF".
std::string stringFromBOOL(bool value);

// "{{x,y},{width,height}}", each value cut toward zero to a 32-bit integer.
std::string stringFromCGRect(const platform::CGRect& rect);
// The rectangle written by stringFromCGRect; the zero rectangle unless the
// text holds exactly four comma-separated numbers (braces are ignored).
platform::CGRect CGRectFromString(const std::string& receiver);
// That rectangle moved from a 340-point-high card with a downward y axis to the
// desktop card (247 points high, upward y axis), each value cut toward zero.
platform::CGRect CGRectFromStringiOStoMacOS(const std::string& receiver);

// Whether the receiver starts (ends) with a non-empty text.
bool startWith(const std::string& receiver, const std::string& text);
bool endWith(const std::string& receiver, const std::string& text);

// The receiver's characters that are in the set, in order. White space and
// line breaks survive only when in the set and right after a kept character,
// so leading or detached spaces go ("a 1 2" with digits and space -> "1 2").
std::string stringByAllowingOnlyCharactersInSet(const std::string& receiver,
                                                const CharacterSet& characterSet);

// One "•" per UTF-16 code unit of the receiver.
std::string securedText(const std::string& receiver);

// The receiver when at most n + 3 code units long; else its first and last h
// units around "...", h = (n + 3) / 2. A surrogate pair cut by a boundary is
// left out rather than split.
std::string truncateMiddleFromNbChar(const std::string& receiver, long n);

// The receiver with its first character in lower (upper) case, which may
// make it longer ("ß" -> "SS"); "" stays "".
std::string lowercaseFirstLetter(const std::string& receiver);
std::string uppercaseFirstLetter(const std::string& receiver);

// How many times the text occurs in the receiver without overlapping, blind to
// case and accents; 0 for an empty text.
size_t numberOfOccurrencesOfString(const std::string& receiver, const std::string& text);

// The UTF-8 bytes up to the first zero byte, as uppercase hexadecimal pairs.
std::string stringToHexString(const std::string& receiver);
// Every UTF-16 code unit in lowercase hexadecimal, at least two digits each
// ("é" -> "e9", "€" -> "20ac").
std::string stringToUTF16Hex(const std::string& receiver);
// Each pair of hexadecimal digits read as the character of that code
// (U+0000..U+00FF); nullopt for an odd length or any non-hexadecimal digit.
std::optional<std::string> hexToUnencodedString(const std::string& receiver);

// The receiver's bytes in the encoding as standard Base64 on one line;
// nullopt when the receiver cannot be written in that encoding.
std::optional<std::string> base64EncodeString(const std::string& receiver,
                                              StringEncoding encoding = StringEncoding::UTF8);
// Base64 text (padding optional, nothing else allowed) decoded and read in the
// encoding; nullopt for bad Base64 or bytes that are not valid in the encoding.
std::optional<std::string> base64DecodeString(const std::string& receiver,
                                              StringEncoding encoding = StringEncoding::UTF8);

// Whether the whole receiver is an address like "name@example.com" (a top-level
// part of 2 to 4 letters).
bool isValidEmail(const std::string& receiver);

// Whether the whole receiver is one link: a URL with a scheme and a host
// ("https://x.org/p"), a "mailto:" address, an e-mail address, a domain name
// with a known top-level domain and an optional port, path, query or fragment
// ("www.example.com/a?b"), or an IPv4 address with the same. Trailing
// punctuation that would end a sentence is not part of a link.
bool isValidUrl(const std::string& receiver);

}  // namespace util
