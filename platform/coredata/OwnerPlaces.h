#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <utility>
#include <vector>

namespace platform {

// The places of objects in a list, by the primary key of the object at each
// place (one object may stand at several places): filled in place order,
// then sealed and read. Keys handed out in sequence are found by index, any
// others by a search of the sorted keys; a few bytes per place, where a hash
// map of lists took about a hundred. Keys each at one place (the usual list)
// need no table of where each key's places start, and keys found by index
// keep no sorted copy.
class OwnerPlaces {
public:
    static constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();

    // Room for `count` places, before they are added.
    void reserve(size_t count) { added_.reserve(count); }
    // Adds `place` for `key`; places come in ascending order.
    void add(int64_t key, size_t place) { added_.emplace_back(key, static_cast<uint32_t>(place)); }
    // Ends the filling and groups the places by key.
    void seal();

    // The distinct keys, in the order of their first places.
    const std::vector<int64_t>& keys() const { return inOrder_; }
    // The index of `key` among the sorted keys, or kNone.
    uint32_t indexOf(int64_t key) const;
    // The places of the key at `index` (from indexOf), in ascending order.
    std::span<const uint32_t> placesAt(uint32_t index) const {
        if (starts_.empty()) return {places_.data() + index, 1};  // each key at one place
        return {places_.data() + starts_[index], starts_[index + 1] - starts_[index]};
    }
    // The places of `key`, empty for a key never added.
    std::span<const uint32_t> placesOf(int64_t key) const {
        const uint32_t index = indexOf(key);
        return index == kNone ? std::span<const uint32_t>() : placesAt(index);
    }
    // Every place added.
    const std::vector<uint32_t>& allPlaces() const { return places_; }

private:
    std::vector<std::pair<int64_t, uint32_t>> added_;  // until seal
    std::vector<int64_t> sorted_;                      // distinct keys, ascending; empty once slots_ finds them
    // Per sorted key, where its places start, one more at the end; empty when each key has one place.
    std::vector<uint32_t> starts_;
    std::vector<uint32_t> places_;                     // grouped by key
    std::vector<int64_t> inOrder_;                     // distinct keys by first place
    int64_t lowest_ = 0;
    std::vector<uint32_t> slots_;  // key - lowest_ -> index in sorted_, or kNone; empty when the keys are sparse
};

}  // namespace platform
