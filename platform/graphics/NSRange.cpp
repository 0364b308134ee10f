/*
 * Walks UTF-8 text one code point at a time to turn UTF-16 positions into byte offsets, and cuts
 * or splits the text there. Each walk takes its step from codePointShape and limits it to the
 * bytes left, so a sequence cut short at the end still lands exactly on the text's size.
 */
#include "platform/graphics/NSRange.h"

#include <algorithm>

namespace platform {

namespace {

// The length in bytes of the code point that starts with `lead`, and the number
// of UTF-16 units it takes.
void codePointShape(unsigned char lead, size_t& bytes, size_t& units) {
    // The lead byte alone decides; the bytes after it are not checked.
    if (lead < 0x80) {
        bytes = 1, units = 1;
    } else if ((lead & 0xE0) == 0xC0) {
        bytes = 2, units = 1;
    } else if ((lead & 0xF0) == 0xE0) {
        bytes = 3, units = 1;
    } else if ((lead & 0xF8) == 0xF0) {
        bytes = 4, units = 2;
    } else {
        bytes = 1, units = 1;  // a stray continuation or invalid byte
    }
}

}  // namespace

size_t utf16Length(const std::string& utf8) {
    size_t units = 0;
    for (size_t i = 0; i < utf8.size();) {
        size_t bytes, u;
        codePointShape(static_cast<unsigned char>(utf8[i]), bytes, u);
        i += std::min(bytes, utf8.size() - i);
        units += u;
    }
    return units;
}

size_t utf8OffsetOfUtf16(const std::string& utf8, size_t utf16Position) {
    return utf8OffsetAdvancingUtf16(utf8, 0, utf16Position);
}

size_t utf8OffsetAdvancingUtf16(const std::string& utf8, size_t fromByte, size_t utf16Units, size_t* unitsWalked) {
    size_t units = 0;
    size_t i = std::min(fromByte, utf8.size());
    while (i < utf8.size()) {
        size_t bytes, u;
        codePointShape(static_cast<unsigned char>(utf8[i]), bytes, u);
        // A pair is never split: asked for 1 unit at the start of a four-byte character, this
        // stops at byte 0 with 0 units walked.
        if (units + u > utf16Units) break;
        units += u;
        i += std::min(bytes, utf8.size() - i);
    }
    if (unitsWalked) *unitsWalked = units;
    return i;
}

std::string replacingUtf16Range(const std::string& utf8, NSRange range, const std::string& replacement) {
    const size_t start = utf8OffsetOfUtf16(utf8, range.location);
    // Keeps the end from falling before the start, which would repeat text in the result.
    const size_t end = std::max(start, utf8OffsetOfUtf16(utf8, range.location + range.length));
    return utf8.substr(0, start) + replacement + utf8.substr(end);
}

std::vector<std::string> splitCodePoints(const std::string& utf8) {
    std::vector<std::string> out;
    for (size_t i = 0; i < utf8.size();) {
        size_t bytes, u;
        codePointShape(static_cast<unsigned char>(utf8[i]), bytes, u);
        bytes = std::min(bytes, utf8.size() - i);
        out.push_back(utf8.substr(i, bytes));
        i += bytes;
    }
    return out;
}

}  // namespace platform
