#include "platform/coredata/OwnerPlaces.h"

#include <algorithm>

namespace platform {

void OwnerPlaces::seal() {
    // Sorted by key, then by place: each key's places stay in ascending order.
    std::sort(added_.begin(), added_.end());
    sorted_.clear();
    starts_.clear();
    places_.clear();
    places_.reserve(added_.size());
    for (const auto& [key, place] : added_) {
        if (sorted_.empty() || sorted_.back() != key) {
            sorted_.push_back(key);
            starts_.push_back(static_cast<uint32_t>(places_.size()));
        }
        places_.push_back(place);
    }
    starts_.push_back(static_cast<uint32_t>(places_.size()));
    std::vector<std::pair<int64_t, uint32_t>>().swap(added_);

    // First places order the keys as they first came (the keys' indexes
    // sorted, not copies of the keys with their places).
    std::vector<uint32_t> first(sorted_.size());
    for (size_t i = 0; i < first.size(); ++i) first[i] = static_cast<uint32_t>(i);
    std::sort(first.begin(), first.end(),
              [&](uint32_t a, uint32_t b) { return places_[starts_[a]] < places_[starts_[b]]; });
    inOrder_.clear();
    inOrder_.reserve(first.size());
    for (uint32_t index : first) inOrder_.push_back(sorted_[index]);
    std::vector<uint32_t>().swap(first);
    // Each key at one place: its index is where its place is.
    if (places_.size() == sorted_.size()) std::vector<uint32_t>().swap(starts_);

    // Keys close together (a run of primary keys) are found by index.
    slots_.clear();
    if (sorted_.empty()) return;
    lowest_ = sorted_.front();
    const uint64_t span = static_cast<uint64_t>(sorted_.back()) - static_cast<uint64_t>(lowest_) + 1;
    if (span == 0 || span > 4 * static_cast<uint64_t>(sorted_.size()) + 1024) return;  // 0: the whole range wrapped
    slots_.assign(static_cast<size_t>(span), kNone);
    for (size_t i = 0; i < sorted_.size(); ++i)
        slots_[static_cast<size_t>(sorted_[i] - lowest_)] = static_cast<uint32_t>(i);
    std::vector<int64_t>().swap(sorted_);  // found by index from now on
}

uint32_t OwnerPlaces::indexOf(int64_t key) const {
    if (!slots_.empty()) {
        if (key < lowest_) return kNone;
        const uint64_t at = static_cast<uint64_t>(key) - static_cast<uint64_t>(lowest_);
        return at < slots_.size() ? slots_[static_cast<size_t>(at)] : kNone;
    }
    const auto found = std::lower_bound(sorted_.begin(), sorted_.end(), key);
    return found != sorted_.end() && *found == key ? static_cast<uint32_t>(found - sorted_.begin()) : kNone;
}

}  // namespace platform
