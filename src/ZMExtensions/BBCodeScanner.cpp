#include "ZMExtensions/BBCodeScanner.h"

#include <unicode/utf8.h>

#include "platform/foundation/UnicodeLibrary.h"

namespace zm {

namespace {

// Simple case folding of one code point (ASCII ones fold by themselves);
// beyond ASCII it needs the Unicode library and stays as it is without it.
UChar32 foldCase(UChar32 c) {
    if (c >= 0x80) {
        if (const auto* icu = platform::UnicodeLibrary::shared()) return icu->u_foldCase(c, U_FOLD_CASE_DEFAULT);
    }
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

}  // namespace

size_t BBCodeScanner::matchAt(size_t at, const std::string& marker) const {
    const auto* text = reinterpret_cast<const uint8_t*>(text_.data());
    const auto* mark = reinterpret_cast<const uint8_t*>(marker.data());
    const int32_t textLength = static_cast<int32_t>(text_.size());
    const int32_t markLength = static_cast<int32_t>(marker.size());
    int32_t t = static_cast<int32_t>(at), m = 0;
    while (m < markLength) {
        if (t >= textLength) return std::string::npos;
        UChar32 a, b;
        U8_NEXT(text, t, textLength, a);
        U8_NEXT(mark, m, markLength, b);
        if (a != b && foldCase(a) != foldCase(b)) return std::string::npos;
    }
    return static_cast<size_t>(t);
}

bool BBCodeScanner::scanUpToString(const std::string& marker, std::string* passed) {
    const size_t start = position_;
    size_t at = start;
    while (at < text_.size() && (marker.empty() || matchAt(at, marker) == std::string::npos)) {
        // Whole characters at a time, so a match never starts inside one.
        int32_t next = static_cast<int32_t>(at);
        UChar32 c;
        U8_NEXT(reinterpret_cast<const uint8_t*>(text_.data()), next, static_cast<int32_t>(text_.size()), c);
        (void)c;
        at = static_cast<size_t>(next);
    }
    position_ = at;
    if (passed) *passed = text_.substr(start, at - start);
    return at > start;
}

bool BBCodeScanner::scanString(const std::string& marker) {
    if (marker.empty()) return false;
    const size_t end = matchAt(position_, marker);
    if (end == std::string::npos) return false;
    position_ = end;
    return true;
}

}  // namespace zm
