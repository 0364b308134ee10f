#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <thread>
#include <vector>

#include "crypto/ValueResealer.h"
#include "platform/coredata/NSManagedObject.h"
#include "platform/foundation/Bytes.h"
#include "platform/foundation/Value.h"

namespace kestrin {

// The sealed values of a slice of items (those of item i start at
// `firstOfItem[i]`), re-sealed from the old key to the new one on a few
// threads, each with its own keys set up once, while the caller stages the
// slice before. The values are read on the main thread and handed over whole.
class SliceResealing {
public:
    // One sealed value of a row, read on the main thread, re-sealed by a worker.
    struct SealedValue {
        std::shared_ptr<platform::NSManagedObject> row;
        const char* key;
        platform::Value stored;
        platform::Bytes resealed;
        ValueResealer::Outcome outcome = ValueResealer::Outcome::Failed;
    };

    SliceResealing(std::vector<SealedValue> values, std::vector<std::size_t> firstOfItem,
                   std::span<const uint8_t> oldKey, std::span<const uint8_t> newKey);
    SliceResealing(const SliceResealing&) = delete;
    SliceResealing& operator=(const SliceResealing&) = delete;

    // Waits for the workers; the values of item `index` of the slice.
    std::span<SealedValue> item(std::size_t index);

private:
    // Fewer values than that are not worth a thread more.
    static constexpr std::size_t kValuesPerThread = 64;
    std::vector<SealedValue> values_;
    std::vector<std::size_t> firstOfItem_;
    std::atomic<std::size_t> next_{0};
    std::vector<std::jthread> workers_;
};

}  // namespace kestrin
