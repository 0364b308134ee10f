#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/coredata/NSAttributeDescription.h"
#include "platform/coredata/SharedTexts.h"
#include "platform/foundation/Value.h"

struct sqlite3_stmt;

namespace platform {

// The attribute values of one stored row in one buffer: a bit per attribute
// telling whether it holds a value, then for the cells that do a kind byte,
// then where each value ends (in one, two or four bytes each, the fewest
// that hold the row's length), then the values themselves, packed: an integer
// in the fewest bytes that hold it, a real in eight (or, when it is a whole
// number, as that integer), texts and bytes as they are. A null cell takes
// its bit only. Rows read together may keep a text that repeats among them
// once, in their SharedTexts, and hold its index (packed as an integer); a text that repeats an
// earlier cell of its own row holds that cell's index. Each column is read as its
// attribute's kind when the row is taken, so value() answers what
// SQLiteValue::read answered for the same column. An empty row (default)
// holds no attributes.
class CompactRow {
public:
    CompactRow() = default;
    CompactRow(CompactRow&&) noexcept = default;
    CompactRow& operator=(CompactRow&&) noexcept = default;
    CompactRow(const CompactRow&) = delete;
    CompactRow& operator=(const CompactRow&) = delete;

    // Reads `attributes.size()` columns of the statement's current row,
    // starting at column `first` (0-based), one per attribute in order. With
    // `shared`, texts repeated among the rows read with the same collection
    // are kept there once. With `columnOf` (one entry per attribute), the
    // cell of attribute i is read from column columnOf[i] instead, and left
    // null where that is negative.
    static CompactRow read(sqlite3_stmt* statement, int first, const std::vector<NSAttributeDescription>& attributes,
                           const std::shared_ptr<SharedTexts>& shared = nullptr, const int* columnOf = nullptr);

    bool empty() const { return count_ == 0; }
    size_t size() const { return count_; }

    // Accessors of cell `index` (< size()). A null cell reads as 0, 0.0 or
    // empty; text and bytes stay valid while the row lives and is not moved from.
    bool isNull(size_t index) const { return kind(index) == Kind::Null; }
    int64_t integer(size_t index) const;
    double real(size_t index) const;
    std::string_view text(size_t index) const;
    std::span<const uint8_t> bytes(size_t index) const;

    // Cell `index` as a general value of attribute kind `type`; null when the
    // cell is null or out of range.
    Value value(size_t index, NSAttributeType type) const;

private:
    // SameText: the text of an earlier cell of the row, by its index.
    enum class Kind : uint8_t { Null, Integer, Real, WholeReal, Text, Bytes, SharedText, SameText };

    size_t bitmapBytes() const { return (count_ + 7) / 8; }
    bool holds(size_t index) const { return (buffer_[index / 8] >> (index % 8)) & 1; }
    // The place of cell `index` (which holds a value) among the cells that do.
    size_t slot(size_t index) const;
    Kind kind(size_t index) const {
        return index < count_ && holds(index) ? static_cast<Kind>(buffer_[bitmapBytes() + slot(index)]) : Kind::Null;
    }
    // Where the value of the cell at `slot` starts and ends in the buffer.
    size_t end(size_t slot) const;
    size_t start(size_t slot) const { return slot == 0 ? dataStart() : end(slot - 1); }
    size_t dataStart() const { return bitmapBytes() + present_ * (1 + size_t{endBytes_}); }
    // The packed integer of the cell at `slot`, sign-extended.
    int64_t packedInteger(size_t slot) const;

    std::unique_ptr<uint8_t[]> buffer_;
    std::shared_ptr<const SharedTexts> shared_;  // only when a cell holds a shared text
    // SQLite's columns per table (at most 32,767) fit in 16 bits.
    uint16_t count_ = 0;
    uint16_t present_ = 0;  // cells that hold a value
    uint8_t endBytes_ = 2;  // bytes per value end: 1, 2 or 4
};

}  // namespace platform
