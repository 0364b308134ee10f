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
    if (place > UINT32_MAX || times > UINT32_MAX || bytes_.size() + sealed.size() > UINT32_MAX) {
        full_ = true;
        bytes_ = {};
        entries_ = {};
        return;
    }
    uint32_t deviceIndex = kNoDevice;
    if (device) {
        auto known = std::find(devices_.begin(), devices_.end(), *device);
        if (known == devices_.end()) known = devices_.insert(devices_.end(), std::string(*device));
        deviceIndex = static_cast<uint32_t>(known - devices_.begin());
    }
    entries_.push_back({static_cast<uint32_t>(place), static_cast<uint32_t>(bytes_.size()),
                        static_cast<uint32_t>(sealed.size()), static_cast<uint32_t>(times), deviceIndex});
    bytes_.insert(bytes_.end(), sealed.begin(), sealed.end());
}

void SealedSearchTexts::seal() { std::stable_sort(entries_.begin(), entries_.end()); }

bool SealedSearchTexts::has(size_t place) const { return !full_ && place < items_.size() && items_[place]; }

SealedSearchTexts::Text SealedSearchTexts::textOf(const Entry& entry) const {
    return {std::span<const uint8_t>(bytes_.data() + entry.offset, entry.length), entry.times,
            entry.device == kNoDevice ? std::nullopt : std::optional<std::string_view>(devices_[entry.device])};
}

}  // namespace kestrin
