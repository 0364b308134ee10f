#include "ui/browse/CategoryItemChange.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

#include "items/CategoryInteractionController.h"
#include "items/ItemInterationController.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/coredata/NSPredicate.h"
#include "platform/coredata/NSSortDescriptor.h"
#include "platform/coredata/PredicateEvaluator.h"
#include "platform/coredata/ValueComparison.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/ITEM.h"

namespace kestrin {

namespace {

// One item of the new list with what the fetch orders it by.
struct Entry {
    size_t store = 0;
    platform::Value key;
    int64_t primaryKey = 0;
    ItemICList::Controller controller;
    std::shared_ptr<ITEM> record;
};

}  // namespace

std::optional<ItemICList> CategoryItemChange::apply(const CategoryInteractionController& category,
                                                    const ItemICList& before, const std::string& itemID) {
    platform::assertMainQueue();
    if (category.informationIsNotAvailable()) return ItemICList();
    std::vector<std::shared_ptr<ContextObject>> stores;
    std::vector<const platform::NSManagedObjectContext*> contexts;
    for (const auto& store : category.listOfContext()) {
        auto context = store ? store->moc() : nullptr;
        if (!context) continue;
        stores.push_back(store);
        contexts.push_back(context.get());
    }
    const auto sort = category.sortDescriptor();
    const std::string key = sort.key();

    std::vector<Entry> entries;
    entries.reserve(before.size() + 1);
    for (size_t place = 0; place < before.size(); ++place) {
        const auto& record = before.item(place);
        // Deleted records are answered by no fetch.
        if (!record || !record->hasManagedObjectContext()) continue;
        const auto context = record->managedObjectContext();
        const auto at = std::find(contexts.begin(), contexts.end(), context.get());
        if (at == contexts.end()) return std::nullopt;
        if (record->ITEM_IDInPlace() == std::string_view(itemID)) continue;
        entries.push_back({static_cast<size_t>(at - contexts.begin()), record->valueForKey(key),
                           record->objectID().primaryKey, before.madeAt(place), record});
    }
    const size_t kept = entries.size();
    // The changed item, looked up alone in each store, kept where the
    // category's query still matches it.
    const auto lookUp = platform::NSPredicate::predicateWithFormat("ITEM_ID==%@", {platform::Value(itemID)});
    for (size_t s = 0; s < stores.size(); ++s) {
        auto found = ContextManagement::sharedInstance()->itemInContext(*stores[s], lookUp,
                                                                        std::vector<platform::NSSortDescriptor>{});
        if (!found) return std::nullopt;
        const auto query = category.queryPredicateInContext(*stores[s]);
        for (const auto& record : *found) {
            if (!record || (query && !platform::PredicateEvaluator::evaluate(query->root(), *record))) continue;
            entries.push_back({s, record->valueForKey(key), record->objectID().primaryKey, nullptr, record});
        }
    }
    // The fetch's order: store after store, the sort key, then insertion.
    const auto precedes = [&](const Entry& a, const Entry& b) {
        if (a.store != b.store) return a.store < b.store;
        const int c = platform::ValueComparison::sortOrder(a.key, b.key);
        if (c != 0) return sort.ascending() ? c < 0 : c > 0;
        return a.primaryKey < b.primaryKey;
    };
    // The items kept are most often still in that order (only the changed
    // one moved): the changed item is then merged in, which orders the list
    // exactly as sorting it all would.
    const auto keptEnd = entries.begin() + static_cast<std::ptrdiff_t>(kept);
    if (std::is_sorted(entries.begin(), keptEnd, precedes)) {
        std::stable_sort(keptEnd, entries.end(), precedes);
        std::inplace_merge(entries.begin(), keptEnd, entries.end(), precedes);
    } else {
        std::stable_sort(entries.begin(), entries.end(), precedes);
    }
    // Items without a controller before get theirs when first asked for.
    std::vector<std::shared_ptr<ITEM>> records;
    std::vector<ItemICList::Controller> controllers;
    records.reserve(entries.size());
    controllers.reserve(entries.size());
    for (auto& entry : entries) {
        records.push_back(std::move(entry.record));
        controllers.push_back(std::move(entry.controller));
    }
    return ItemICList::withItemsAndMade(std::move(records), std::move(controllers));
}

}  // namespace kestrin
