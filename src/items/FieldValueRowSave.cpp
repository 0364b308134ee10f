/*
 * Writes or deletes value rows through private contexts, apart from the shared context the rows
 * live in. Both entry points walk the rows, keep one private context per shared context in a map,
 * and look up each row's stored twin there by primary key. Changes are made on the twins first,
 * and saving starts only after the walk, so a failed fetch returns before anything reaches the
 * store. Deletion has one more stage, in which the shared context drops the rows after the saves.
 */
#include "items/FieldValueRowSave.h"

#include <map>

#include "platform/coredata/NSManagedObjectContext.h"
#include "store/FIELD_VALUE.h"
#include "store/ITEM.h"

namespace kestrin::FieldValueRowSave {

namespace {

using Context = platform::NSManagedObjectContext;

// A private context over the same store file.
std::shared_ptr<Context> privateContextFor(const FIELD_VALUE& row) {
    auto shared = row.managedObjectContext();
    if (!shared || !shared->persistentStoreCoordinator()) return nullptr;
    auto context = std::make_shared<Context>(platform::NSManagedObjectContextConcurrencyType::Confinement);
    // Sharing the coordinator gives access to the same store, while the unsaved changes of the
    // other context stay out of this one.
    context->setPersistentStoreCoordinator(shared->persistentStoreCoordinator());
    return context;
}

// The stored twin of `row` in the private context: the row of the same owner
// and name with the same primary key. Null when the store does not hold it.
std::shared_ptr<platform::NSManagedObject> storedTwin(Context& context, const FIELD_VALUE& row,
                                                      platform::Error* error) {
    auto owner = row.ITEM();
    // With an owner, the fetch brings in all of its rows and the name plays no part. The name
    // narrows the search only for rows without an owner. In both cases the primary key decides
    // below.
    auto predicate =
        owner ? platform::NSPredicate::predicateWithFormat("ITEM == %@", {platform::NSPredicateArgument(owner)})
              : platform::NSPredicate::predicateWithFormat("ITEM == nil AND FIELD_NAME == %@",
                                                           {platform::Value(row.FIELD_NAME().value_or(""))});
    platform::NSFetchRequest request(FIELD_VALUE::kEntityName);
    request.setPredicate(predicate);
    auto found = context.executeFetchRequest(request, error);
    if (!found) return nullptr;
    for (auto& candidate : *found)
        if (candidate->objectID().primaryKey == row.objectID().primaryKey) return candidate;
    return nullptr;
}

bool isStored(const FIELD_VALUE& row) { return !row.isInserted() && row.managedObjectContext(); }

}  // namespace

bool saveAttributes(const std::vector<std::shared_ptr<FIELD_VALUE>>& rows, const std::vector<std::string>& keys,
                    platform::Error* error) {
    std::map<Context*, std::shared_ptr<Context>> contexts;
    for (const auto& row : rows) {
        if (!row || !isStored(*row)) continue;
        // Held by reference, so the assignment on the next line fills the map and later rows of
        // the same context reuse it.
        auto& chosen = contexts[row->managedObjectContext().get()];
        if (!chosen) chosen = privateContextFor(*row);
        if (!chosen) continue;
        platform::Error fetchError;
        auto twin = storedTwin(*chosen, *row, &fetchError);
        if (!twin) {
            // A null twin alone is ambiguous. A filled error domain marks a fetch that failed, an
            // empty one a row that is not in the store.
            if (!fetchError.domain.empty()) return platform::fail(error, fetchError);
            continue;  // deleted meanwhile: nothing left to update
        }
        // Only the named attributes are copied, from the row in memory to its twin. Edits to its
        // other attributes stay pending in the shared context.
        for (const auto& key : keys) twin->setValue(row->valueForKey(key), key);
    }
    for (auto& [shared, context] : contexts)
        if (!context->save(error)) return false;
    return true;
}

bool deleteRows(const std::vector<std::shared_ptr<FIELD_VALUE>>& rows, platform::Error* error) {
    std::map<Context*, std::shared_ptr<Context>> contexts;
    for (const auto& row : rows) {
        // Rows not yet stored have no twin to delete, but the last loop still removes them from
        // their shared context.
        if (!row || !isStored(*row)) continue;
        auto& chosen = contexts[row->managedObjectContext().get()];
        if (!chosen) chosen = privateContextFor(*row);
        if (!chosen) continue;
        platform::Error fetchError;
        if (auto twin = storedTwin(*chosen, *row, &fetchError))
            chosen->deleteObject(twin);
        else if (!fetchError.domain.empty())
            return platform::fail(error, fetchError);
    }
    // Has to precede the removal from the shared context: a refused save returns here, with the
    // rows in memory still untouched.
    for (auto& [shared, context] : contexts)
        if (!context->save(error)) return false;
    // The store no longer holds them: the shared context lets them go too.
    for (const auto& row : rows)
        if (row)
            if (auto shared = row->managedObjectContext()) shared->deleteObject(row);
    return true;
}

}  // namespace kestrin::FieldValueRowSave
