#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

struct sqlite3_stmt;

namespace platform {

class NSManagedObject;

// One stored row read without making its object: the selected columns as the
// store holds them, by their place in the selection. A row of an object the
// context holds answers the object's attributes as they are now instead.
// Texts and bytes point into the store's (or the object's) own buffers and
// are valid only while the row is visited.
class StoredRow {
public:
    // The statement's current row, its columns counted from `first`.
    explicit StoredRow(sqlite3_stmt* statement, int first = 0) : statement_(statement), first_(first) {}
    // The attributes of `object` at the entity's `attributes` indexes, by
    // their place in that list. A text attribute answers text only, a data
    // attribute bytes only, an integer or boolean attribute integer only.
    StoredRow(const NSManagedObject& object, std::span<const size_t> attributes)
        : object_(&object), attributes_(attributes) {}

    bool isNull(int column) const;
    // A text column's bytes; empty for a null column.
    std::string_view text(int column) const;
    // A blob column's bytes; empty for a null column.
    std::span<const uint8_t> bytes(int column) const;
    // An integer column; 0 for a null column.
    int64_t integer(int column) const;

private:
    sqlite3_stmt* statement_ = nullptr;
    int first_ = 0;
    const NSManagedObject* object_ = nullptr;
    std::span<const size_t> attributes_;
};

}  // namespace platform
