#include "items/SealedSearchTexts.h"

#include <algorithm>

namespace kestrin {

void SealedSearchTexts::addItem(size_t place) {
    if (place >= items_.size()) items_.resize(place + 1, false);
    items_[place] = true;
}

void SealedSearchTexts::addText(size_t place, std::span<const uint8_t> sealed, size_t times,
                                std::optional<std::string_view> device) {
    if (full_) return;
    // A text that does not fit in what is left of a block begun starts the next one.
    uint64_t at = end_;
    const uint64_t used = at & (kBlockBytes - 1);
    if (used && sealed.size() > kBlockBytes - used) at += kBlockBytes - used;
    // A text longer than a block has one of its own, as long as it, and the
    // places of the blocks it would have spanned.
    const uint64_t spanned = (sealed.size() + kBlockBytes - 1) >> kBlockShift;
    const uint64_t next = sealed.size() > kBlockBytes ? at + (spanned << kBlockShift) : at + sealed.size();
    if (place > UINT32_MAX || times > UINT32_MAX || next > UINT32_MAX) {
        full_ = true;
        blocks_ = {};
        entries_ = {};
        return;
    }
    uint32_t deviceIndex = kNoDevice;
    if (device) {
        auto known = std::find(devices_.begin(), devices_.end(), *device);
        if (known == devices_.end()) known = devices_.insert(devices_.end(), std::string(*device));
        deviceIndex = static_cast<uint32_t>(known - devices_.begin());
    }
    entries_.push_back({static_cast<uint32_t>(place), static_cast<uint32_t>(at), static_cast<uint32_t>(sealed.size()),
                        static_cast<uint32_t>(times), deviceIndex});
    const size_t block = static_cast<size_t>(at >> kBlockShift);
    while (blocks_.size() <= block) blocks_.emplace_back();
    auto& bytes = blocks_[block];
    if (bytes.capacity() == 0) bytes.reserve(std::max<size_t>(kBlockBytes, sealed.size()));
    bytes.insert(bytes.end(), sealed.begin(), sealed.end());
    if (spanned > 1)
        while (blocks_.size() < block + spanned) blocks_.emplace_back();  // spanned by the long text
    end_ = next;
}

// Sorted in place: offsets keep the order in which an item's texts came.
void SealedSearchTexts::seal() { std::sort(entries_.begin(), entries_.end()); }

bool SealedSearchTexts::has(size_t place) const { return !full_ && place < items_.size() && items_[place]; }

SealedSearchTexts::Text SealedSearchTexts::textOf(const Entry& entry) const {
    const auto& bytes = blocks_[entry.offset >> kBlockShift];
    return {std::span<const uint8_t>(bytes.data() + (entry.offset & (kBlockBytes - 1)), entry.length), entry.times,
            entry.device == kNoDevice ? std::nullopt : std::optional<std::string_view>(devices_[entry.device])};
}

}  // namespace kestrin
