#pragma once

#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"

namespace kestrin {

class ContextObject;
class ItemInterationController;

// Commits many new, changed or deleted items of one store together, for
// imports, copies and moves. The items go in chunks of a bounded size, so
// that a batch of any length holds only one chunk's files and records in
// memory; each chunk is durable and all or nothing as a batch of its own
// (the changes of the later chunks' items are kept out of the store's
// context until their chunk, so that no earlier transaction writes them):
// each item's documents are written (or, for a deletion, removed) as in its
// own commit, by worker threads while the main thread prepares the next
// items; every file of the chunk is then made durable in one pass and
// reaches its name by one rename (so each file is either old or new), the
// chunk's folders are synced once and its records saved in one store
// transaction. Main thread only, like the single commit.
class ItemBatchCommit {
public:
    struct Failure {
        std::shared_ptr<ItemInterationController> item;
        std::string itemID;
        platform::Error error;
    };
    struct Result {
        // Saved in the store, in the order given.
        std::vector<std::shared_ptr<ItemInterationController>> committed;
        // Not saved: their changes are set aside until each one's next commit
        // (a new item goes back to its creation state), so no later save of
        // the store can write them without their documents.
        std::vector<Failure> failed;
        // Nothing to commit (unchanged or unavailable): left as they were.
        std::vector<std::shared_ptr<ItemInterationController>> unchanged;
    };

    // Items per chunk: large enough that a chunk's one transaction and one
    // pass over its folders cost little per item, small enough to keep a
    // chunk's memory small.
    static constexpr std::size_t kItemsPerChunk = 1000;

    // Commits the items (an item given twice counts once), `itemsPerChunk`
    // at a time (each chunk saved before the next is written). With `notify`, and
    // while the vault is unlocked, posts one "changeOnItem" listing every
    // committed item and its category, fires each committed controller's
    // property announcements, and posts "categoryFavoriteNeedToRefresh" once
    // when a favourite changed. Refuses the whole batch, touching nothing,
    // when the items belong to more than one store. True when no item failed
    // (an empty batch does nothing).
    static bool commitItems(const std::vector<std::shared_ptr<ItemInterationController>>& items, bool notify,
                            Result* result = nullptr, platform::Error* error = nullptr,
                            std::size_t itemsPerChunk = kItemsPerChunk);
    // For callers whose items may span stores: one commitItems per store, in
    // the order each store first appears; the results are merged.
    static bool commitItemsPerStore(const std::vector<std::shared_ptr<ItemInterationController>>& items,
                                    bool notify, Result* result = nullptr);

private:
    // What the announcement of a batch lists, gathered chunk by chunk.
    struct Announcement;
    // Commits one chunk: its committed, failed and unchanged items are added
    // to `out`; the devices whose key records were refreshed are kept in
    // `refreshedDevices` for the next chunks.
    static void commitChunk(const std::vector<std::shared_ptr<ItemInterationController>>& chunk,
                            const std::shared_ptr<ContextObject>& store, std::set<std::string>& refreshedDevices,
                            Result& out, Announcement& announcement);
};

}  // namespace kestrin
