#include "items/PlainWordCounts.h"

#include "crypto/SecureBytes.h"
#include "items/PlainWordMatch.h"
#include "platform/foundation/TextFolding.h"

namespace kestrin {

PlainWordCounts::PlainWordCounts(const SearchQuery& query, size_t count) : read_(count, false) {
    for (const auto& term : query.terms())
        if (term.kind == SearchQuery::Kind::Plain) words_.push_back(term.argument);
    counts_.assign(count * words_.size(), 0);
}

PlainWordCounts::~PlainWordCounts() { secureZero(folding_.data(), folding_.capacity()); }

void PlainWordCounts::markRead(size_t place) {
    if (place < read_.size()) read_[place] = true;
}

bool PlainWordCounts::addText(size_t place, std::string_view clear, size_t times) {
    if (place >= read_.size() || clear.empty() || times == 0 || words_.empty()) return false;
    folding_.clear();
    // Folding never makes a text more than three times longer (no character
    // folds to more than three times its bytes): with that room the folded
    // text is never moved, so no clear copy is left behind.
    folding_.reserve(3 * clear.size());
    const size_t length = platform::TextFolding::appendFolded(clear, platform::TextFolding::kSearch, folding_);
    const std::string_view folded(folding_.data(), length);
    int64_t* counts = counts_.data() + place * words_.size();
    bool held = false;
    for (size_t word = 0; word < words_.size(); ++word) {
        const size_t found = PlainWordMatch::occurrences(folded, words_[word]);
        held = held || found > 0;
        counts[word] += static_cast<int64_t>(found * times);
    }
    secureZero(folding_.data(), folding_.size());
    return held;
}

std::span<const int64_t> PlainWordCounts::countsAt(size_t place) const {
    if (place >= read_.size()) return {};
    return {counts_.data() + place * words_.size(), words_.size()};
}

}  // namespace kestrin
