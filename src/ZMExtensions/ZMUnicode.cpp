/*
 * Answers Unicode questions about UTF-8 text by means of ICU. Most functions convert to ICU's
 * UTF-16 string, work there and convert back, while the character boundaries are found on the
 * UTF-8 bytes directly so that the offsets fit the caller's text. ICU failures raise no error:
 * each function falls back to a plain result, such as the unchanged text or false.
 */
#include "ZMExtensions/ZMUnicode.h"

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>

#include <memory>

namespace zm::unicode {
namespace {

icu::UnicodeString fromUTF8(std::string_view text) {
    // Malformed bytes become U+FFFD here, so they do not come back unchanged from a round trip.
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string toUTF8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

}  // namespace

std::vector<size_t> characterBoundaries(std::string_view text) {
    std::vector<size_t> boundaries;
    if (text.empty()) {
        boundaries.push_back(0);
        return boundaries;
    }
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    // Opened over the caller's bytes without copying them; it has to be closed on both ways out.
    UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    if (U_FAILURE(status) || !it) {
        // Without the iterator every byte counts as a character, which never
        // splits more than a malformed text would.
        if (utext) utext_close(utext);
        for (size_t i = 0; i <= text.size(); ++i) boundaries.push_back(i);
        return boundaries;
    }
    // On a UTF-8 text the iterator's positions are byte offsets.
    it->setText(utext, status);
    // For "e" + U+0301 + "a", which is four bytes, this yields 0, 3, 4: the accent stays with its
    // letter.
    for (int32_t p = it->first(); p != icu::BreakIterator::DONE; p = it->next())
        boundaries.push_back(static_cast<size_t>(p));
    utext_close(utext);
    // Guarantees that the list ends with the text's size, which characterCount relies on.
    if (boundaries.empty() || boundaries.back() != text.size()) boundaries.push_back(text.size());
    return boundaries;
}

// n characters have n + 1 boundaries. The list holds at least one entry, even for an empty text,
// so the subtraction cannot wrap.
size_t characterCount(std::string_view text) { return characterBoundaries(text).size() - 1; }

std::string uppercase(std::string_view text) {
    auto u = fromUTF8(text);
    u.toUpper(icu::Locale::getRoot());
    return toUTF8(u);
}

std::string lowercase(std::string_view text) {
    auto u = fromUTF8(text);
    u.toLower(icu::Locale::getRoot());
    return toUTF8(u);
}

std::string foldDiacritics(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    // The normalizer is a shared instance owned by ICU and must not be deleted.
    if (U_FAILURE(status) || !nfd) return std::string(text);
    const icu::UnicodeString decomposed = nfd->normalize(fromUTF8(text), status);
    if (U_FAILURE(status)) return std::string(text);
    icu::UnicodeString kept;
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 c = decomposed.char32At(i);
        // The kept characters are not composed again, so Hangul syllables stay split into their
        // parts. A letter without a decomposition, such as "ø", passes through unchanged.
        if (u_charType(c) != U_NON_SPACING_MARK) kept.append(c);
        // Characters outside the basic plane take two UTF-16 units, so stepping by one would land
        // inside a pair.
        i += U16_LENGTH(c);
    }
    return toUTF8(kept);
}

bool matchesWholly(std::string_view pattern, std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(fromUTF8(pattern), 0, parseError, status));
    if (U_FAILURE(status) || !compiled) return false;
    // A named variable because the matcher refers to this string instead of copying it; it must
    // outlive the matcher.
    const icu::UnicodeString input = fromUTF8(text);
    std::unique_ptr<icu::RegexMatcher> matcher(compiled->matcher(input, status));
    if (U_FAILURE(status) || !matcher) return false;
    // Requires the match to span the whole input: "a" does not match "ab", but "a|ab" does.
    const bool matched = matcher->matches(status);
    return U_SUCCESS(status) && matched;
}

std::u16string toUTF16(std::string_view text) {
    const auto u = fromUTF8(text);
    // The explicit length keeps embedded zeros and avoids relying on a terminator in ICU's buffer.
    return std::u16string(reinterpret_cast<const char16_t*>(u.getBuffer()), static_cast<size_t>(u.length()));
}

std::string fromUTF16(std::u16string_view units) {
    icu::UnicodeString u(reinterpret_cast<const UChar*>(units.data()), static_cast<int32_t>(units.size()));
    // Lone surrogates are written as U+FFFD by the UTF-8 conversion.
    return toUTF8(u);
}

}  // namespace zm::unicode
