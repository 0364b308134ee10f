#include "items/ItemBatchCommit.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <thread>

#include "items/ItemCommit.h"
#include "items/ItemErrors.h"
#include "items/ItemInterationController.h"
#include "items/ItemSetAsideChanges.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/AtomicWriteBatch.h"
#include "platform/foundation/FreedMemory.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/log/DDLog.h"
#include "store/AuthenticationManagement.h"
#include "store/BatchFileWriter.h"
#include "store/ContextObject+FileChanges.h"
#include "store/ContextObject+Keys.h"
#include "store/ContextObject.h"
#include "store/EncFileManagement.h"
#include "store/ErrorManagement.h"
#include "store/FolderCheckScope.h"
#include "store/ITEM.h"

namespace kestrin {

namespace {

using ItemIC = std::shared_ptr<ItemInterationController>;

// Read before the records are saved (a deleted one answers nothing after).
struct Identity {
    std::string category;
    std::string item;
};

// The items once each, in the order first given.
std::vector<ItemIC> distinctItems(const std::vector<ItemIC>& items) {
    std::set<const ItemInterationController*> seen;
    std::vector<ItemIC> out;
    for (const auto& item : items)
        if (item && seen.insert(item.get()).second) out.push_back(item);
    return out;
}

// The records of the items, set aside together (those of `store` only: the
// transaction that must not write them is that store's).
std::unique_ptr<ItemSetAsideChanges> setAsideRecords(const std::vector<ItemIC>& items,
                                                     const std::shared_ptr<ContextObject>& store) {
    std::vector<std::shared_ptr<platform::NSManagedObject>> records;
    for (const auto& item : items)
        if (item->item() && (!store || item->context() == store)) records.push_back(item->item());
    return records.empty() ? nullptr : ItemSetAsideChanges::setAside(records);
}

// The store an item is committed into; none for an item with nothing to
// commit (an item whose changes a failed commit set aside answers nothing
// until its next commit takes them back, yet it has its store).
std::shared_ptr<ContextObject> storeOf(const ItemIC& item) {
    if (item->informationIsNotAvailable() && !item->itemCommit().hasSetAsideChanges()) return nullptr;
    return item->context();
}

}  // namespace

struct ItemBatchCommit::Announcement {
    platform::Value::Array categories;
    platform::Value::Array itemList;
    // The items listed at most (the first ones announced); more are counted only.
    std::size_t listedAtMost = static_cast<std::size_t>(-1);
    std::set<std::string> seenCategories;
    std::vector<ItemIC> announced;
    bool favorites = false;
};

bool ItemBatchCommit::commitItems(const std::vector<ItemIC>& given, bool notify, Result* result,
                                  platform::Error* error, std::size_t itemsPerChunk) {
    platform::assertMainQueue();
    // Taken first: `given` may be a list of the result being reset.
    const auto items = distinctItems(given);
    Result local;
    Result& out = result ? *result : local;
    out = Result{};

    // Checked before anything changes: one store.
    std::shared_ptr<ContextObject> store;
    for (const auto& item : items) {
        auto itemStore = storeOf(item);
        if (!itemStore) continue;
        if (store && itemStore != store) return platform::fail(error, ItemErrors::batchMixesStores());
        store = std::move(itemStore);
    }

    // The store's root folders are checked once for the whole batch, not
    // at every path built for an item.
    FolderCheckScope folderChecks;
    const std::size_t chunkSize = std::max<std::size_t>(1, itemsPerChunk);
    // The changes of the later chunks' items leave the shared context, chunk
    // by chunk, until their chunk starts, so that no earlier chunk's
    // transaction writes a record of theirs before their files are in place.
    std::vector<std::unique_ptr<ItemSetAsideChanges>> laterChunks;
    for (std::size_t first = chunkSize; first < items.size(); first += chunkSize) {
        const auto last = items.begin() + static_cast<long>(std::min(items.size(), first + chunkSize));
        laterChunks.push_back(setAsideRecords(std::vector<ItemIC>(items.begin() + static_cast<long>(first), last), nullptr));
    }
    std::set<std::string> refreshedDevices;
    Announcement announcement;
    auto chunkAt = [&items, chunkSize](std::size_t first) {
        const auto last = items.begin() + static_cast<long>(std::min(items.size(), first + chunkSize));
        return std::vector<ItemIC>(items.begin() + static_cast<long>(first), last);
    };
    // The chunk staged while the one before it was committed, if any.
    std::unique_ptr<StagedChunk> staged;
    for (std::size_t first = 0; first < items.size(); first += chunkSize) {
        if (!staged) {
            if (first > 0)
                if (auto& aside = laterChunks[first / chunkSize - 1]) aside->restore();
            staged = stageChunk(chunkAt(first), store, refreshedDevices);
        }
        // The next chunk takes its first steps and has its files written
        // while this one's are synced (into a batch of its own, renamed at
        // its own commit); its changes are kept out of this chunk's transaction.
        std::unique_ptr<StagedChunk> nextStaged;
        WhileFilesSync stageNext;
        if (const std::size_t next = first + chunkSize; next < items.size())
            stageNext = [&, next] {
                auto& aside = laterChunks[next / chunkSize - 1];
                if (aside) aside->restore();
                aside.reset();
                auto nextItems = chunkAt(next);
                nextStaged = stageChunk(nextItems, store, refreshedDevices);
                return setAsideRecords(nextItems, nullptr);
            };
        commitStaged(*staged, store, out, announcement, stageNext);
        staged = std::move(nextStaged);
    }
    // The first item whose files could not be written is shown.
    auto filesFailed = std::find_if(out.failed.begin(), out.failed.end(), [](const Failure& failure) {
        return failure.error.code == ItemErrors::kBatchFilesNotWritten;
    });
    if (filesFailed != out.failed.end()) ErrorManagement::displayCriticalError(filesFailed->error, "commit items");
    announce(announcement, notify);
    for (const auto& item : out.committed) item->itemCommit().changesAreSaved();
    return out.failed.empty();
}

bool ItemBatchCommit::commitItemsFrom(const ItemSource& source, bool notify, const ChunkOutcome& outcome,
                                      platform::Error* error, std::size_t itemsPerChunk) {
    platform::assertMainQueue();
    const std::size_t chunkSize = std::max<std::size_t>(1, itemsPerChunk);
    bool exhausted = false;
    // The next window: up to a chunk of items, each once.
    auto drawWindow = [&] {
        std::vector<ItemIC> window;
        std::set<const ItemInterationController*> seen;
        while (!exhausted && window.size() < chunkSize) {
            auto item = source();
            if (!item) exhausted = true;
            else if (seen.insert(item.get()).second) window.push_back(std::move(item));
        }
        return window;
    };
    FolderCheckScope folderChecks;
    std::shared_ptr<ContextObject> store;
    std::set<std::string> refreshedDevices;
    Announcement announcement;
    announcement.listedAtMost = kAnnouncedItemsAtMost;
    std::optional<platform::Error> filesFailed;
    bool all = true;
    // True when a window holds an item of another store than the batch's.
    auto mixesStores = [&store](const std::vector<ItemIC>& window) {
        return std::any_of(window.begin(), window.end(), [&store](const ItemIC& item) {
            auto itemStore = storeOf(item);
            if (itemStore && store && itemStore != store) return true;
            if (itemStore) store = std::move(itemStore);
            return false;
        });
    };
    // The window staged while the chunk before it was committed, if any.
    std::unique_ptr<StagedChunk> staged;
    for (auto window = drawWindow(); !window.empty();) {
        // What the chunk before let go goes back to the system, so that the
        // batch's memory stays that of a chunk and the next window.
        platform::FreedMemory::giveBack();
        Result chunk;
        if (!staged) {
            if (mixesStores(window)) {
                const auto cause = ItemErrors::batchMixesStores();
                for (const auto& item : window) failItem(item, cause, chunk);
                if (outcome) outcome(chunk);
                return platform::fail(error, cause);
            }
            staged = stageChunk(window, store, refreshedDevices);
        }
        std::vector<ItemIC> next;
        std::unique_ptr<StagedChunk> nextStaged;
        bool drawn = false;
        commitStaged(*staged, store, chunk, announcement, [&] {
            drawn = true;
            next = drawWindow();
            // The next window takes its first steps and has its files
            // written meanwhile (into a batch of its own, renamed at its
            // own commit), unless it mixes stores or holds an item of this
            // chunk (which is not saved yet): those wait for their turn.
            const std::set<const ItemInterationController*> inChunk = [&window] {
                std::set<const ItemInterationController*> items;
                for (const auto& item : window) items.insert(item.get());
                return items;
            }();
            const bool sharesItems = std::any_of(next.begin(), next.end(), [&inChunk](const ItemIC& item) {
                return inChunk.count(item.get()) > 0;
            });
            const auto batchStore = store;
            if (!next.empty() && !sharesItems && !mixesStores(next))
                nextStaged = stageChunk(next, store, refreshedDevices);
            else
                store = batchStore;
            return setAsideRecords(next, store);
        });
        staged = std::move(nextStaged);
        window.clear();
        // Each committed controller announces its properties once its chunk is saved.
        if (notify && AuthenticationManagement::isAuthenticated())
            for (const auto& item : announcement.announced) item->triggerKVosNotifications();
        announcement.announced.clear();
        for (const auto& item : chunk.committed) item->itemCommit().changesAreSaved();
        for (const auto& failure : chunk.failed)
            if (!filesFailed && failure.error.code == ItemErrors::kBatchFilesNotWritten) filesFailed = failure.error;
        all = all && chunk.failed.empty();
        if (outcome) outcome(chunk);
        window = drawn ? std::move(next) : drawWindow();
    }
    // The first item whose files could not be written is shown.
    if (filesFailed) ErrorManagement::displayCriticalError(*filesFailed, "commit items");
    announce(announcement, notify);
    return all;
}

void ItemBatchCommit::announce(Announcement& announcement, bool notify) {
    // Announced once the records are in their store, never before.
    if (notify && AuthenticationManagement::isAuthenticated()) {
        if (!announcement.itemList.empty()) {
            platform::Value info;
            info.set("catList", std::move(announcement.categories));
            info.set("itemList", std::move(announcement.itemList));
            info.set("itemChangeType", ItemInterationController::kItemChangeUpdate);
            platform::NSNotificationCenter::defaultCenter().postNotificationName(
                FileChanges::kChangeOnItem, nullptr, info);
            for (const auto& item : announcement.announced) item->triggerKVosNotifications();
        }
        if (announcement.favorites)
            platform::NSNotificationCenter::defaultCenter().postNotificationName(
                ItemInterationController::kCategoryFavoriteNeedToRefreshNotification);
    }
}

void ItemBatchCommit::failItem(const ItemIC& item, const platform::Error& cause, Result& out) {
    // As in a failed single commit: the record stays as edited, out of the
    // shared context, until this item's next commit.
    item->itemCommit().failedNewItemBackInCreation();
    item->itemCommit().setAsideUncommittedChanges();
    DDLogError("item commit failed: {}", cause.localizedDescription());
    out.failed.push_back({item, item->itemID().value_or(""), cause});
}

struct ItemBatchCommit::StagedChunk {
    std::vector<ItemIC> prepared;
    std::vector<ItemIC> unchanged;
    std::vector<std::shared_ptr<ItemCommit::DiskSnapshot>> snapshots;
    std::map<std::size_t, platform::Error> failedFiles;
    // Closed once staged: no later write of this thread is recorded in it.
    std::unique_ptr<platform::AtomicWriteBatch> files;
};

std::unique_ptr<ItemBatchCommit::StagedChunk> ItemBatchCommit::stageChunk(
    const std::vector<ItemIC>& chunk, const std::shared_ptr<ContextObject>& store,
    std::set<std::string>& refreshedDevices) {
    // Each item takes its first steps, as in its own commit, on the main
    // thread; its documents are then written into temporary files by the
    // workers while the next items take theirs. The files become durable in
    // one pass and reach their names together at the chunk's commit.
    auto staged = std::make_unique<StagedChunk>();
    staged->files = std::make_unique<platform::AtomicWriteBatch>();
    {
        BatchFileWriter writer(*staged->files);
        for (const auto& item : chunk) {
            if (!item->firstMainThreadCommitOperation()) {
                staged->unchanged.push_back(item);
                continue;
            }
            // The key record of a device is refreshed once for the whole batch.
            if (auto device = item->deviceID(); device && refreshedDevices.insert(*device).second)
                Keys::updateDataKeyForDeviceID(store, *device);
            const std::size_t group = staged->prepared.size();
            staged->prepared.push_back(item);
            staged->snapshots.push_back(item->itemCommit().takeDiskSnapshot(false));
            // A deleted item's files go only once the deletion of its record
            // is saved (at its commit): a transaction that fails leaves the item whole.
            if (item->mustBeDeleted()) continue;
            // The snapshot outlives the writer: the main thread lets it go.
            auto* snapshot = staged->snapshots.back().get();
            writer.submit(group, [snapshot](platform::Error* cause) {
                return ItemCommit::runDiskSnapshot(*snapshot, cause);
            });
        }
        staged->failedFiles = writer.finish();
    }
    staged->files->close();
    return staged;
}

void ItemBatchCommit::commitStaged(StagedChunk& staged, const std::shared_ptr<ContextObject>& store, Result& out,
                                   Announcement& announcement, const WhileFilesSync& whileFilesSync) {
    out.unchanged.insert(out.unchanged.end(), staged.unchanged.begin(), staged.unchanged.end());
    const auto& prepared = staged.prepared;
    const auto& snapshots = staged.snapshots;
    auto& failedFiles = staged.failedFiles;
    // The contents the renames replaced wait beside their files until the
    // records are saved: a transaction that fails puts them back, so that no
    // item is left with new files and an old record.
    platform::AtomicWriteBatch::KeptPrevious replaced;
    // What the caller's work set aside while the files were synced.
    std::unique_ptr<ItemSetAsideChanges> asideMeanwhile;
    {
        auto files = std::move(staged.files);
        if (prepared.empty()) return;
        platform::Error cause;
        bool synced = false;
        if (whileFilesSync) {
            // The files' one sync pass waits on the disk: this thread does
            // the caller's work meanwhile, its own writes outside the batch.
            std::jthread syncer([&] { synced = files->commit(failedFiles, &cause, &replaced); });
            asideMeanwhile = whileFilesSync();
        } else {
            synced = files->commit(failedFiles, &cause, &replaced);
        }
        if (!synced) DDLogError("batch commit: files not synced: {}", cause.localizedDescription());
    }

    std::vector<ItemIC> written;
    std::vector<std::size_t> writtenSnapshots;  // each written item's place in `prepared`
    for (std::size_t i = 0; i < prepared.size(); ++i) {
        auto failure = failedFiles.find(i);
        if (failure != failedFiles.end()) {
            failItem(prepared[i], ItemErrors::batchFilesNotWritten(failure->second), out);
            continue;
        }
        // Measured after this commit's files are written.
        prepared[i]->itemCommit().measureItemFileSize();
        written.push_back(prepared[i]);
        writtenSnapshots.push_back(i);
    }

    // One transaction for every record whose files are in place; the store
    // is then told of each object (a synchronised store sends it on; the
    // records are saved whatever it answers).
    // A deletion is always handed on; a too big item is only saved.
    std::vector<Identity> identities;
    for (const auto& item : written)
        identities.push_back({item->categoryID().value_or(""), item->itemID().value_or("")});
    if (!written.empty()) {
        auto moc = store->moc();
        for (const auto& item : written)
            if (item->mustBeDeleted()) moc->deleteObject(item->item());
        if (!EncFileManagement::saveDBInContext(moc)) {
            const auto cause = ItemErrors::saveFailed(
                platform::Error::withDescription(platform::NSCocoaErrorDomain, 0, "the store did not save the items"));
            // Every file goes back to what the saved records name; the items
            // keep their pending files and images (no disk result is taken),
            // so that their next commit writes them again.
            for (const auto& kept : replaced) platform::AtomicWriteBatch::putBack(kept.second);
            replaced.clear();
            for (const auto& item : written) {
                item->itemCommit().forgetItemFileSize();  // measured again from the files put back
                failItem(item, cause, out);
            }
            written.clear();
            writtenSnapshots.clear();
            identities.clear();
        }
        std::vector<std::vector<platform::AtomicWriteBatch::Replaced>> previous;
        for (auto& kept : replaced) previous.push_back(std::move(kept.second));
        BatchFileWriter::dropPrevious(previous);
        for (std::size_t i = 0; i < written.size(); ++i) written[i]->itemCommit().applyDiskResult(*snapshots[writtenSnapshots[i]]);
        for (std::size_t i = 0; i < written.size(); ++i) {
            const auto& item = written[i];
            // The record is gone for good: its files follow (a crash before
            // this leaves a folder that no record names, never a record
            // without its files).
            platform::Error cause;
            if (item->mustBeDeleted() && !ItemCommit::runDiskSnapshot(*snapshots[writtenSnapshots[i]], &cause))
                DDLogError("batch commit: the files of deleted item {} were not removed: {}", identities[i].item,
                           cause.localizedDescription());
            if (item->mustBeDeleted()) item->itemCommit().deletionIsSaved();
            if ((item->mustBeDeleted() || !item->isItemFileTooBigForCloudKit()) && !store->commitObject(item->item()))
                DDLogError("batch commit: the store did not take item {}", identities[i].item);
        }
    }

    if (asideMeanwhile) asideMeanwhile->restore();

    // What the announcement lists.
    for (std::size_t i = 0; i < written.size(); ++i) {
        const auto& item = written[i];
        if (!item->mustBeDeleted()) {
            announcement.favorites = announcement.favorites || item->requiereFavoriteCountChange();
            if (!item->hasBeenUpdated() && !item->requiereCategoryCountRegeneration()) continue;
        }
        announcement.announced.push_back(item);
        if (announcement.seenCategories.insert(identities[i].category).second)
            announcement.categories.emplace_back(identities[i].category);
        if (announcement.itemList.size() < announcement.listedAtMost)
            announcement.itemList.emplace_back(identities[i].item);
    }
    out.committed.insert(out.committed.end(), written.begin(), written.end());
}

bool ItemBatchCommit::commitItemsPerStore(const std::vector<ItemIC>& items, bool notify, Result* result) {
    platform::assertMainQueue();
    std::vector<std::vector<ItemIC>> perStore;
    for (const auto& item : items) {
        if (!item) continue;
        auto group = std::find_if(perStore.begin(), perStore.end(),
                                  [&item](const auto& g) { return g.front()->context() == item->context(); });
        if (group == perStore.end())
            perStore.push_back({item});
        else
            group->push_back(item);
    }
    Result merged;
    bool all = true;
    for (const auto& group : perStore) {
        Result part;
        all = commitItems(group, notify, &part) && all;
        for (auto list : {&Result::committed, &Result::unchanged})
            (merged.*list).insert((merged.*list).end(), (part.*list).begin(), (part.*list).end());
        merged.failed.insert(merged.failed.end(), part.failed.begin(), part.failed.end());
    }
    if (result) *result = std::move(merged);
    return all;
}

}  // namespace kestrin
