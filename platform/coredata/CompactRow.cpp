#include "platform/coredata/CompactRow.h"

#include <sqlite3.h>

#include <bit>
#include <cmath>
#include <cstdint>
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

// The fewest bytes (1, 2, 4 or 8) that hold `v` sign-extended.
size_t packedWidth(int64_t v) {
    if (v >= INT8_MIN && v <= INT8_MAX) return 1;
    if (v >= INT16_MIN && v <= INT16_MAX) return 2;
    if (v >= INT32_MIN && v <= INT32_MAX) return 4;
    return 8;
}

// Whether a real is a whole number that an integer holds exactly (and is
// not the negative zero, whose sign the integer would lose).
bool isWhole(double d, int64_t& whole) {
    constexpr double kLimit = 9007199254740992.0;  // 2^53: every whole number below is exact
    if (!(d > -kLimit && d < kLimit)) return false;
    whole = static_cast<int64_t>(d);
    return static_cast<double>(whole) == d && !(whole == 0 && std::signbit(d));
}

// A column's value as it is packed into a row.
struct Packed {
    uint8_t kind = 0;
    int64_t integer = 0;        // Integer and WholeReal
    double real = 0;            // Real
    const void* data = nullptr;  // Text and Bytes
    size_t length = 0;          // the packed length in bytes
};

}  // namespace

CompactRow CompactRow::read(sqlite3_stmt* st, int first, const std::vector<NSAttributeDescription>& attributes,
                            const std::shared_ptr<SharedTexts>& shared, const int* columnOf) {
    CompactRow row;
    const size_t n = attributes.size();
    if (n == 0 || n > UINT16_MAX) return row;
    // Each column is converted once, before the buffer is sized (the pointers
    // SQLite answers stay valid until the next conversion of the same column).
    // Null-ness is taken before any conversion: a column's type is undefined
    // after one. Scratch kept per thread: a fetch reads many rows of the same width.
    thread_local std::vector<Packed> cells;
    cells.assign(n, Packed{});
    size_t data = 0, present = 0;
    bool sharing = false;
    for (size_t i = 0; i < n; ++i) {
        const int column = columnOf ? columnOf[i] : first + static_cast<int>(i);
        Packed& c = cells[i];
        c.kind = static_cast<uint8_t>(Kind::Null);
        if (column < 0) continue;
        // The cell's value, read through its own accessors: the same
        // conversions as the sqlite3_column_* calls, with one call into the
        // statement per cell instead of two or three. A statement is read by
        // one thread at a time (stores open their connections without
        // SQLite's mutex), so the value needs no mutex of its own.
        sqlite3_value* value = sqlite3_column_value(st, column);
        if (sqlite3_value_type(value) == SQLITE_NULL) continue;
        switch (readOf(attributes[i].attributeType())) {
            case Read::Integer:
                c.kind = static_cast<uint8_t>(Kind::Integer);
                c.integer = sqlite3_value_int64(value);
                c.length = packedWidth(c.integer);
                break;
            case Read::Real:
                c.real = sqlite3_value_double(value);
                if (isWhole(c.real, c.integer)) {
                    c.kind = static_cast<uint8_t>(Kind::WholeReal);
                    c.length = packedWidth(c.integer);
                } else {
                    c.kind = static_cast<uint8_t>(Kind::Real);
                    c.length = sizeof(double);
                }
                break;
            case Read::Text: {
                c.kind = static_cast<uint8_t>(Kind::Text);
                c.data = sqlite3_value_text(value);
                c.length = static_cast<size_t>(sqlite3_value_bytes(value));
                const auto index =
                    shared ? shared->share(i, {static_cast<const char*>(c.data), c.length}) : std::nullopt;
                if (index) {
                    c.kind = static_cast<uint8_t>(Kind::SharedText);
                    c.integer = *index;
                    c.length = packedWidth(c.integer);
                    sharing = true;
                    break;
                }
                // A text an earlier cell of the row holds (an identifier kept twice) is kept once.
                for (size_t earlier = 0; earlier < i; ++earlier) {
                    const Packed& e = cells[earlier];
                    if (static_cast<Kind>(e.kind) != Kind::Text || e.length != c.length || c.length <= 2 ||
                        std::memcmp(e.data, c.data, c.length) != 0)
                        continue;
                    c.kind = static_cast<uint8_t>(Kind::SameText);
                    c.integer = static_cast<int64_t>(earlier);
                    c.length = packedWidth(c.integer);
                    break;
                }
                break;
            }
            case Read::Bytes:
                c.kind = static_cast<uint8_t>(Kind::Bytes);
                c.data = sqlite3_value_blob(value);
                c.length = static_cast<size_t>(sqlite3_value_bytes(value));
                break;
        }
        data += c.length;
        ++present;
    }
    // Ends take one byte each while the whole row fits in 255 bytes, two
    // below 64 KiB, four above; SQLite's own limit on a value is 1 GB.
    const size_t bitmap = (n + 7) / 8;
    const uint8_t endBytes = bitmap + present * 2 + data <= UINT8_MAX    ? 1
                             : bitmap + present * 3 + data <= UINT16_MAX ? 2
                                                                          : 4;
    const size_t head = bitmap + present * (1 + size_t{endBytes});
    if (head + data > std::numeric_limits<uint32_t>::max()) return row;
    row.buffer_ = std::make_unique_for_overwrite<uint8_t[]>(head + data);
    row.count_ = static_cast<uint16_t>(n);
    row.present_ = static_cast<uint16_t>(present);
    row.endBytes_ = endBytes;
    if (sharing) row.shared_ = shared;
    uint8_t* buffer = row.buffer_.get();
    std::memset(buffer, 0, bitmap);
    uint8_t* kinds = buffer + bitmap;
    uint8_t* ends = kinds + present;
    size_t offset = head, slot = 0;
    for (size_t i = 0; i < n; ++i) {
        const Packed& c = cells[i];
        if (static_cast<Kind>(c.kind) == Kind::Null) continue;
        buffer[i / 8] = static_cast<uint8_t>(buffer[i / 8] | (1u << (i % 8)));
        kinds[slot] = c.kind;
        switch (static_cast<Kind>(c.kind)) {
            case Kind::Null:
                break;
            case Kind::Integer:
            case Kind::WholeReal:
            case Kind::SharedText:
            case Kind::SameText:
                // Little-endian, the low bytes first: the reader sign-extends.
                for (size_t b = 0; b < c.length; ++b)
                    buffer[offset + b] = static_cast<uint8_t>(static_cast<uint64_t>(c.integer) >> (8 * b));
                break;
            case Kind::Real:
                std::memcpy(buffer + offset, &c.real, sizeof c.real);
                break;
            case Kind::Text:
            case Kind::Bytes:
                if (c.length) std::memcpy(buffer + offset, c.data, c.length);
                break;
        }
        offset += c.length;
        // Little-endian, as the reader puts it back together.
        for (size_t b = 0; b < endBytes; ++b)
            ends[slot * endBytes + b] = static_cast<uint8_t>(static_cast<uint64_t>(offset) >> (8 * b));
        ++slot;
    }
    return row;
}

