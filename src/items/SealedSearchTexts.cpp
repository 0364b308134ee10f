#include "items/SealedSearchTexts.h"

#include <algorithm>

namespace kestrin {

namespace {

// Appends `value` in 7-bit groups, low first, the high bit set on all but the last.
void appendNumber(uint8_t*& out, uint32_t value) {
    while (value >= 0x80) {
        *out++ = static_cast<uint8_t>(value | 0x80);
        value >>= 7;
    }
    *out++ = static_cast<uint8_t>(value);
}

uint32_t readNumber(const uint8_t*& in) {
    uint32_t value = 0;
    for (int shift = 0;; shift += 7) {
        const uint8_t byte = *in++;
        value |= static_cast<uint32_t>(byte & 0x7f) << shift;
        if (!(byte & 0x80)) return value;
    }
}

}  // namespace

void SealedSearchTexts::addItem(size_t place) {
    if (place >= items_.size()) items_.resize(place + 1, false);
    items_[place] = true;
}

void SealedSearchTexts::addText(size_t place, std::span<const uint8_t> sealed, size_t times,
                                std::optional<std::string_view> device) {
    if (full_) return;
    auto keepNothing = [this] {
        full_ = true;
        blocks_ = {};
        entries_ = {};
    };
    if (place > UINT32_MAX || times > UINT32_MAX || sealed.size() > UINT32_MAX) return keepNothing();
    uint32_t deviceIndex = kNoDevice;
    if (device) {
        auto known = std::find(devices_.begin(), devices_.end(), *device);
        if (known == devices_.end()) known = devices_.insert(devices_.end(), std::string(*device));
        deviceIndex = static_cast<uint32_t>(known - devices_.begin());
    }
    uint8_t header[kMostHeaderBytes];
    uint8_t* headerEnd = header;
    if (sealed.size() < kLongHeader && times == 1 && deviceIndex == 0) {
        *headerEnd++ = static_cast<uint8_t>(sealed.size());  // the usual text: one byte
    } else {
        *headerEnd++ = kLongHeader;
        appendNumber(headerEnd, static_cast<uint32_t>(sealed.size()));
        appendNumber(headerEnd, static_cast<uint32_t>(times));
        appendNumber(headerEnd, deviceIndex + 1);  // 0: no device
    }
    const uint64_t size = static_cast<uint64_t>(headerEnd - header) + sealed.size();
    // A text that does not fit in what is left of a block begun starts the next one.
    uint64_t at = end_;
    const uint64_t used = at & (kBlockBytes - 1);
    if (used && size > kBlockBytes - used) at += kBlockBytes - used;
    // A text longer than a block has one of its own, as long as it, and the
    // places of the blocks it would have spanned.
    const uint64_t spanned = (size + kBlockBytes - 1) >> kBlockShift;
    const uint64_t next = size > kBlockBytes ? at + (spanned << kBlockShift) : at + size;
    if (next > UINT32_MAX) return keepNothing();
    entries_.push_back({static_cast<uint32_t>(place), static_cast<uint32_t>(at)});
    const size_t block = static_cast<size_t>(at >> kBlockShift);
    while (blocks_.size() <= block) blocks_.emplace_back();
    auto& bytes = blocks_[block];
    if (bytes.capacity() == 0) bytes.reserve(std::max<size_t>(kBlockBytes, static_cast<size_t>(size)));
    bytes.insert(bytes.end(), header, headerEnd);
    bytes.insert(bytes.end(), sealed.begin(), sealed.end());
    if (spanned > 1)
        while (blocks_.size() < block + spanned) blocks_.emplace_back();  // spanned by the long text
    end_ = next;
}

// Sorted in place: offsets keep the order in which an item's texts came.
void SealedSearchTexts::seal() { std::sort(entries_.begin(), entries_.end()); }

bool SealedSearchTexts::has(size_t place) const { return !full_ && place < items_.size() && items_[place]; }

SealedSearchTexts::Text SealedSearchTexts::textOf(const Entry& entry) const {
    const uint8_t* in = blocks_[entry.offset >> kBlockShift].data() + (entry.offset & (kBlockBytes - 1));
    uint32_t length = *in++, times = 1, device = 1;
    if (length == kLongHeader) {
        length = readNumber(in);
        times = readNumber(in);
        device = readNumber(in);
    }
    return {std::span<const uint8_t>(in, length), times,
            device == 0 ? std::nullopt : std::optional<std::string_view>(devices_[device - 1])};
}

}  // namespace kestrin
