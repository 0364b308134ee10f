#include "items/PlainWordMatch.h"

namespace kestrin {

size_t PlainWordMatch::occurrences(std::string_view folded, std::string_view needle) {
    if (needle.empty()) return 0;
    size_t count = 0;
    for (size_t pos = folded.find(needle); pos != std::string_view::npos; pos = folded.find(needle, pos + needle.size()))
        ++count;
    return count;
}

void PlainWordMatch::addPlainHits(const SearchQuery& query, std::span<const std::string_view> folded,
                                  std::map<std::string, int64_t>& hits) {
    for (const auto& term : query.terms()) {
        if (term.kind != SearchQuery::Kind::Plain) continue;
        size_t count = 0;
        for (std::string_view text : folded) count += occurrences(text, term.argument);
        if (count >= 1) hits[term.text] = static_cast<int64_t>(count);
    }
}

bool PlainWordMatch::isPlainOnly(const SearchQuery& query) {
    for (const auto& term : query.terms())
        if (term.kind != SearchQuery::Kind::Plain) return false;
    return true;
}

}  // namespace kestrin
