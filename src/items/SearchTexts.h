#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrin {

// The searchable texts of the items of one search (title and field values),
// decrypted and folded once, kept by the items' places in the searched list.
// Items not read here read their own texts. The folded texts are clear vault
// content: they are wiped when the object goes.
class SearchTexts {
public:
    explicit SearchTexts(size_t count = 0);
    ~SearchTexts();
    SearchTexts(SearchTexts&&) noexcept = default;
    SearchTexts& operator=(SearchTexts&&) = delete;
    SearchTexts(const SearchTexts&) = delete;
    SearchTexts& operator=(const SearchTexts&) = delete;

    // The item at `place` is read here, even if it gets no text.
    void markRead(size_t place);
    // Folds `clear` as the search folds texts and adds it `times` times to the
    // item's texts. Empty texts are not kept: they match nothing.
    void addFolded(size_t place, std::string_view clear, size_t times = 1);
    // Ends the adding: the texts can be asked for from now on.
    void finish();

    bool isRead(size_t place) const { return place < read_.size() && read_[place]; }
    // The item's folded texts (after finish), in the order they were added.
    std::span<const std::string_view> textsAt(size_t place) const;

private:
    struct Piece {
        const char* text;  // in a block, which never moves
        uint32_t place;
        uint32_t length;
    };
    struct Block {
        std::unique_ptr<char[]> bytes;
        size_t used = 0;
        size_t size = 0;
    };
    // Room for `length` more bytes in the last block, a new block if needed.
    char* roomFor(size_t length);

    std::vector<bool> read_;
    // Folded texts are copied into blocks of fixed size: the texts already
    // kept are never moved or copied again as more arrive.
    std::vector<Block> blocks_;
    std::string folding_;  // one text being folded; wiped at the end
    std::vector<Piece> pieces_;
    std::vector<std::string_view> texts_;  // by place, after finish
    std::vector<uint32_t> first_;           // place -> first of its texts; one more at the end
};

}  // namespace kestrin
