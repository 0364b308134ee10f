/*
 * Converts, checks and reshapes texts: links and email addresses, rectangles, hex and base64,
 * masking and shortening. The functions share no state, and the public ones lean on small helpers
 * for splitting, number reading, encodings and host checks. Lengths and cuts are counted in UTF-16
 * units where a text is masked or shortened, while validation walks bytes or code points. Bad
 * input is answered with false, nullopt, a zero rectangle or the unchanged text, depending on the
 * function.
 */
#include "common/NSString+util.h"

#include <arpa/inet.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "common/NSString+extensionUtil.h"
#include "common/PublicSuffixList.h"
#include "common/URLParts.h"
#include "platform/foundation/ByteCodec.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/PercentCodec.h"
#include "platform/foundation/TextFolding.h"
#include "platform/foundation/UnicodeText.h"

namespace util {

namespace {

// Only the text is folded, so the prefix must be given in lower case.
bool startsWithIgnoringAsciiCase(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// A double cut toward zero into a 32-bit integer, saturating at its bounds.
int32_t truncatedInt32(double value) {
    // NaN fails both comparisons below and would reach the cast, which is undefined for values an
    // int32_t can't hold.
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// The integer at the start of a text in the manner of the platform's
// `intValue`: leading white space skipped, an optional sign, then digits;
// 0 when there are none; saturating at the 32-bit bounds.
int32_t intValue(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        value = value * 10 + (text[i++] - '0');
        // Clamping after each digit keeps value far from int64 overflow however long the text is.
        // The cap is one above INT32_MAX so that "-2147483648" still comes out exactly; the
        // positive case is cut back below.
        if (value > static_cast<int64_t>(INT32_MAX) + 1) value = static_cast<int64_t>(INT32_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// Keeps empty pieces, which callers rely on to notice empty labels: "a..b" gives "a", "", "b". An
// empty text gives one empty piece, so the result is never empty and back() is valid.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    size_t start = 0;
    while (true) {
        const size_t found = text.find(separator, start);
        pieces.push_back(text.substr(start, found == std::string::npos ? std::string::npos : found - start));
        if (found == std::string::npos) return pieces;
        start = found + 1;
    }
}

std::string replaceFirstCodeUnit(const std::string& receiver, bool upper) {
    if (receiver.empty()) return receiver;
    std::u32string codePoints = platform::unicode::decodeUTF8(receiver);
    const char32_t first = codePoints.front();
    // Only a character of one UTF-16 unit changes; half a surrogate pair has no case.
    if (first >= 0x10000) return receiver;
    // The mapping is a string because one character may map to several; replace() therefore lets
    // the text grow.
    const std::u32string mapped = upper ? platform::unicode::uppercase(first) : platform::unicode::lowercase(first);
    codePoints.replace(0, 1, mapped);
    return platform::unicode::encodeUTF8(codePoints);
}

// Gives the bytes of the text in the encoding, held in a std::string, or nullopt when a character
// doesn't fit. ASCII and Latin-1 store each code point as one byte, so "é" (U+00E9) becomes E9 in
// Latin-1 and fails in ASCII.
std::optional<std::string> encodeText(const std::string& text, StringEncoding encoding) {
    switch (encoding) {
        case StringEncoding::UTF8:
            return text;
        case StringEncoding::ASCII:
        case StringEncoding::ISOLatin1: {
            const char32_t limit = encoding == StringEncoding::ASCII ? 0x7F : 0xFF;
            std::string out;
            for (char32_t c : platform::unicode::decodeUTF8(text)) {
                if (c > limit) return std::nullopt;
                out += static_cast<char>(c);
            }
            return out;
        }
        case StringEncoding::Unicode: {
            // Starts with the little-endian byte order mark, then writes each UTF-16 unit low byte
            // first: "A" becomes FF FE 41 00. decodeText recognises the mark and drops it.
            std::string out = "\xFF\xFE";
            for (char16_t u : platform::unicode::toUTF16(text)) {
                out += static_cast<char>(u & 0xFF);
                out += static_cast<char>(u >> 8);
            }
            return out;
        }
    }
    return std::nullopt;
}

std::optional<std::string> decodeText(const std::string& bytes, StringEncoding encoding) {
    switch (encoding) {
        case StringEncoding::UTF8:
            // Decoding and encoding again must reproduce the input; any difference means the bytes
            // were not well-formed UTF-8.
            if (platform::unicode::encodeUTF8(platform::unicode::decodeUTF8(bytes)) != bytes) return std::nullopt;
            return bytes;
        case StringEncoding::ASCII:
        case StringEncoding::ISOLatin1: {
            std::string out;
            for (char byte : bytes) {
                // Goes through uint8_t because char may be signed, and a byte such as E9 would
                // otherwise turn negative.
                const auto c = static_cast<uint8_t>(byte);
                if (encoding == StringEncoding::ASCII && c > 0x7F) return std::nullopt;
                platform::unicode::appendUTF8(out, c);
            }
            return out;
        }
        case StringEncoding::Unicode: {
            // Each unit takes two bytes; the loop below reads in pairs and would run past the end
            // on an odd count.
            if (bytes.size() % 2 != 0) return std::nullopt;
            bool bigEndian = false;
            size_t start = 0;
            if (bytes.size() >= 2) {
                const auto b0 = static_cast<uint8_t>(bytes[0]);
                const auto b1 = static_cast<uint8_t>(bytes[1]);
                // A mark sets the byte order and is skipped. Without one the bytes are read as
                // little-endian from the start, so 41 00 is "A"; after FE FF the same letter is 00
                // 41.
                if (b0 == 0xFE && b1 == 0xFF) bigEndian = true, start = 2;
                else if (b0 == 0xFF && b1 == 0xFE) start = 2;
            }
            std::u16string units;
            for (size_t i = start; i < bytes.size(); i += 2) {
                const auto lo = static_cast<uint8_t>(bytes[bigEndian ? i + 1 : i]);
                const auto hi = static_cast<uint8_t>(bytes[bigEndian ? i : i + 1]);
                units += static_cast<char16_t>((hi << 8) | lo);
            }
            return platform::unicode::fromUTF16(units);
        }
    }
    return std::nullopt;
}

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

std::string lowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// A host name a link detector accepts: two or more labels of letters, digits
// and hyphens (letters beyond ASCII too), no label empty or starting or ending
// with a hyphen, and a last label that is a listed top-level domain.
bool isLinkHostName(const std::string& host) {
    const std::vector<std::string> labels = split(host, '.');
    if (labels.size() < 2) return false;
    for (const std::string& label : labels) {
        if (label.empty() || label.front() == '-' || label.back() == '-') return false;
        for (char c : label) {
            // Bytes from 0x80 up belong to multi-byte UTF-8 characters and are let through without
            // checking which character they form.
            const bool nonAscii = static_cast<unsigned char>(c) >= 0x80;
            if (!nonAscii && !isAsciiLetter(c) && !isAsciiDigit(c) && c != '-') return false;
        }
    }
    return PublicSuffixList::isKnownTopLevelDomain(platform::unicode::lowercase(labels.back()));
}

bool isIPv4Address(const std::string& host) {
    unsigned char buffer[sizeof(struct in_addr)];
    return inet_pton(AF_INET, host.c_str(), buffer) == 1;
}

// "host[:port][/path][?query][#fragment]" without a scheme.
bool isSchemelessLink(const std::string& text) {
    // With no delimiter end is npos and the whole text is the authority. "example.com:8080/x"
    // gives the authority "example.com:8080", the host "example.com" and the port "8080".
    const size_t end = text.find_first_of("/?#");
    const std::string authority = text.substr(0, end);
    const size_t colon = authority.find(':');
    const std::string host = authority.substr(0, colon);
    if (colon != std::string::npos) {
        const std::string port = authority.substr(colon + 1);
        // A colon promises a port, so "example.com:" is refused.
        if (port.empty() || port.size() > 5) return false;
        for (char c : port) {
            if (!isAsciiDigit(c)) return false;
        }
    }
    return isIPv4Address(host) || isLinkHostName(host);
}

// Requires exactly one "@" with something before it, a limited ASCII set in the local part, and a
// host that isLinkHostName accepts. Unlike isValidEmail, it checks the last label against the list
// of top-level domains instead of its length.
bool isEmailLink(const std::string& text) {
    const size_t at = text.find('@');
    if (at == std::string::npos || at == 0 || text.find('@', at + 1) != std::string::npos) return false;
    for (size_t i = 0; i < at; ++i) {
        const char c = text[i];
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && std::string("._%+-").find(c) == std::string::npos) {
            return false;
        }
    }
    return isLinkHostName(text.substr(at + 1));
}

}  // namespace

// Adds a scheme only where none of the three known ones is present; an empty text stays empty.
std::string makeUsableUrl(const std::string& receiver) {
    if (receiver.empty()) return receiver;
    if (startsWithIgnoringAsciiCase(receiver, "http://") || startsWithIgnoringAsciiCase(receiver, "https://") ||
        startsWithIgnoringAsciiCase(receiver, "ftp://")) {
        return receiver;
    }
    if (receiver.rfind("ftp", 0) == 0) return "ftp://" + receiver;
    return "http://" + receiver;
}

std::string stringFromBOOL(bool value) { return platform::NSLocalizedString(value ? "ON" : "OFF"); }

std::string stringFromCGRect(const platform::CGRect& rect) {
    // Four 32-bit numbers of up to 11 characters, 9 characters of punctuation and the terminator
    // need 54 bytes, so 64 is enough.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "{{%i,%i},{%i,%i}}", truncatedInt32(rect.origin.x),
                  truncatedInt32(rect.origin.y), truncatedInt32(rect.size.width),
                  truncatedInt32(rect.size.height));
    return buffer;
}

// Reads what stringFromCGRect writes. Braces are dropped wherever they stand, so "{{1,2},{3,4}}"
// and "1,2,3,4" give the same rectangle. Fractions are cut and a piece without leading digits
// counts as 0.
platform::CGRect CGRectFromString(const std::string& receiver) {
    std::string stripped;
    for (char c : receiver) {
        if (c != '{' && c != '}') stripped += c;
    }
    const std::vector<std::string> pieces = split(stripped, ',');
    if (pieces.size() != 4) return platform::CGRectZero;
    return platform::CGRectMake(intValue(pieces[0]), intValue(pieces[1]), intValue(pieces[2]),
                                intValue(pieces[3]));
}

// Scales by 340/247 and measures y from the opposite edge, since the height is subtracted along
// with the origin. For "{{0,0},{100,50}}" y is (340 - 0 - 50) / k = 210.6, cut to 210, and the
// size becomes 72 by 36.
platform::CGRect CGRectFromStringiOStoMacOS(const std::string& receiver) {
    // The phone card is 340 points high, the desktop card 247.
    constexpr double k = 1.3765182186234817;
    const platform::CGRect r = CGRectFromString(receiver);
    return platform::CGRectMake(std::trunc(r.origin.x / k),
                                std::trunc((340.0 - r.origin.y - r.size.height) / k),
                                std::trunc(r.size.width / k), std::trunc(r.size.height / k));
}

// An empty text answers false here and in endWith, although every string formally starts and ends
// with it.
bool startWith(const std::string& receiver, const std::string& text) {
    return !text.empty() && receiver.rfind(text, 0) == 0;
}

bool endWith(const std::string& receiver, const std::string& text) {
    // The size test comes first because the unsigned subtraction below would wrap for a text
    // longer than the receiver.
    return !text.empty() && receiver.size() >= text.size() &&
           receiver.compare(receiver.size() - text.size(), text.size(), text) == 0;
}

std::string stringByAllowingOnlyCharactersInSet(const std::string& receiver,
                                                const CharacterSet& characterSet) {
    std::string out;
    bool previousKept = false;
    for (char32_t c : platform::unicode::decodeUTF8(receiver)) {
        // White space is kept only when the set allows it and the character just before it was
        // kept. With letters and spaces allowed, "1 a b" gives "a b": the space after the dropped
        // "1" goes too, as would one at the start.
        const bool keep = characterSet && characterSet(c) &&
                          (previousKept || !platform::unicode::isWhitespaceOrNewline(c));
        if (keep) platform::unicode::appendUTF8(out, c);
        previousKept = keep;
    }
    return out;
}

// One bullet per UTF-16 unit, so a character outside the basic plane shows as two. Each bullet
// takes three bytes in UTF-8, hence the reserve.
std::string securedText(const std::string& receiver) {
    const size_t length = platform::unicode::utf16Length(receiver);
    std::string out;
    out.reserve(length * 3);
    for (size_t i = 0; i < length; ++i) out += "\u2022";
    return out;
}

// Keeps the same number of units at both ends around "...". With n = 4, "abcdefghij" has 10 units,
// more than 7, so half is 3 and the result is "abc...hij". Texts of up to n + 3 units come back
// unchanged.
std::string truncateMiddleFromNbChar(const std::string& receiver, long n) {
    const std::u16string units = platform::unicode::toUTF16(receiver);
    const long length = static_cast<long>(units.size());
    if (length <= n + 3) return receiver;
    // Passing the length test means twice half is below the length, so head and tail can't
    // overlap. A negative n + 3 is raised to 0, which leaves only the dots.
    const long half = std::max(0L, (n + 3) / 2);
    size_t headLength = static_cast<size_t>(half);
    size_t tailStart = units.size() - static_cast<size_t>(half);
    // A cut may fall inside a surrogate pair. The head then gives up its dangling high half and
    // the tail its dangling low half, so the result may be a unit shorter on either side.
    if (headLength > 0 && units[headLength - 1] >= 0xD800 && units[headLength - 1] <= 0xDBFF) --headLength;
    if (tailStart < units.size() && units[tailStart] >= 0xDC00 && units[tailStart] <= 0xDFFF) ++tailStart;
    return platform::unicode::fromUTF16(units.substr(0, headLength)) + "..." +
           platform::unicode::fromUTF16(units.substr(tailStart));
}

std::string lowercaseFirstLetter(const std::string& receiver) { return replaceFirstCodeUnit(receiver, false); }

std::string uppercaseFirstLetter(const std::string& receiver) { return replaceFirstCodeUnit(receiver, true); }

size_t numberOfOccurrencesOfString(const std::string& receiver, const std::string& text) {
    const std::string needle = platform::TextFolding::fold(text, platform::TextFolding::kSearch);
    // Tested after folding, since the folded needle is what the loop steps by; an empty one would
    // match without advancing and never end.
    if (needle.empty()) return 0;
    const std::string haystack = platform::TextFolding::fold(receiver, platform::TextFolding::kSearch);
    size_t count = 0;
    // Continues behind each match, so overlapping ones don't count: "aa" occurs twice in "aaaa".
    for (size_t pos = haystack.find(needle); pos != std::string::npos;
         pos = haystack.find(needle, pos + needle.size())) {
        ++count;
    }
    return count;
}

std::string stringToHexString(const std::string& receiver) {
    // Stops at the first NUL. When there is none, find() gives npos and min() picks the full size.
    const std::string_view text(receiver.data(), std::min(receiver.find('\0'), receiver.size()));
    return platform::ByteCodec::hexEncode(platform::toBytes(text), platform::ByteCodec::HexCase::Upper);
}

std::string stringToUTF16Hex(const std::string& receiver) {
    std::string out;
    char buffer[8];
    for (char16_t unit : platform::unicode::toUTF16(receiver)) {
        // Two digits are the minimum width, not a fixed one: "A" gives "41" and "€" gives "20ac".
        std::snprintf(buffer, sizeof buffer, "%02x", static_cast<unsigned>(unit));
        out += buffer;
    }
    return out;
}

// Takes each byte as the code point of the same number, not as UTF-8: "41" gives "A" and "E9"
// gives "é". Text that isn't hex gives nullopt.
std::optional<std::string> hexToUnencodedString(const std::string& receiver) {
    const std::optional<platform::Bytes> bytes = platform::ByteCodec::hexDecode(receiver);
    if (!bytes) return std::nullopt;
    std::string out;
    for (uint8_t byte : *bytes) platform::unicode::appendUTF8(out, byte);
    return out;
}

// The encoding decides the bytes that are encoded, so the same one must be passed to
// base64DecodeString. Gives nullopt when the text doesn't fit the encoding.
std::optional<std::string> base64EncodeString(const std::string& receiver, StringEncoding encoding) {
    const std::optional<std::string> bytes = encodeText(receiver, encoding);
    if (!bytes) return std::nullopt;
    return platform::ByteCodec::base64Encode(platform::toBytes(*bytes));
}

// Fails in two places with the same nullopt: when the text isn't base64, and when its bytes aren't
// valid in the encoding.
std::optional<std::string> base64DecodeString(const std::string& receiver, StringEncoding encoding) {
    const std::optional<platform::Bytes> bytes = platform::ByteCodec::base64Decode(receiver);
    if (!bytes) return std::nullopt;
    return decodeText(platform::toString(*bytes), encoding);
}

bool isValidEmail(const std::string& receiver) {
    // The language of "[A-Z0-9a-z._%+-]+@([A-Za-z0-9-]+\.)+[A-Za-z]{2,4}" over
    // the whole text, matched by hand: the standard library's regex engine
    // recurses once per character and overflows the stack on long texts.
    const size_t at = receiver.find('@');
    if (at == std::string::npos || at == 0) return false;
    for (size_t i = 0; i < at; ++i) {
        const char c = receiver[i];
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && std::string("._%+-").find(c) == std::string::npos) {
            return false;
        }
    }
    const std::vector<std::string> labels = split(receiver.substr(at + 1), '.');
    if (labels.size() < 2) return false;
    // Covers all labels but the last, which has its own rule below. A second "@" is refused here,
    // as it is neither letter, digit nor hyphen.
    for (size_t i = 0; i + 1 < labels.size(); ++i) {
        if (labels[i].empty()) return false;
        for (char c : labels[i]) {
            if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != '-') return false;
        }
    }
    const std::string& topLevel = labels.back();
    if (topLevel.size() < 2 || topLevel.size() > 4) return false;
    return std::all_of(topLevel.begin(), topLevel.end(), isAsciiLetter);
}

