#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace platform {

// The trailer and offset table of a binary property list ("bplist00"), read
// where they lie, and the objects they name, for the scanners that look at a
// document before the property-list library does. Every position answered
// lies inside the bytes.
class BinaryPropertyListTable {
public:
    // Where an object's contents start and how many units it counts (bytes
    // of a text, references of a container).
    struct Counted {
        uint64_t start = 0;
        uint64_t count = 0;
    };

    // The table of `bytes`; nothing when the trailer or the table lies
    // outside them.
    static std::optional<BinaryPropertyListTable> read(std::span<const uint8_t> bytes);

    uint64_t objectCount() const { return objectCount_; }
    uint64_t topObject() const { return topObject_; }
    uint64_t referenceSize() const { return referenceSize_; }
    // Where object `index` (< objectCount) starts; nothing when outside the bytes.
    std::optional<uint64_t> offsetOf(uint64_t index) const;
    // The count of the object starting at `at`, from the low half of its
    // marker or from the integer object that follows it; nothing when that
    // integer lies outside the bytes.
    std::optional<Counted> countAt(uint64_t at) const;
    // The unsigned big-endian number of `width` bytes at `at`.
    uint64_t number(uint64_t at, uint64_t width) const;

private:
    explicit BinaryPropertyListTable(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    std::span<const uint8_t> bytes_;
    uint64_t offsetSize_ = 0;
    uint64_t referenceSize_ = 0;
    uint64_t objectCount_ = 0;
    uint64_t topObject_ = 0;
    uint64_t tableOffset_ = 0;
};

}  // namespace platform
