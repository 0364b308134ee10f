#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "items/SearchQuery.h"

namespace kestrin {

// The plain words of one search counted in the texts of many items (titles
// and field values), by the items' places in the searched list. Each text is
// folded and counted as it arrives and then forgotten: what is kept is one
// count per item and plain word, whatever the length of the texts. Items not
// read here count their own texts.
class PlainWordCounts {
public:
    // Counts for `count` places of the plain words of `query` (its filter words are left out).
    PlainWordCounts(const SearchQuery& query, size_t count);
    ~PlainWordCounts();
    PlainWordCounts(PlainWordCounts&&) noexcept = default;
    PlainWordCounts& operator=(PlainWordCounts&&) = delete;
    PlainWordCounts(const PlainWordCounts&) = delete;
    PlainWordCounts& operator=(const PlainWordCounts&) = delete;

    // The item at `place` is read here, even if it gets no text.
    void markRead(size_t place);
    // Folds `clear` as the search folds texts and counts the plain words in
    // it, `times` times (a value shown by that many fields). Places out of
    // range are ignored. Answers whether the text held a plain word.
    bool addText(size_t place, std::string_view clear, size_t times = 1);

    bool isRead(size_t place) const { return place < read_.size() && read_[place]; }
    // The item's occurrences of each plain word of the query, in the order of
    // the query's plain words; empty for a place out of range.
    std::span<const int64_t> countsAt(size_t place) const;

private:
    std::vector<std::string> words_;  // the folded plain words, in query order
    std::vector<bool> read_;
    std::vector<int64_t> counts_;     // words_.size() per place
    std::string folding_;             // one text being folded; wiped after each
};

}  // namespace kestrin
