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
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/log/DDLog.h"
#include "store/AuthenticationManagement.h"
#include "store/BatchFileWriter.h"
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
    for (std::size_t first = 0; first < items.size(); first += chunkSize) {
        if (first > 0)
            if (auto& aside = laterChunks[first / chunkSize - 1]) aside->restore();
        const auto last = items.begin() + static_cast<long>(std::min(items.size(), first + chunkSize));
        commitChunk(std::vector<ItemIC>(items.begin() + static_cast<long>(first), last), store, refreshedDevices,
                    out, announcement);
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
    std::optional<platform::Error> filesFailed;
    bool all = true;
    for (auto window = drawWindow(); !window.empty();) {
        Result chunk;
        const bool mixed = std::any_of(window.begin(), window.end(), [&store](const ItemIC& item) {
            auto itemStore = storeOf(item);
            if (itemStore && store && itemStore != store) return true;
            if (itemStore) store = std::move(itemStore);
            return false;
        });
        if (mixed) {
            const auto cause = ItemErrors::batchMixesStores();
            for (const auto& item : window) failItem(item, cause, chunk);
            if (outcome) outcome(chunk);
            return platform::fail(error, cause);
        }
        std::vector<ItemIC> next;
        bool drawn = false;
        commitChunk(window, store, refreshedDevices, chunk, announcement, [&] {
            drawn = true;
            next = drawWindow();
            return setAsideRecords(next, store);
        });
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
                ItemInterationController::kChangeOnItemNotification, nullptr, info);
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

void ItemBatchCommit::commitChunk(const std::vector<ItemIC>& chunk, const std::shared_ptr<ContextObject>& store,
                                  std::set<std::string>& refreshedDevices, Result& out,
                                  Announcement& announcement, const WhileFilesSync& whileFilesSync) {
    // Each item takes its first steps, as in its own commit, on the main
    // thread; its documents are then written into temporary files by the
    // workers while the next items take theirs. The files become durable in
    // one pass and reach their names together at the chunk's commit.
    std::vector<ItemIC> prepared;
    std::vector<std::shared_ptr<ItemCommit::DiskSnapshot>> snapshots;
    std::map<std::size_t, platform::Error> failedFiles;
    // The contents the renames replaced wait beside their files until the
    // records are saved: a transaction that fails puts them back, so that no
    // item is left with new files and an old record.
    platform::AtomicWriteBatch::KeptPrevious replaced;
    // What the caller's work set aside while the files were synced.
    std::unique_ptr<ItemSetAsideChanges> asideMeanwhile;
    {
        platform::AtomicWriteBatch files;
        {
            BatchFileWriter writer(files);
            for (const auto& item : chunk) {
                if (!item->firstMainThreadCommitOperation()) {
                    out.unchanged.push_back(item);
                    continue;
                }
                // The key record of a device is refreshed once for the whole batch.
                if (auto device = item->deviceID(); device && refreshedDevices.insert(*device).second)
                    Keys::updateDataKeyForDeviceID(store, *device);
                const std::size_t group = prepared.size();
                prepared.push_back(item);
                snapshots.push_back(item->itemCommit().takeDiskSnapshot(false));
                // A deleted item's files go only once the deletion of its record
                // is saved (below): a transaction that fails leaves the item whole.
                if (item->mustBeDeleted()) continue;
                // The snapshot outlives the writer: the main thread lets it go.
                auto* snapshot = snapshots.back().get();
                writer.submit(group, [snapshot](platform::Error* cause) {
                    return ItemCommit::runDiskSnapshot(*snapshot, cause);
                });
            }
            failedFiles = writer.finish();
        }
        if (prepared.empty()) return;
        platform::Error cause;
        bool synced = false;
        if (whileFilesSync) {
            // The files' one sync pass waits on the disk: this thread does
            // the caller's work meanwhile, its own writes outside the batch.
            files.close();
            std::jthread syncer([&] { synced = files.commit(failedFiles, &cause, &replaced); });
            asideMeanwhile = whileFilesSync();
        } else {
            synced = files.commit(failedFiles, &cause, &replaced);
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
        if (!EncFileManagement::sharedInstance()->saveDBInContext(moc)) {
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
