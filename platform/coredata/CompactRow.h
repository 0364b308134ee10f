#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/coredata/NSAttributeDescription.h"
#include "platform/foundation/Value.h"

struct sqlite3_stmt;

namespace platform {

// The attribute values of one stored row in one buffer: a fixed cell per
// attribute (integer or real inline, text and bytes by offset into the same
// buffer) and a kind tag per cell. Each column is read as its attribute's kind
// when the row is taken, so value() answers what SQLiteValue::read answered
// for the same column. An empty row (default) holds no attributes.
class CompactRow {
public:
    CompactRow() = default;
    CompactRow(CompactRow&&) noexcept = default;
    CompactRow& operator=(CompactRow&&) noexcept = default;
    CompactRow(const CompactRow&) = delete;
    CompactRow& operator=(const CompactRow&) = delete;

    // Reads `attributes.size()` columns of the statement's current row,
    // starting at column `first` (0-based), one per attribute in order.
    static CompactRow read(sqlite3_stmt* statement, int first, const std::vector<NSAttributeDescription>& attributes);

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
    enum class Kind : uint8_t { Null, Integer, Real, Text, Bytes };
    struct Cell {
        uint64_t bits;  // the integer, the real's bits, or offset << 32 | length
    };

    Kind kind(size_t index) const { return static_cast<Kind>(buffer_[count_ * sizeof(Cell) + index]); }
    Cell cell(size_t index) const;

    std::unique_ptr<uint8_t[]> buffer_;
    uint32_t count_ = 0;
};

}  // namespace platform