size_t CompactRow::slot(size_t index) const {
    // The set bits below `index`, a word at a time.
    size_t below = 0, byte = 0;
    for (; byte + 8 <= index / 8; byte += 8) {
        uint64_t word;
        std::memcpy(&word, buffer_.get() + byte, 8);
        below += static_cast<size_t>(std::popcount(word));
    }
    for (; byte < index / 8; ++byte) below += static_cast<size_t>(std::popcount(buffer_[byte]));
    const auto partial = static_cast<uint8_t>(buffer_[index / 8] & ((1u << (index % 8)) - 1));
    return below + static_cast<size_t>(std::popcount(partial));
}

size_t CompactRow::end(size_t slot) const {
    const uint8_t* at = buffer_.get() + bitmapBytes() + present_ + slot * endBytes_;
    switch (endBytes_) {
        case 1:
            return at[0];
        case 2:
            return size_t{at[0]} | size_t{at[1]} << 8;
        default:
            return size_t{at[0]} | size_t{at[1]} << 8 | size_t{at[2]} << 16 | size_t{at[3]} << 24;
    }
}

int64_t CompactRow::packedInteger(size_t slot) const {
    const size_t from = start(slot);
    const size_t length = end(slot) - from;
    uint64_t bits = 0;
    for (size_t b = 0; b < length; ++b) bits |= static_cast<uint64_t>(buffer_[from + b]) << (8 * b);
    if (length < 8 && length > 0) {
        const uint64_t sign = uint64_t{1} << (8 * length - 1);
        bits = (bits ^ sign) - sign;  // sign-extends the top packed bit
    }
    return static_cast<int64_t>(bits);
}

int64_t CompactRow::integer(size_t index) const {
    return kind(index) == Kind::Integer ? packedInteger(slot(index)) : 0;
}

double CompactRow::real(size_t index) const {
    switch (kind(index)) {
        case Kind::WholeReal:
            return static_cast<double>(packedInteger(slot(index)));
        case Kind::Real: {
            double d;
            std::memcpy(&d, buffer_.get() + start(slot(index)), sizeof d);
            return d;
        }
        default:
            return 0.0;
    }
}

std::string_view CompactRow::text(size_t index) const {
    const Kind k = kind(index);
    if (k == Kind::SharedText) return shared_->at(static_cast<uint32_t>(packedInteger(slot(index))));
    if (k == Kind::SameText) return text(static_cast<size_t>(packedInteger(slot(index))));
    if (k != Kind::Text) return {};
    const size_t at = slot(index);
    const size_t from = start(at);
    return {reinterpret_cast<const char*>(buffer_.get()) + from, end(at) - from};
}

std::span<const uint8_t> CompactRow::bytes(size_t index) const {
    if (kind(index) != Kind::Bytes) return {};
    const size_t at = slot(index);
    const size_t from = start(at);
    return {buffer_.get() + from, end(at) - from};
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
