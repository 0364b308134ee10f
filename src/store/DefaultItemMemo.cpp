/*
 * Remembers looked-up default items for one stamp of the store: find answers only at that same
 * stamp, and remember empties the map when the stamp changes.
 */
#include "store/DefaultItemMemo.h"

#include "platform/dispatch/MainQueueCheck.h"
#include "store/ITEM.h"

namespace kestrin {

std::shared_ptr<ITEM> DefaultItemMemo::find(const Names& names, const std::optional<Stamp>& stamp) const {
    platform::assertMainQueue();
    if (!stamp || !stamp_ || !(*stamp == *stamp_)) return nullptr;
    auto found = items_.find(names);
    return found == items_.end() ? nullptr : found->second;
}

void DefaultItemMemo::remember(const Names& names, std::shared_ptr<ITEM> item, const std::optional<Stamp>& stamp) {
    platform::assertMainQueue();
    if (!stamp || !stamp_ || !(*stamp == *stamp_)) items_.clear();
    stamp_ = stamp;
    // A missing item is not stored, so that lookup is repeated.
    if (stamp && item) items_[names] = std::move(item);
}

}  // namespace kestrin
