/*
 * Converts text between UTF-8, UTF-16 and code points, and answers questions about characters,
 * case and white space. sequenceLength() is the one strict UTF-8 check, on which validation and
 * decoding rest; appendUTF8() is the matching encoder. Damaged input becomes U+FFFD in conversions
 * instead of stopping them. Case mapping of other than ASCII text goes through UTF-16 to the
 * Unicode library and back, while character boundaries are read by the library directly from the
 * UTF-8 bytes.
 */
#include "platform/foundation/UnicodeText.h"

#include <cstdint>

#include "platform/foundation/UnicodeLibrary.h"

namespace platform::unicode {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Appends one valid code point (a value of decodeUTF8).
void appendUTF16(std::u16string& out, char32_t c) {
    // Code points above 0xFFFF take a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose upper
    // bits give 0xD83D and lower ten bits 0xDE00.
    if (c >= 0x10000) {
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
        out += static_cast<char16_t>(c);
    }
}

std::u16string utf16Of(char32_t c) {
    std::u16string out;
    appendUTF16(out, c);
    return out;
}

// Full case mapping in the root locale ("" names it; a null locale would be
// the user's own). On a failure of the library (or without it) the text is
// answered as it is.
std::u16string mapCase(const std::u16string& text, bool upper) {
    const UnicodeLibrary* icu = UnicodeLibrary::shared();
    if (!icu) return text;
    auto map = upper ? icu->u_strToUpper : icu->u_strToLower;
    // Mapping can lengthen a text ("ß" gives "SS" in upper case); the eight spare units often save
    // a second call.
    std::u16string out(text.size() + 8, u'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length = map(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                                   reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()), "",
                                   &status);
        // The library then answers the full length needed, so the second attempt has room.
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            out.assign(static_cast<size_t>(length), u'\0');
            continue;
        }
        // A result that fills the buffer exactly brings only a warning about the missing
        // terminator, which U_FAILURE does not count; the length is used, not a terminator.
        if (U_FAILURE(status)) return text;
        out.resize(static_cast<size_t>(length));
        return out;
    }
    return text;
}

std::u32string codePointsOf(std::u16string_view units) { return decodeUTF8(fromUTF16(units)); }

// Surrogates and values past U+10FFFF are no characters. The case functions answer them unchanged,
// where the trip through UTF-16 would turn a lone surrogate into U+FFFD.
bool hasNoCase(char32_t c) { return c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF); }

}  // namespace

bool isASCII(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

bool isWellFormedUTF8(std::string_view text) {
    for (size_t at = 0; at < text.size();) {
        if (static_cast<unsigned char>(text[at]) < 0x80) {
            ++at;
            continue;
        }
        const size_t length = sequenceLength(text, at);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

void appendUTF8(std::string& out, char32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Needs at < text.size(). Answers 0 for a malformed or cut-off sequence, and then leaves
// *codePoint untouched.
size_t sequenceLength(std::string_view text, size_t at, char32_t* codePoint) {
    const auto lead = static_cast<uint8_t>(text[at]);
    if (lead < 0x80) {
        if (codePoint) *codePoint = lead;
        return 1;
    }
    size_t length = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    // 0xC0 and 0xC1 could only start overlong forms of ASCII, and leads from 0xF5 exceed U+10FFFF,
    // so they keep length 0, as stray continuation bytes do.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, c = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, c = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, c = lead & 0x07, minimum = 0x10000;
    }
    if (length == 0 || at + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        const auto next = static_cast<uint8_t>(text[at + k]);
        if ((next & 0xC0) != 0x80) return 0;
        c = (c << 6) | (next & 0x3F);
    }
    // Turns down what the lead byte alone cannot show: E0 80 80 gives 0, below the minimum 0x800,
    // and ED A0 80 gives the surrogate 0xD800.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    if (codePoint) *codePoint = c;
    return length;
}

std::u32string decodeUTF8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char32_t c = kReplacement;
        const size_t length = sequenceLength(text, i, &c);
        // A failure consumes one byte, so decoding picks up at the next valid lead: E2 82 41 gives
        // U+FFFD, U+FFFD, "A".
        out += length ? c : kReplacement;
        i += length ? length : 1;
    }
    return out;
}

std::string encodeUTF8(std::u32string_view codePoints) {
    std::string out;
    out.reserve(codePoints.size());
    for (char32_t c : codePoints) appendUTF8(out, c);
    return out;
}

std::u16string toUTF16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (char32_t c : decodeUTF8(text)) appendUTF16(out, c);
    return out;
}