bool isValidUrl(const std::string& receiver) {
    if (receiver.empty()) return false;
    for (char32_t c : platform::unicode::decodeUTF8(receiver)) {
        // U+FFFD is the replacement character that stands for undecodable input.
        if (c < 0x20 || c == 0x7F || c == 0xFFFD || platform::unicode::isWhitespaceOrNewline(c)) return false;
    }
    // A link never ends with the punctuation that closes a sentence, nor with a
    // closing parenthesis that opens nowhere in it.
    const char last = receiver.back();
    if (std::string(".,;:!?'\"").find(last) != std::string::npos) return false;
    if (last == ')' && std::count(receiver.begin(), receiver.end(), '(') <
                           std::count(receiver.begin(), receiver.end(), ')')) {
        return false;
    }

    const size_t colon = receiver.find(':');
    const size_t slash = receiver.find_first_of("/?#");
    // A colon counts only before the first "/", "?" or "#", so the one in "example.com/a:b" is
    // ignored. "example.com:80" also qualifies, but matches neither scheme branch and falls
    // through to isSchemelessLink, which reads the port.
    const bool hasScheme = colon != std::string::npos && colon > 0 &&
                           (slash == std::string::npos || colon < slash) && isAsciiLetter(receiver[0]);
    if (hasScheme && receiver.compare(colon, 3, "://") == 0) {
        // Letters beyond ASCII are allowed in links ("http://bücher.de"): read
        // them escaped, as the link's URL would carry them.
        const std::optional<URLParts> url =
            URLParts::parse(platform::PercentCodec::encode(receiver, platform::PercentCodec::Kept::ASCII));
        return url && url->host && !url->host->empty();
    }
    if (hasScheme && lowerAscii(receiver.substr(0, colon)) == "mailto") {
        return isEmailLink(receiver.substr(colon + 1));
    }
    if (receiver.find('@') != std::string::npos && slash == std::string::npos) return isEmailLink(receiver);
    return isSchemelessLink(receiver);
}

}  // namespace util
