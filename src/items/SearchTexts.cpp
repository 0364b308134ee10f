#include "items/SearchTexts.h"

#include <algorithm>
#include <limits>

#include "common/NSString+extensionUtil.h"
#include "crypto/SecureBytes.h"
#include "platform/foundation/TextFolding.h"

namespace kestrin {

SearchTexts::SearchTexts(size_t count) : read_(count, false) {}

SearchTexts::~SearchTexts() { secureZero(arena_.data(), arena_.size()); }

void SearchTexts::markRead(size_t place) {
    if (place < read_.size()) read_[place] = true;
}

void SearchTexts::addFolded(size_t place, std::string_view clear, size_t times) {
    if (place >= read_.size() || clear.empty() || times == 0) return;
    // Folding never makes a text more than three times longer (no character
    // folds to more than three times its bytes); the arena grows by doubling,
    // and what it leaves behind is wiped first.
    const size_t room = 3 * clear.size();
    if (arena_.size() + room > std::numeric_limits<uint32_t>::max()) return;
    if (arena_.size() + room > arena_.capacity()) {
        std::string larger;
        larger.reserve(std::max(arena_.capacity() * 2, arena_.size() + room + 4096));
        larger.append(arena_);
        secureZero(arena_.data(), arena_.size());
        arena_ = std::move(larger);
    }
    const auto offset = static_cast<uint32_t>(arena_.size());
    const size_t length = platform::TextFolding::appendFolded(clear, platform::TextFolding::kSearch, arena_);
    if (length == 0) return;
    for (size_t i = 0; i < times; ++i)
        pieces_.push_back({static_cast<uint32_t>(place), offset, static_cast<uint32_t>(length)});
}

void SearchTexts::finish() {
    // Pieces come in reading order (rows in storage order); a stable sort by
    // place keeps each item's texts in the order they were added.
    std::stable_sort(pieces_.begin(), pieces_.end(), [](const Piece& a, const Piece& b) { return a.place < b.place; });
    texts_.clear();
    texts_.reserve(pieces_.size());
    first_.assign(read_.size() + 1, 0);
    size_t next = 0;
    for (size_t place = 0; place < read_.size(); ++place) {
        first_[place] = static_cast<uint32_t>(texts_.size());
        for (; next < pieces_.size() && pieces_[next].place == place; ++next)
            texts_.emplace_back(arena_.data() + pieces_[next].offset, pieces_[next].length);
    }
    first_[read_.size()] = static_cast<uint32_t>(texts_.size());
    pieces_.clear();
    pieces_.shrink_to_fit();
}

std::span<const std::string_view> SearchTexts::textsAt(size_t place) const {
    if (place + 1 >= first_.size()) return {};
    return {texts_.data() + first_[place], first_[place + 1] - first_[place]};
}

}  // namespace kestrin
