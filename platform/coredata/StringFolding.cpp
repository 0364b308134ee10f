#include "platform/coredata/StringFolding.h"

#include <cstdint>
#include <vector>

#include "platform/foundation/TextFolding.h"

namespace platform {

namespace {

// Decodes one UTF-8 character at `i`; a malformed sequence gives the single
// byte with the high marker 0x110000 so that it never equals a real letter.
char32_t decode(std::string_view s, size_t& i) {
    auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    const char32_t invalid = 0x110000u + b0;
    int extra = (b0 & 0xE0) == 0xC0 ? 1 : (b0 & 0xF0) == 0xE0 ? 2 : (b0 & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) {
        ++i;
        return invalid;
    }
    char32_t cp = b0 & (extra == 1 ? 0x1F : extra == 2 ? 0x0F : 0x07);
    for (int k = 1; k <= extra; ++k) {
        auto b = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return invalid;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

std::vector<char32_t> codePoints(std::string_view s) {
    std::vector<char32_t> out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) out.push_back(decode(s, i));
    return out;
}

}  // namespace

std::string StringFolding::fold(std::string_view text, bool caseInsensitive, bool diacriticInsensitive) {
    // Width goes with case, as in collation, where both are the third level
    // of difference and accents the second.
    unsigned folds = 0;
    if (caseInsensitive) folds |= TextFolding::Case | TextFolding::Width;
    if (diacriticInsensitive) folds |= TextFolding::Diacritics;
    return TextFolding::fold(text, folds);
}

bool StringFolding::like(std::string_view text, std::string_view pattern) {
    const std::vector<char32_t> t = codePoints(text);
    const std::vector<char32_t> raw = codePoints(pattern);
    // Pattern elements: a literal character, or a wildcard marked apart.
    constexpr char32_t kStar = 0xFFFFFFFFu;
    constexpr char32_t kOne = 0xFFFFFFFEu;
    std::vector<char32_t> p;
    p.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 1 < raw.size()) {
            p.push_back(raw[++i]);
        } else if (raw[i] == '*') {
            p.push_back(kStar);
        } else if (raw[i] == '?') {
            p.push_back(kOne);
        } else {
            p.push_back(raw[i]);
        }
    }
    // Greedy matching with one backtrack point: linear in practice, and never
    // worse than text length times pattern length.
    size_t ti = 0, pi = 0, starP = SIZE_MAX, starT = 0;
    while (ti < t.size()) {
        if (pi < p.size() && (p[pi] == kOne || (p[pi] != kStar && p[pi] == t[ti]))) {
            ++ti;
            ++pi;
        } else if (pi < p.size() && p[pi] == kStar) {
            starP = pi++;
            starT = ti;
        } else if (starP != SIZE_MAX) {
            pi = starP + 1;
            ti = ++starT;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == kStar) ++pi;
    return pi == p.size();
}

}  // namespace platform
