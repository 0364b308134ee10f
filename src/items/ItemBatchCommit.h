#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"

namespace kestrin {

class ContextObject;
class ItemInterationController;
class ItemSetAsideChanges;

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

        // Every item listed above, committed, failed or unchanged.
        void forEachItem(const std::function<void(const std::shared_ptr<ItemInterationController>&)>& visit) const {
            for (const auto& item : committed) visit(item);
            for (const auto& failure : failed) visit(failure.item);
            for (const auto& item : unchanged) visit(item);
        }
    };

    // Items per chunk: large enough that a chunk's one transaction and one
    // pass over its folders cost little per item, small enough to keep a
    // chunk's memory small.
    static constexpr std::size_t kItemsPerChunk = 500;
    // The items the announcement of a streamed batch names at most.
    static constexpr std::size_t kAnnouncedItemsAtMost = 64;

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
    // The next item to commit, or null when there is none left.
    using ItemSource = std::function<std::shared_ptr<ItemInterationController>()>;
    // Told each chunk's outcome once the chunk is saved (or refused), before
    // the batch lets its items go.
    using ChunkOutcome = std::function<void(const Result& chunk)>;

    // Commits the items `source` makes, as commitItems does, holding only a
    // window of them: a chunk's items are drawn from the source, committed,
    // told to `outcome` and let go before the next chunk's are kept (the next
    // window is made, its items' first steps taken and its files written
    // while the chunk's files are synced, its changes kept out of the
    // chunk's transaction). Each chunk is all or nothing as in
    // commitItems; a failure in chunk k leaves the chunks before it saved
    // and the later ones committed as usual. A window holding an item of
    // another store than the first one's is refused: its items fail
    // (their changes set aside), the source is drawn no further, and the
    // chunks before stay saved. With `notify`, each committed controller's
    // property announcements fire once its chunk is saved, and the one
    // "changeOnItem" (and "categoryFavoriteNeedToRefresh") is posted at the
    // end; its "itemList" names the first kAnnouncedItemsAtMost committed
    // items (every one of a smaller batch), so that a batch of any length
    // keeps a bounded list: its observers only look at its first entry and
    // whether it names more than one item. What a chunk lets go is given
    // back to the system before the next one. True when no item failed.
    static bool commitItemsFrom(const ItemSource& source, bool notify, const ChunkOutcome& outcome = {},
                                platform::Error* error = nullptr, std::size_t itemsPerChunk = kItemsPerChunk);
    // For callers whose items may span stores: one commitItems per store, in
    // the order each store first appears; the results are merged.
    static bool commitItemsPerStore(const std::vector<std::shared_ptr<ItemInterationController>>& items,
                                    bool notify, Result* result = nullptr);

private:
    // What the announcement of a batch lists, gathered chunk by chunk.
    struct Announcement;
    // A chunk whose items took their first steps and whose files are written
    // into an open batch of atomic writes, neither synced nor renamed yet.
    struct StagedChunk;
    // Stages one chunk: each item takes its first steps on this thread while
    // the workers write its files; the devices whose key records were
    // refreshed are kept in `refreshedDevices` for the next chunks.
    static std::unique_ptr<StagedChunk> stageChunk(const std::vector<std::shared_ptr<ItemInterationController>>& chunk,
                                                   const std::shared_ptr<ContextObject>& store,
                                                   std::set<std::string>& refreshedDevices);
    // Commits a staged chunk: its files made durable and put in place, then
    // its records saved in one transaction; its committed, failed and
    // unchanged items are added to `out`.
    // `whileFilesSync`, when given, runs on this thread while the chunk's
    // files are made durable; the changes it sets aside are put back once the
    // chunk's records are saved.
    using WhileFilesSync = std::function<std::unique_ptr<ItemSetAsideChanges>()>;
    static void commitStaged(StagedChunk& staged, const std::shared_ptr<ContextObject>& store, Result& out,
                             Announcement& announcement, const WhileFilesSync& whileFilesSync = {});
    // As a failed single commit leaves an item: its changes set aside.
    static void failItem(const std::shared_ptr<ItemInterationController>& item, const platform::Error& cause,
                         Result& out);
    // Posts what the batch announces (see commitItems).
    static void announce(Announcement& announcement, bool notify);
};

}  // namespace kestrin
