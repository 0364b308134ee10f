/*
 * Finds the objects of a binary property list from the trailer, its last 32 bytes. A table exists
 * only once read has checked the trailer's numbers, and the other methods lean on those checks:
 * number itself tests no bounds, so whoever calls it must have proved the range.
 */
#include "platform/foundation/BinaryPropertyListTable.h"

namespace platform {
namespace {

constexpr std::size_t kHeaderSize = 8;    // "bplist00"
constexpr std::size_t kTrailerSize = 32;  // 6 unused, 2 sizes, 3 eight-byte numbers

}  // namespace

std::optional<BinaryPropertyListTable> BinaryPropertyListTable::read(std::span<const uint8_t> bytes) {
    const std::size_t size = bytes.size();
    if (size < kHeaderSize + kTrailerSize) return std::nullopt;
    BinaryPropertyListTable table(bytes);
    const std::size_t trailer = size - kTrailerSize;
    table.offsetSize_ = bytes[trailer + 6];
    table.referenceSize_ = bytes[trailer + 7];
    table.objectCount_ = table.number(trailer + 8, 8);
    table.topObject_ = table.number(trailer + 16, 8);
    table.tableOffset_ = table.number(trailer + 24, 8);
    // The order matters: the size is known not to be zero before it divides, and the offset not to
    // pass the trailer before it is subtracted. Dividing the room, rather than multiplying the
    // count, cannot overflow.
    if (table.offsetSize_ < 1 || table.offsetSize_ > 8 || table.tableOffset_ < kHeaderSize ||
        table.tableOffset_ > trailer || table.objectCount_ > (trailer - table.tableOffset_) / table.offsetSize_)
        return std::nullopt;
    return table;
}

std::optional<uint64_t> BinaryPropertyListTable::offsetOf(uint64_t index) const {
    const uint64_t at = number(tableOffset_ + index * offsetSize_, offsetSize_);
    if (at < kHeaderSize || at >= bytes_.size()) return std::nullopt;
    return at;
}

std::optional<BinaryPropertyListTable::Counted> BinaryPropertyListTable::countAt(uint64_t at) const {
    const std::size_t size = bytes_.size();
    uint64_t count = bytes_[at] & 0x0F;
    uint64_t start = at + 1;
    if (count == 0x0F) {
        // The count follows as an integer object of 1, 2, 4 or 8 bytes.
        if (start >= size || (bytes_[start] >> 4) != 0x1 || (bytes_[start] & 0x0F) > 3) return std::nullopt;
        const uint64_t width = uint64_t{1} << (bytes_[start] & 0x0F);
        if (width > size - start - 1) return std::nullopt;
        // Example: marker 0x5F, then 0x10 0x14, gives width 1, count 20 and contents at `at` + 3.
        count = number(start + 1, width);
        start += 1 + width;
    }
    // The count is not compared with the bytes left; callers do that.
    if (start > size) return std::nullopt;
    return Counted{start, count};
}

uint64_t BinaryPropertyListTable::number(uint64_t at, uint64_t width) const {
    uint64_t value = 0;
    for (uint64_t i = 0; i < width; ++i) value = (value << 8) | bytes_[at + i];
    return value;
}

}  // namespace platform
