#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/coredata/CompactRow.h"

namespace platform {

// Objects fetched together holding only some of their attributes: which
// ones (by attribute index), and the keys of the objects, whose other
// attributes the first access to one of them reads for them all in one query.
struct PartialBatch {
    std::shared_ptr<const std::vector<bool>> held;
    std::vector<int64_t> keys;
    bool filled = false;
};

// The stored row of an object fetched with some of its attributes: those
// cells, then once read, the other ones. Both rows have a cell per
// attribute; each leaves the other's cells null. The first is never
// replaced while the object holds it, so that what it answered in place
// stays valid when the rest is read.
struct PartialRow {
    CompactRow held;
    CompactRow rest;  // empty until its batch is filled (and when the row was gone by then)
    std::shared_ptr<PartialBatch> batch;
};

}  // namespace platform
