/*
 * Ranks logins by how many of the typed words their values contain. The text is cut into words and
 * each word is folded once; score then counts the hits of every login, and the logins with at
 * least one hit are sorted by that count. The result holds indexes into the caller's vector, so it
 * is valid only while that vector keeps its order.
 */
#include "extension/WebLoginSearch.h"

#include <algorithm>
#include <optional>

#include "platform/foundation/TextFolding.h"

namespace kestrin::extension {

namespace {

// The length of the separator at `at` (tab or Unicode space separator), 0 for none.
std::size_t separatorLength(const std::string& text, std::size_t at) {
    // Reads past the end give 0, which fits no separator, so a sequence cut off at the end of the
    // text is taken as ordinary bytes.
    const auto byte = [&](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
    const unsigned b0 = byte(at);
    if (b0 == 0x09 || b0 == 0x20) return 1;
    if (b0 == 0xC2 && byte(at + 1) == 0xA0) return 2;  // no-break space
    if (b0 == 0xE1 && byte(at + 1) == 0x9A && byte(at + 2) == 0x80) return 3;  // ogham space mark
    if (b0 == 0xE2 && byte(at + 1) == 0x80) {
        const unsigned b2 = byte(at + 2);
        if ((b2 >= 0x80 && b2 <= 0x8A) || b2 == 0xAF) return 3;  // en quad .. hair space, narrow no-break
    }
    if (b0 == 0xE2 && byte(at + 1) == 0x81 && byte(at + 2) == 0x9F) return 3;  // medium mathematical space
    if (b0 == 0xE3 && byte(at + 1) == 0x80 && byte(at + 2) == 0x80) return 3;  // ideographic space
    return 0;
}

bool contains(const std::optional<std::string>& value, const std::string& foldedWord) {
    // find would report an empty word in every text, so without this test two spaces in a row
    // would make all logins with a value score.
    if (!value || foldedWord.empty()) return false;
    return platform::TextFolding::fold(*value, platform::TextFolding::Case).find(foldedWord) != std::string::npos;
}

}  // namespace

// Neighbouring separators give empty words: "a", two spaces and "b" give "a", "" and "b", and an
// empty text gives one empty word.
std::vector<std::string> WebLoginSearch::words(const std::string& text) {
    std::vector<std::string> result;
    std::string current;
    for (std::size_t at = 0; at < text.size();) {
        if (const std::size_t length = separatorLength(text, at)) {
            result.push_back(std::move(current));
            // A moved-from string has no guaranteed content, so it is emptied before the next word
            // is gathered.
            current.clear();
            at += length;
        } else {
            // Going on byte by byte cannot split a character wrongly: the multi-byte separators
            // begin with UTF-8 lead bytes, which do not occur inside another character.
            current.push_back(text[at++]);
        }
    }
    result.push_back(std::move(current));
    return result;
}

int WebLoginSearch::score(const ExtensionWebLogin& login, const std::vector<std::string>& foldedWords) {
    int total = 0;
    for (const std::string& word : foldedWords) {
        // Each bool adds 0 or 1, so a word found twice in one title counts once there, while a
        // word typed twice counts twice.
        total += contains(login.login, word) + contains(login.url, word) + contains(login.title, word);
    }
    return total;
}

std::vector<std::size_t> WebLoginSearch::search(const std::vector<ExtensionWebLogin>& logins,
                                                const std::string& text) {
    std::vector<std::string> folded;
    for (const std::string& word : words(text))
        folded.push_back(platform::TextFolding::fold(word, platform::TextFolding::Case));
    std::vector<std::pair<int, std::size_t>> scored;
    for (std::size_t index = 0; index < logins.size(); ++index) {
        if (const int points = score(logins[index], folded); points > 0) scored.emplace_back(points, index);
    }
    // Must be a stable sort for ties to keep their order: points 1, 3, 1 for logins 0, 1, 2 give
    // 1, 0, 2.
    std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::size_t> result;
    result.reserve(scored.size());
    for (const auto& [points, index] : scored) result.push_back(index);
    return result;
}

}  // namespace kestrin::extension
