#pragma once

#include <cstdint>
#include <span>
#include <string_view>

struct sqlite3_stmt;

namespace platform {

// One stored row read without making its object: the selected columns as the
// store holds them, by their place in the selection. Texts and bytes point
// into the store's own buffers and are valid only while the row is visited.
class StoredRow {
public:
    explicit StoredRow(sqlite3_stmt* statement) : statement_(statement) {}

    bool isNull(int column) const;
    // A text column's bytes; empty for a null column.
    std::string_view text(int column) const;
    // A blob column's bytes; empty for a null column.
    std::span<const uint8_t> bytes(int column) const;

private:
    sqlite3_stmt* statement_;
};

}  // namespace platform
