#include "platform/coredata/StringFolding.h"

#include <cstdint>
#include <vector>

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

void encode(char32_t cp, std::string& out) {
    if (cp >= 0x110000u) {  // a malformed byte kept as it was
        out.push_back(static_cast<char>(cp - 0x110000u));
    } else if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Base letters of U+00C0..U+017F; '\0' keeps the character.
constexpr const char* kLatinBase =
    // U+00C0..U+00FF
    "AAAAAAACEEEEIIII"
    "DNOOOOO\0OUUUUYTs"
    "aaaaaaaceeeeiiii"
    "dnooooo\0ouuuuyty"
    // U+0100..U+017F
    "AaAaAaCcCcCcCcDd"
    "DdEeEeEeEeEeGgGg"
    "GgGgHhHhIiIiIiIi"
    "Ii\0\0JjKkkLlLlLlL"
    "lLlNnNnNnnNnOoOo"
    "Oo\0\0RrRrRrSsSsSs"
    "SsTtTtTtUuUuUuUu"
    "UuUuWwYyYZzZzZzs";

char32_t removeDiacritic(char32_t cp) {
    if (cp >= 0x0300 && cp <= 0x036F) return 0;  // combining marks vanish
    if (cp >= 0x00C0 && cp <= 0x017F) {
        char base = kLatinBase[cp - 0x00C0];
        // Letters that are not an accented form (Æ, ß, Þ, ...) stay as they are.
        if (base != '\0' && cp != 0x00C6 && cp != 0x00E6 && cp != 0x00DF && cp != 0x00DE && cp != 0x00FE &&
            cp != 0x00D0 && cp != 0x00F0 && cp != 0x0138 && cp != 0x017F)
            return static_cast<unsigned char>(base);
    }
    return cp;
}

char32_t lower(char32_t cp) {
    if (cp >= 'A' && cp <= 'Z') return cp + 32;
    if (cp < 0x80) return cp;
    if ((cp >= 0x00C0 && cp <= 0x00DE) && cp != 0x00D7) return cp + 32;
    if (cp >= 0x0100 && cp <= 0x0137) return cp | 1;
    if (cp >= 0x0139 && cp <= 0x0148) return (cp & 1) ? cp + 1 : cp;
    if (cp >= 0x014A && cp <= 0x0177) return cp | 1;
    if (cp == 0x0178) return 0x00FF;
    if (cp >= 0x0179 && cp <= 0x017E) return (cp & 1) ? cp + 1 : cp;
    if (cp >= 0x0391 && cp <= 0x03A9 && cp != 0x03A2) return cp + 32;
    if (cp >= 0x0410 && cp <= 0x042F) return cp + 32;
    if (cp >= 0x0400 && cp <= 0x040F) return cp + 80;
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
    if (!caseInsensitive && !diacriticInsensitive) return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char32_t cp = decode(text, i);
        if (diacriticInsensitive) {
            cp = removeDiacritic(cp);
            if (cp == 0) continue;
        }
        if (caseInsensitive) cp = lower(cp);
        encode(cp, out);
    }
    return out;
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
