#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "items/SearchQuery.h"

namespace kestrin {

// The plain words of a search counted in one item's texts, folded as
// platform::TextFolding::kSearch folds them (as PlainWordCounts folds them).
class PlainWordMatch {
public:
    // Non-overlapping occurrences of a folded needle in a folded text; none
    // for an empty needle.
    static size_t occurrences(std::string_view folded, std::string_view needle);
    // Adds to `hits` each plain word of `query` found in an item, with its
    // occurrences over all the item's texts: `counts` holds one count per
    // plain word of the query, in its order (PlainWordCounts::countsAt); a
    // word given twice is counted once. Filter words are left out.
    static void addPlainHits(const SearchQuery& query, std::span<const int64_t> counts,
                             std::map<std::string, int64_t>& hits);
    // Whether every word of `query` is a plain word.
    static bool isPlainOnly(const SearchQuery& query);
};

}  // namespace kestrin
