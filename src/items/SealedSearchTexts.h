#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrin {

// The sealed texts (titles and field values, as stored) a search read for
// the items of a list, by the items' places, with how many times each is
// counted and the device whose key opens it: only the texts that held a
// plain word of that search, and only for items read wholly from their
// records. A search whose text extends that one's, over the same unchanged
// items, deciphers these again instead of reading every value from the
// store: a text that held none of the earlier words holds none of the
// later ones. Keeps sealed bytes only, never a clear text. Main thread,
// like the search.
class SealedSearchTexts {
public:
    struct Text {
        std::span<const uint8_t> sealed;
        size_t times = 1;
        std::optional<std::string_view> device;  // none: opened without a device key
    };

    // The item at `place` was read wholly from its record: it answers to
    // has(), even with no text kept.
    void addItem(size_t place);
    // A text of the item at `place` that held a plain word (copied). Past
    // 4 GiB of sealed bytes nothing is kept: every item is read from the store.
    void addText(size_t place, std::span<const uint8_t> sealed, size_t times, std::optional<std::string_view> device);
    // After the last addition: the texts are grouped by place.
    void seal();

    bool has(size_t place) const;
    // Calls `visit` with each text kept for `place`, in the order they came;
    // the text is valid while this object lives unchanged.
    template <typename Visit>
    void forEachText(size_t place, Visit&& visit) const {
        if (!has(place)) return;
        const Entry key{static_cast<uint32_t>(place), 0};
        const auto [first, last] = std::equal_range(entries_.begin(), entries_.end(), key, samePlace);
        for (auto entry = first; entry != last; ++entry) visit(textOf(*entry));
    }

private:
    static constexpr uint32_t kNoDevice = UINT32_MAX;
    // The sealed bytes are kept in blocks of this many, each text whole in
    // one block (a longer text has a block of its own): they grow without
    // copying what was kept, nor asking for twice what they hold.
    static constexpr uint32_t kBlockShift = 20;
    static constexpr uint32_t kBlockBytes = 1u << kBlockShift;
    // Each text is kept as a short header followed by its sealed bytes; an
    // entry holds its place and where its header starts: 8 bytes a text.
    // The header of a text shorter than kLongHeader bytes, counted once and
    // opened with the first device kept, is its length in one byte; any
    // other's is kLongHeader, then its length, times and device index + 1
    // (0: none), each in 7-bit groups, low first.
    static constexpr uint8_t kLongHeader = 0x80;
    static constexpr size_t kMostHeaderBytes = 1 + 3 * 5;
    struct Entry {
        uint32_t place;
        uint32_t offset;  // the block's index, then the place in the block
        // By place, then in the order the texts came (their offsets grow).
        bool operator<(const Entry& other) const {
            return place != other.place ? place < other.place : offset < other.offset;
        }
    };
    Text textOf(const Entry& entry) const;
    static bool samePlace(const Entry& a, const Entry& b) { return a.place < b.place; }

    std::vector<std::vector<uint8_t>> blocks_;
    uint64_t end_ = 0;  // where the next text goes
    // In short blocks too: no copy of them all, nor twice their room, as they grow.
    std::deque<Entry> entries_;
    std::vector<std::string> devices_;
    std::vector<bool> items_;
    bool full_ = false;  // a text could not be kept: no item answers to has()
};

}  // namespace kestrin
