#include "items/SearchTexts.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "common/NSString+extensionUtil.h"
#include "crypto/SecureBytes.h"
#include "platform/foundation/TextFolding.h"

namespace kestrin {

SearchTexts::SearchTexts(size_t count) : read_(count, false) {}

SearchTexts::~SearchTexts() {
    for (auto& block : blocks_) secureZero(block.bytes.get(), block.used);
    secureZero(folding_.data(), folding_.size());
}

void SearchTexts::markRead(size_t place) {
    if (place < read_.size()) read_[place] = true;
}

char* SearchTexts::roomFor(size_t length) {
    constexpr size_t kBlockSize = 64 * 1024;
    if (blocks_.empty() || blocks_.back().size - blocks_.back().used < length) {
        const size_t size = std::max(kBlockSize, length);
        blocks_.push_back({std::make_unique_for_overwrite<char[]>(size), 0, size});
    }
    Block& block = blocks_.back();
    char* room = block.bytes.get() + block.used;
    block.used += length;
    return room;
}

void SearchTexts::addFolded(size_t place, std::string_view clear, size_t times) {
    if (place >= read_.size() || place > std::numeric_limits<uint32_t>::max() || clear.empty() || times == 0) return;
    secureZero(folding_.data(), folding_.size());
    folding_.clear();
    // Folding never makes a text more than three times longer (no character
    // folds to more than three times its bytes): with that room the folded
    // text is never moved, so no clear copy is left behind.
    folding_.reserve(3 * clear.size());
    const size_t length = platform::TextFolding::appendFolded(clear, platform::TextFolding::kSearch, folding_);
    if (length == 0 || length > std::numeric_limits<uint32_t>::max()) return;
    char* text = roomFor(length);
    std::memcpy(text, folding_.data(), length);
    for (size_t i = 0; i < times; ++i)
        pieces_.push_back({text, static_cast<uint32_t>(place), static_cast<uint32_t>(length)});
}

void SearchTexts::finish() {
    // Pieces come in reading order (rows in storage order); a counting sort by
    // place keeps each item's texts in the order they were added.
    first_.assign(read_.size() + 1, 0);
    for (const Piece& piece : pieces_) ++first_[piece.place + 1];
    for (size_t place = 0; place < read_.size(); ++place) first_[place + 1] += first_[place];
    texts_.assign(pieces_.size(), std::string_view());
    std::vector<uint32_t> next(first_.begin(), first_.end() - 1);
    for (const Piece& piece : pieces_) texts_[next[piece.place]++] = std::string_view(piece.text, piece.length);
    pieces_.clear();
    pieces_.shrink_to_fit();
    secureZero(folding_.data(), folding_.size());
}

std::span<const std::string_view> SearchTexts::textsAt(size_t place) const {
    if (place + 1 >= first_.size()) return {};
    return {texts_.data() + first_[place], first_[place + 1] - first_[place]};
}

}  // namespace kestrin
