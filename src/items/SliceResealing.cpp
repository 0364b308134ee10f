/*
 * Re-seals values on worker threads that start in the constructor and draw indexes from one shared
 * counter, until item joins them and hands out results. The key spans are captured without copying
 * their bytes, so the caller's keys must outlive the workers.
 */
#include "items/SliceResealing.h"

#include <algorithm>

#include "platform/dispatch/ProcessorCount.h"

namespace kestrin {

SliceResealing::SliceResealing(std::vector<SealedValue> values, std::vector<std::size_t> firstOfItem,
                               std::span<const uint8_t> oldKey, std::span<const uint8_t> newKey)
    : values_(std::move(values)), firstOfItem_(std::move(firstOfItem)) {
    // 130 values allow at most 130 / 64 + 1 = 3 threads.
    const std::size_t threads =
        std::min<std::size_t>(platform::processorsOfThisProcess(), values_.size() / kValuesPerThread + 1);
    for (std::size_t t = 0; t < threads; ++t)
        workers_.emplace_back([this, oldKey, newKey] {
            ValueResealer resealer(oldKey, newKey);
            for (std::size_t i = next_++; i < values_.size(); i = next_++) {
                const platform::Bytes* sealed = values_[i].stored.data();
                values_[i].outcome = resealer.reseal(*sealed, values_[i].resealed);
            }
        });
}

std::span<SliceResealing::SealedValue> SliceResealing::item(std::size_t index) {
    // Results may be read only after this join; later calls find no workers left.
    workers_.clear();  // joined here
    const std::size_t end = index + 1 < firstOfItem_.size() ? firstOfItem_[index + 1] : values_.size();
    return std::span<SealedValue>(values_).subspan(firstOfItem_[index], end - firstOfItem_[index]);
}

}  // namespace kestrin
