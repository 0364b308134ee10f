#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

// A range of UTF-16 code units, the unit in which the platform's texts count
// characters (text field delegate ranges, attributed string ranges).
struct NSRange {
    size_t location = 0;
    size_t length = 0;
    bool operator==(const NSRange&) const = default;
    size_t end() const { return location + length; }
};

inline constexpr size_t NSNotFound = static_cast<size_t>(-1) >> 1;

inline NSRange NSMakeRange(size_t location, size_t length) { return {location, length}; }

// The number of UTF-16 code units of a UTF-8 text (a malformed byte counts as one).
size_t utf16Length(const std::string& utf8);
// The byte offset in a UTF-8 text of a UTF-16 position; positions past the end
// answer the text's size, and a position inside a surrogate pair rounds down.
size_t utf8OffsetOfUtf16(const std::string& utf8, size_t utf16Position);
// The same walk from a byte offset that starts a code point: the byte offset
// `utf16Units` further on (rounded down the same way); `unitsWalked`, when
// given, receives the units actually passed. Walking positions in order this
// way is linear in the text, where asking utf8OffsetOfUtf16 for each is quadratic.
size_t utf8OffsetAdvancingUtf16(const std::string& utf8, size_t fromByte, size_t utf16Units,
                                size_t* unitsWalked = nullptr);
// Replaces a UTF-16 range of a UTF-8 text; the range is clamped to the text.
std::string replacingUtf16Range(const std::string& utf8, NSRange range, const std::string& replacement);
// Splits a UTF-8 text into its code points, each as its own UTF-8 text (how a
// keyboard delivers typed text, one character at a time).
std::vector<std::string> splitCodePoints(const std::string& utf8);

}  // namespace platform
