#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"

namespace kestrin {

class ItemInterationController;

// Commits many new, changed or deleted items of one store together, for
// imports, copies and moves: each item's documents are written (or, for a
// deletion, removed) as in its own commit but the written ones are made
// durable in one pass (every file still reaches its name by one rename, so
// each file is either old or new), then every record is saved in one store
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

    // Commits the items (an item given twice counts once). With `notify`, and
    // while the vault is unlocked, posts one "changeOnItem" listing every
    // committed item and its category, fires each committed controller's
    // property announcements, and posts "categoryFavoriteNeedToRefresh" once
    // when a favourite changed. Refuses the whole batch, touching nothing,
    // when the items belong to more than one store. True when no item failed
    // (an empty batch does nothing).
    static bool commitItems(const std::vector<std::shared_ptr<ItemInterationController>>& items, bool notify,
                            Result* result = nullptr, platform::Error* error = nullptr);
    // For callers whose items may span stores: one commitItems per store, in
    // the order each store first appears; the results are merged.
    static bool commitItemsPerStore(const std::vector<std::shared_ptr<ItemInterationController>>& items,
                                    bool notify, Result* result = nullptr);
};

}  // namespace kestrin
