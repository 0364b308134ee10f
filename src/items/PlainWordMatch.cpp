/*
 * Counts words in folded text and matches stored counts to the query's plain words by position.
 */
#include "items/PlainWordMatch.h"

namespace kestrin {

size_t PlainWordMatch::occurrences(std::string_view folded, std::string_view needle) {
    if (needle.empty()) return 0;
    size_t count = 0;
    // Resumes after the whole match: "aa" is found once in "aaa".
    for (size_t pos = folded.find(needle); pos != std::string_view::npos; pos = folded.find(needle, pos + needle.size()))
        ++count;
    return count;
}

void PlainWordMatch::addPlainHits(const SearchQuery& query, std::span<const int64_t> counts,
                                  std::map<std::string, int64_t>& hits) {
    size_t word = 0;
    for (const auto& term : query.terms()) {
        if (term.kind != SearchQuery::Kind::Plain) continue;
        const int64_t count = word < counts.size() ? counts[word] : 0;
        // Moves on even when the count is 0, since counts has a slot for each plain word and none
        // for filter words.
        ++word;
        if (count >= 1) hits[term.text] = count;
    }
}

bool PlainWordMatch::isPlainOnly(const SearchQuery& query) {
    for (const auto& term : query.terms())
        if (term.kind != SearchQuery::Kind::Plain) return false;
    return true;
}

}  // namespace kestrin