std::string fromUTF16(std::u16string_view units) {
    std::string out;
    out.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        // Only a high surrogate followed by a low one is joined: D83D DE00 gives 0x10000 + 0xF400
        // + 0x200 = U+1F600. The extra ++i then skips the low half.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            appendUTF8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) +
                                (static_cast<char32_t>(units[i + 1]) - 0xDC00));
            ++i;
        } else {
            appendUTF8(out, u);  // a lone surrogate becomes U+FFFD
        }
    }
    return out;
}

// Equals toUTF16(text).size() without building that string; a malformed byte counts as one unit,
// for its U+FFFD.
size_t utf16Length(std::string_view text) {
    if (isASCII(text)) return text.size();
    size_t length = 0;
    for (char32_t c : decodeUTF8(text)) length += c >= 0x10000 ? 2 : 1;
    return length;
}

// Answers byte offsets in rising order, from 0 to text.size() inclusive; an empty text has the
// single boundary 0.
std::vector<size_t> characterBoundaries(std::string_view text) {
    std::vector<size_t> boundaries;
    if (text.empty()) {
        boundaries.push_back(0);
        return boundaries;
    }
    const UnicodeLibrary* icu = UnicodeLibrary::shared();
    // One status serves all three calls: ICU functions do nothing when it already holds a failure,
    // so a single check after them is enough.
    UErrorCode status = U_ZERO_ERROR;
    // The root locale's rules ("" names it).
    UBreakIterator* it = icu ? icu->ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status) : nullptr;
    UText* utext =
        icu ? icu->utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status) : nullptr;
    if (it) icu->ubrk_setUText(it, utext, &status);
    if (U_FAILURE(status) || !it || !utext) {
        // Without the iterator every byte counts as a character, which never
        // splits more than a malformed text would.
        if (utext) icu->utext_close(utext);
        if (it) icu->ubrk_close(it);
        for (size_t i = 0; i <= text.size(); ++i) boundaries.push_back(i);
        return boundaries;
    }
    // On a UTF-8 text the iterator's positions are byte offsets.
    for (int32_t p = icu->ubrk_first(it); p != UBRK_DONE; p = icu->ubrk_next(it))
        boundaries.push_back(static_cast<size_t>(p));
    icu->ubrk_close(it);
    icu->utext_close(utext);
    if (boundaries.empty() || boundaries.back() != text.size()) boundaries.push_back(text.size());
    return boundaries;
}

// There is one boundary more than there are characters, and never none, so the subtraction cannot
// wrap.
size_t characterCount(std::string_view text) { return characterBoundaries(text).size() - 1; }

// Answers a string because one code point can map to several: U+0130 gives "i" and U+0307.
std::u32string lowercase(char32_t codePoint) {
    if (codePoint < 0x80) return std::u32string(1, (codePoint >= 'A' && codePoint <= 'Z') ? codePoint + 32 : codePoint);
    if (hasNoCase(codePoint)) return std::u32string(1, codePoint);
    return codePointsOf(mapCase(utf16Of(codePoint), false));
}

std::u32string uppercase(char32_t codePoint) {
    if (codePoint < 0x80) return std::u32string(1, (codePoint >= 'a' && codePoint <= 'z') ? codePoint - 32 : codePoint);
    if (hasNoCase(codePoint)) return std::u32string(1, codePoint);
    return codePointsOf(mapCase(utf16Of(codePoint), true));
}

std::string lowercase(std::string_view text) {
    // Plain ASCII, the usual case for search words and stored values, maps byte by byte.
    if (isASCII(text)) {
        std::string out(text);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        return out;
    }
    // Mapped as a whole, since the result can depend on neighbours: a capital sigma at the end of
    // a word becomes "ς", elsewhere "σ". Malformed bytes come back as U+FFFD.
    return fromUTF16(mapCase(toUTF16(text), false));
}

std::string uppercase(std::string_view text) {
    if (isASCII(text)) {
        std::string out(text);
        for (char& c : out)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        return out;
    }
    return fromUTF16(mapCase(toUTF16(text), true));
}

bool isWhitespaceOrNewline(char32_t c) {
    switch (c) {
        case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0x85: case 0xA0:
        case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
            return true;
        default:
            // The range stops before the zero-width space U+200B, which does not count as white
            // space here, while the no-break space 0xA0 above does.
            return c >= 0x2000 && c <= 0x200A;
    }
}

}  // namespace platform::unicode
