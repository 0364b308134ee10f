#include "platform/coredata/CompactRow.h"

#include <sqlite3.h>

#include <cstring>
#include <limits>

namespace platform {

namespace {

// What a column of an attribute kind is read as: the conversion SQLite
// applies for the matching sqlite3_column_* call.
enum class Read { Integer, Real, Text, Bytes };

Read readOf(NSAttributeType type) {
    switch (type) {
        case NSAttributeType::Integer64:
        case NSAttributeType::Boolean:
            return Read::Integer;
        case NSAttributeType::Double:
        case NSAttributeType::Date:
            return Read::Real;
        case NSAttributeType::String:
            return Read::Text;
        case NSAttributeType::Binary:
            return Read::Bytes;
    }
    return Read::Bytes;
}

}  // namespace

CompactRow CompactRow::read(sqlite3_stmt* st, int first, const std::vector<NSAttributeDescription>& attributes) {
    CompactRow row;
    const size_t n = attributes.size();
    if (n == 0) return row;
    // The heads: cells, then one kind byte per cell, padded so that the
    // texts and bytes that follow start on a cell boundary.
    const size_t head = ((n * sizeof(Cell) + n + sizeof(Cell) - 1) / sizeof(Cell)) * sizeof(Cell);
    // Texts and bytes are converted first (the pointers SQLite answers stay
    // valid until the next conversion of the same column), to size the buffer.
    // Null-ness is taken before any conversion: a column's type is undefined after one.
    // Scratch kept per thread: a fetch reads many rows of the same width.
    thread_local std::vector<std::pair<const void*, size_t>> spans;
    thread_local std::vector<char> null;
    spans.assign(n, {nullptr, 0});
    null.assign(n, 0);
    size_t tail = 0;
    for (size_t i = 0; i < n; ++i) {
        const int column = first + static_cast<int>(i);
        null[i] = sqlite3_column_type(st, column) == SQLITE_NULL;
        if (null[i]) continue;
        const Read how = readOf(attributes[i].attributeType());
        if (how == Read::Text) {
            const void* p = sqlite3_column_text(st, column);
            spans[i] = {p, static_cast<size_t>(sqlite3_column_bytes(st, column))};
        } else if (how == Read::Bytes) {
            const void* p = sqlite3_column_blob(st, column);
            spans[i] = {p, static_cast<size_t>(sqlite3_column_bytes(st, column))};
        } else {
            continue;
        }
        tail += spans[i].second;
    }
    // Offsets and lengths are 32-bit: SQLite's own limit on a value is 1 GB.
    if (head + tail > std::numeric_limits<uint32_t>::max()) return row;
    row.buffer_ = std::make_unique_for_overwrite<uint8_t[]>(head + tail);
    row.count_ = static_cast<uint32_t>(n);
    uint8_t* kinds = row.buffer_.get() + n * sizeof(Cell);
    std::memset(kinds, 0, head - n * sizeof(Cell));
    size_t offset = head;
    for (size_t i = 0; i < n; ++i) {
        const int column = first + static_cast<int>(i);
        Cell c{0};
        Kind k = Kind::Null;
        if (!null[i]) {
            switch (readOf(attributes[i].attributeType())) {
                case Read::Integer:
                    k = Kind::Integer;
                    c.bits = static_cast<uint64_t>(sqlite3_column_int64(st, column));
                    break;
                case Read::Real: {
                    k = Kind::Real;
                    const double d = sqlite3_column_double(st, column);
                    std::memcpy(&c.bits, &d, sizeof d);
                    break;
                }
                case Read::Text:
                case Read::Bytes: {
                    k = readOf(attributes[i].attributeType()) == Read::Text ? Kind::Text : Kind::Bytes;
                    const auto [p, length] = spans[i];
                    if (length) std::memcpy(row.buffer_.get() + offset, p, length);
                    c.bits = (static_cast<uint64_t>(offset) << 32) | length;
                    offset += length;
                    break;
                }
            }
        }
        std::memcpy(row.buffer_.get() + i * sizeof(Cell), &c, sizeof c);
        kinds[i] = static_cast<uint8_t>(k);
    }
    return row;
}

CompactRow::Cell CompactRow::cell(size_t index) const {
    Cell c;
    std::memcpy(&c, buffer_.get() + index * sizeof(Cell), sizeof c);
    return c;
}

int64_t CompactRow::integer(size_t index) const {
    return kind(index) == Kind::Integer ? static_cast<int64_t>(cell(index).bits) : 0;
}

double CompactRow::real(size_t index) const {
    if (kind(index) != Kind::Real) return 0.0;
    double d;
    const uint64_t bits = cell(index).bits;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

std::string_view CompactRow::text(size_t index) const {
    if (kind(index) != Kind::Text) return {};
    const uint64_t bits = cell(index).bits;
    return {reinterpret_cast<const char*>(buffer_.get()) + (bits >> 32), static_cast<size_t>(bits & 0xffffffffu)};
}

std::span<const uint8_t> CompactRow::bytes(size_t index) const {
    if (kind(index) != Kind::Bytes) return {};
    const uint64_t bits = cell(index).bits;
    return {buffer_.get() + (bits >> 32), static_cast<size_t>(bits & 0xffffffffu)};
}

Value CompactRow::value(size_t index, NSAttributeType type) const {
    if (index >= count_ || isNull(index)) return Value();
    switch (type) {
        case NSAttributeType::Integer64:
            return Value(static_cast<long long>(integer(index)));
        case NSAttributeType::Boolean:
            return Value(integer(index) != 0);
        case NSAttributeType::Double:
            return Value(real(index));
        case NSAttributeType::Date:
            return Value(Date::fromTimeIntervalSinceReferenceDate(real(index)));
        case NSAttributeType::String:
            return Value(std::string(text(index)));
        case NSAttributeType::Binary: {
            auto b = bytes(index);
            return Value(Bytes(b.begin(), b.end()));
        }
    }
    return Value();
}

}  // namespace platform
