#include "items/ItemReencryption.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <thread>

#include "crypto/CryptoHelper.h"
#include "crypto/ValueResealer.h"
#include "items/ItemInterationController.h"
#include "items/SliceResealing.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/coredata/NSPredicate.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/dispatch/ProcessorCount.h"
#include "platform/foundation/AtomicWriteBatch.h"
#include "platform/foundation/NSFileCoordinator.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/log/DDLog.h"
#include "store/BatchFileWriter.h"
#include "store/ContextObject.h"
#include "store/FIELD_VALUE.h"
#include "store/FileReencryption.h"
#include "store/FolderCheckScope.h"
#include "store/ITEM+File_Representation.h"
#include "store/ITEM.h"
#include "store/NSURL+file_information.h"
#include "store/NSURL+file_structure.h"
#include "store/ZMFileType.h"

namespace kestrin {

namespace {

namespace fs = std::filesystem;
using platform::NSFileManager;
using platform::NSManagedObject;
using platform::Value;
using Context = platform::NSManagedObjectContext;
using Outcome = ItemReencryption::Outcome;

constexpr std::array<const char*, 3> kItemKeys = {"ENC_ITEM_NAME", "encIconURL", "ENC_FILE_NAME"};
constexpr std::array<const char*, 3> kValueKeys = {"ENC_STRING_CONTENT", "ENC_JAVA_PATH", "ENC_URL"};
// Threads per CPU dropping the previous files: each unlink mostly waits on
// the disk (freeing the file's blocks waits for the disk to let them go where
// the file system discards at once), and the disk takes many such requests
// together, so many per CPU keep it busy.
constexpr std::size_t kDropsPerCPU = 16;
// Threads per CPU syncing the new files while the items are staged: each
// sync mostly waits on the disk too.
constexpr std::size_t kSyncsPerCPU = 4;

// One attribute re-sealed on a row of the private context, with the value it
// held before.
struct ValueChange {
    std::shared_ptr<NSManagedObject> twin;
    const char* key;
    Value before;
};

struct ItemWork {
    std::shared_ptr<ItemInterationController> item;
    std::string id;
    std::vector<ValueChange> changes;
    // The item's folder, coordinated around its renames when its store asks for it.
    std::optional<fs::path> coordinated;
    // The files the run gives new content.
    std::vector<fs::path> targets;
    // Those put in place by the run's batch, their previous content kept
    // beside them until the rows are stored.
    std::vector<platform::AtomicWriteBatch::Replaced> replaced;
    // The item's cache folder, when it has one: sealed with the old key, it
    // goes once the rows are stored.
    std::optional<fs::path> cache;
};

using SealedValue = SliceResealing::SealedValue;

void revertValues(ItemWork& work) {
    for (auto it = work.changes.rbegin(); it != work.changes.rend(); ++it) it->twin->setValue(it->before, it->key);
}

// One run over the items of one store: a private context on the store's
// coordinator; the new content of each file is written beside it and put in
// place by one rename, its previous content kept under a leftover name until
// the rows are stored.
class StoreRun {
public:
    StoreRun(std::shared_ptr<ContextObject> store, std::shared_ptr<Context> shared, std::span<const uint8_t> oldKey,
             std::span<const uint8_t> newKey, Outcome& outcome)
        : store_(std::move(store)),
          shared_(std::move(shared)),
          oldKey_(oldKey),
          newKey_(newKey),
          outcome_(outcome) {}

    StoreRun(const StoreRun&) = delete;
    StoreRun& operator=(const StoreRun&) = delete;

    // The whole store in one pass: one private context, one sync of the new
    // files, one sync of their folders and one store transaction, whatever
    // the number of items (each of those steps costs a wait on the disk).
    void run(const std::vector<std::shared_ptr<ItemInterationController>>& items) {
        context_ = std::make_shared<Context>(platform::NSManagedObjectContextConcurrencyType::Confinement);
        context_->setPersistentStoreCoordinator(shared_->persistentStoreCoordinator());
        auto& twins = twins_;
        auto& rows = rows_;
        std::vector<std::string> ids;
        for (const auto& item : items)
            if (auto id = item->itemID()) ids.push_back(*id);
        // Fetched in slices, so that no query carries more parameters than the store takes.
        for (size_t start = 0; start < ids.size(); start += ItemReencryption::kItemsPerFetch) {
            const size_t end = std::min(ids.size(), start + ItemReencryption::kItemsPerFetch);
            const std::vector<std::string> slice(ids.begin() + static_cast<long>(start),
                                                 ids.begin() + static_cast<long>(end));
            platform::NSFetchRequest request(ITEM::kEntityName);
            request.setPredicate(platform::NSPredicate::predicateWithFormat("ITEM_ID IN %@", {slice}));
            platform::Error fetchError;
            auto found = context_->executeFetchRequest(request, &fetchError);
            if (!found) {
                for (const auto& id : ids) fail(id, fetchError);
                return;
            }
            for (auto& row : *found)
                if (auto twin = std::dynamic_pointer_cast<ITEM>(row)) {
                    twins[twin->objectID().primaryKey] = twin;
                    rows.push_back(std::move(row));
                }
        }
        // Every to-many relationship of the rows (their field values, and
        // what the information file lists besides) is read for all items in
        // one pass before any value changes, rather than by one query per
        // item and relationship.
        if (!rows.empty())
            for (const auto& relationship : rows.front()->entity().relationships()) {
                if (!relationship.isToMany()) continue;
                if (!context_->prefetchMembers(rows, relationship.name())) {
                    const auto error = platform::Error::withDescription(
                        platform::NSCocoaErrorDomain, 0, "the items' " + relationship.name() + " could not be read");
                    for (const auto& id : ids) fail(id, error);
                    return;
                }
            }
        runItems(items);
    }

private:
    void fail(const std::string& id, const platform::Error& error) {
        DDLogError("item {} stays under its previous key: {}", id, error.localizedDescription());
        if (outcome_.failed.empty()) outcome_.error = error;
        outcome_.failed.push_back(id);
    }

    void runItems(const std::vector<std::shared_ptr<ItemInterationController>>& items) {
        const auto& twins = twins_;
        // Every item's new files are written beside their targets, unsynced,
        // made durable together and put in place by one rename each (under
        // the item folder's coordination where the store asks for it), the
        // previous contents kept until the rows are stored.
        std::vector<ItemWork> staged;
        std::map<std::size_t, platform::Error> failedFiles;
        platform::AtomicWriteBatch files;
        // The main thread's staging is the longer part: the information
        // files are synced as the workers finish them.
        files.syncWhileOpen(platform::processorsOfThisProcess() * kSyncsPerCPU);
        // Each item's renames are its own (its folder, its coordination):
        // the items are put in place from one thread per CPU.
        files.renameOnThreads(platform::processorsOfThisProcess());
        files.setGroupScope([&staged](std::size_t group, const std::function<void()>& renames,
                                      platform::Error* error) {
            const auto& folder = staged[group].coordinated;
            if (!folder) {
                renames();
                return true;
            }
            return platform::NSFileCoordinator::coordinateWritingItemAtURL(
                *folder, [&](const fs::path&) { renames(); }, error);
        });
        {
            // The values are re-sealed here while the workers write the
            // files of the items before; the commit syncs them all in one pass.
            BatchFileWriter writer(files);
            // The store's root folders are checked once for the whole
            // staging, not at every path built for an item: nothing
            // removes a folder until the files are committed.
            FolderCheckScope folderChecks;
            // The items with stored rows, in slices: the values of the
            // next slice are re-sealed on a few threads while this one
            // takes its new values and hands its files to the writer.
            std::vector<std::pair<std::shared_ptr<ItemInterationController>, ITEM*>> stored;
            for (const auto& item : items) {
                auto shared = item->dbItem();
                auto twin = shared ? twins.find(shared->objectID().primaryKey) : twins.end();
                if (twin == twins.end())
                    ++outcome_.untouched;  // never committed: nothing stored
                else
                    stored.emplace_back(item, twin->second.get());
            }
            constexpr std::size_t kSlice = ItemReencryption::kItemsPerFetch;
            std::unique_ptr<SliceResealing> next = resealSlice(stored, 0, kSlice);
            for (std::size_t start = 0; start < stored.size(); start += kSlice) {
                std::unique_ptr<SliceResealing> current = std::move(next);
                next = resealSlice(stored, start + kSlice, kSlice);
                // The slice's files go to the writers together: one wake-up
                // of the writers for the whole slice.
                std::vector<std::pair<std::size_t, BatchFileWriter::Write>> writes;
                for (std::size_t i = start; i < std::min(stored.size(), start + kSlice); ++i) {
                    const auto& [item, twin] = stored[i];
                    ItemWork work{item, item->itemID().value_or(""), {}, {}, {}, {}, {}};
                    if (!takeResealed(work, current->item(i - start))) {
                        ++outcome_.untouched;
                        continue;
                    }
                    writes.emplace_back(staged.size(), stageFiles(work, *twin));
                    staged.push_back(std::move(work));
                }
                writer.submit(std::move(writes));
            }
            failedFiles = writer.finish();
        }
        // Items whose files could not be written stay out of the transaction.
        for (const auto& [group, error] : failedFiles) revertValues(staged[group]);

        // The files are put in place on a thread of their own while the rows
        // are written into the store's transaction, which commits only once
        // every file is in place and its folder synced: the rows are never
        // newer than the files. A crash before the commit leaves the rows
        // under the old key, as a crash before the save did.
        files.close();
        std::map<std::size_t, platform::Error> failedAtCommit = failedFiles;
        platform::AtomicWriteBatch::KeptPrevious kept;
        platform::Error syncError;
        bool synced = true;
        std::jthread committing([&] { synced = files.commit(failedAtCommit, &syncError, &kept); });
        bool filesRefused = false;
        auto filesInPlace = [&](platform::Error* error) {
            committing.join();
            const auto refused = std::find_if(failedAtCommit.begin(), failedAtCommit.end(),
                                              [&](const auto& entry) { return !failedFiles.count(entry.first); });
            if (refused == failedAtCommit.end()) return true;
            // Items whose files were not put in place: the rows are written
            // again without them.
            filesRefused = true;
            return platform::fail(error, refused->second);
        };
        platform::Error saveError;
        bool saved = context_->save(&saveError, filesInPlace);
        if (committing.joinable()) committing.join();
        if (!synced) DDLogError("re-encryption: new files not synced: {}", syncError.localizedDescription());
        failedFiles = std::move(failedAtCommit);
        for (auto& [group, replaced] : kept) staged[group].replaced = std::move(replaced);
        std::vector<ItemWork> ready;
        for (std::size_t i = 0; i < staged.size(); ++i) {
            auto failure = failedFiles.find(i);
            if (failure == failedFiles.end()) {
                ready.push_back(std::move(staged[i]));
                continue;
            }
            // The batch put the item's previous files back (or never replaced them).
            revertValues(staged[i]);
            fail(staged[i].id, failure->second);
        }
        if (ready.empty()) return;
        if (filesRefused) saved = context_->save(&saveError);
        if (!saved) {
            for (auto& work : ready) {
                platform::AtomicWriteBatch::putBack(work.replaced);
                fail(work.id, saveError);
            }
            return;
        }
        // The rows are stored: the previous files go while the shared
        // context and the items catch up (freeing a file's blocks waits on
        // the disk, the rest does not). A crash before they are gone leaves
        // only leftover names, which the start sweeps.
        std::vector<std::vector<platform::AtomicWriteBatch::Replaced>> previous;
        for (auto& work : ready) previous.push_back(std::move(work.replaced));
        std::jthread dropping(
            [&previous] { BatchFileWriter::dropPrevious(previous, BatchFileWriter::defaultThreads() * kDropsPerCPU); });
        // The rows the shared context holds in memory are read afresh: the
        // new values become their saved ones, so that neither a rollback nor
        // its next save brings back the values under the old key.
        std::vector<std::shared_ptr<NSManagedObject>> refreshed;
        for (const auto& work : ready)
            for (const auto& change : work.changes)
                if (refreshed.empty() || refreshed.back()->objectID() != change.twin->objectID())
                    if (auto held = shared_->objectRegisteredForID(change.twin->objectID()))
                        refreshed.push_back(std::move(held));
        shared_->refreshObjects(refreshed, true);
        // The item's caches were sealed with the old key. Where they are was
        // read while the files were being written: nothing of the run makes one.
        for (auto& work : ready)
            if (work.cache) file_structure::removeFile(*work.cache);
        // The private rows go while the previous files are dropped.
        for (auto& work : ready) work.changes.clear();
        for (auto& work : staged) work.changes.clear();
        letGoOfRows();
        dropping.join();
        for (auto& work : ready) finish(work);
    }

    // Lets go of the private context and its rows: the context first, so
    // that no row has to leave its registry on the way out.
    void letGoOfRows() {
        context_.reset();
        twins_.clear();
        rows_.clear();
    }

    // Reads the sealed values of items [start, start + count) of `stored`
    // and starts re-sealing them; nothing when the range is empty.
    std::unique_ptr<SliceResealing> resealSlice(
        const std::vector<std::pair<std::shared_ptr<ItemInterationController>, ITEM*>>& stored, std::size_t start,
        std::size_t count) const {
        if (start >= stored.size()) return nullptr;
        std::vector<SealedValue> values;
        std::vector<std::size_t> firstOfItem;
        auto read = [&values](const std::shared_ptr<NSManagedObject>& row, const char* key) {
            Value value = row->valueForKey(key);
            const platform::Bytes* sealed = value.data();
            if (sealed && !sealed->empty()) values.push_back({row, key, std::move(value), {}});
        };
        for (std::size_t i = start; i < std::min(stored.size(), start + count); ++i) {
            firstOfItem.push_back(values.size());
            ITEM& twin = *stored[i].second;
            auto twinRow = twin.shared_from_this();
            for (const char* key : kItemKeys) read(twinRow, key);
            // Read with the other relationships before the run: no query here.
            for (const auto& row : twin.FIELD_VALUES())
                for (const char* key : kValueKeys) read(row, key);
        }
        return std::make_unique<SliceResealing>(std::move(values), std::move(firstOfItem), oldKey_, newKey_);
    }

    // Gives the item's private rows their re-sealed values; NO when none was
    // under the old key (nothing changed). A value the old key does not open
    // to text is left as it is and reported.
    bool takeResealed(ItemWork& work, std::span<SealedValue> values) {
        std::vector<std::string> leftAsIs;
        for (auto& value : values) {
            if (value.outcome == ValueResealer::Outcome::Resealed &&
                value.row->setValue(Value(std::move(value.resealed)), value.key)) {
                work.changes.push_back({value.row, value.key, std::move(value.stored)});
                continue;
            }
            leftAsIs.push_back(work.id + " " + value.key);
        }
        if (work.changes.empty()) {
            DDLogInfo("item {}: nothing under the old key", work.id);
            return false;
        }
        for (auto& entry : leftAsIs) {
            DDLogWarn("re-encryption left a value the old key does not open: {}", entry);
            outcome_.leftAsIs.push_back(std::move(entry));
        }
        return true;
    }

    // What a worker writes for the item: the new content of its documents
    // and of its information file beside them, into the batch. Everything
    // read from the records is read here, on the main thread.
    BatchFileWriter::Write stageFiles(ItemWork& work, ITEM& twin) {
        ItemInterationController& item = *work.item;
        std::vector<fs::path> documents;
        for (int type : ItemReencryption::sealedDocumentTypes(item)) {
            auto url = item.urlForFileType(type);
            if (!url || file_information::sizeInBytes(*url) == 0 || file_information::isDirectory(*url)) continue;
            documents.push_back(*url);
            work.targets.push_back(*url);
        }
        auto info = item.urlForFileType(FileTypeItemInfo);
        std::shared_ptr<const Value> form;
        if (info && file_information::fileExist(*info)) {
            form = std::make_shared<const Value>(File_Representation::toDictionary(twin));
            work.targets.push_back(*info);
        }
        // The main thread waits on the writers here: the cache folder is
        // looked for now rather than once the rows are stored.
        if (auto cache = item.urlForItemCacheDir(); cache && file_information::fileExist(*cache))
            work.cache = std::move(*cache);
        if (!work.targets.empty() && item.needCoordination())
            work.coordinated = info ? std::optional<fs::path>(info->parent_path()) : item.urlForItemDir();
        return [documents = std::move(documents), info, form, oldKey = oldKey_, newKey = newKey_](
                   platform::Error* error) {
            auto* files = platform::AtomicWriteBatch::current();
            for (const auto& url : documents) {
                // Streamed, never clear on disk, and synced by the re-encryption itself.
                const fs::path temporary = platform::AtomicWriteBatch::temporaryPathFor(url);
                if (!FileReencryption::reencryptFileToPath(url, temporary, oldKey, newKey, error)) return false;
                files->defer(temporary, url, true);
            }
            // The information file carries the sealed values too; the batch takes its atomic write.
            if (form && !file_structure::writeDictToFile(*info, *form))
                return platform::fail(error, NSFileManager::posixError(EIO, *info));
            return true;
        };
    }

    // The rows are stored, the shared context has them and the previous
    // files are gone: the remote side hears of the new ones.
    void finish(ItemWork& work) {
        for (const auto& target : work.targets) store_->sendSyncModificationAtURL(target);
        ++outcome_.reencrypted;
    }

    std::shared_ptr<ContextObject> store_;
    std::shared_ptr<Context> shared_;
    // The run's rows, read in its private context (declared last: it goes first).
    std::map<int64_t, std::shared_ptr<ITEM>> twins_;
    std::vector<std::shared_ptr<NSManagedObject>> rows_;
    std::shared_ptr<Context> context_;
    std::span<const uint8_t> oldKey_;
    std::span<const uint8_t> newKey_;
    Outcome& outcome_;
};

}  // namespace

std::vector<int> ItemReencryption::sealedDocumentTypes(ItemInterationController& item) {
    platform::assertMainQueue();
    std::vector<int> types;
    auto record = item.dbItem();
    if (!record) return types;
    if (item.hasIconFile()) types.push_back(FileTypeItemIcon);
    // The document's kind comes from its name, which only the right key
    // opens: a named document counts, and a second one when it is on disk.
    if (record->ENC_FILE_NAMEInPlace()) {
        types.push_back(FileTypeFileDocument);
        if (item.fileExistForType(FileTypeFileDocument2)) types.push_back(FileTypeFileDocument2);
    }
    return types;
}

ItemReencryption::Outcome ItemReencryption::reencryptItems(
    const std::vector<std::shared_ptr<ItemInterationController>>& items, std::span<const uint8_t> oldKey,
    std::span<const uint8_t> newKey) {
    platform::assertMainQueue();
    Outcome outcome;
    // Items by store, in the order given.
    std::vector<std::pair<std::shared_ptr<ContextObject>, std::vector<std::shared_ptr<ItemInterationController>>>>
        byStore;
    for (const auto& item : items) {
        if (!item || item->informationIsNotAvailable() || !item->context()) {
            ++outcome.untouched;
            continue;
        }
        auto it = std::find_if(byStore.begin(), byStore.end(),
                               [&](const auto& entry) { return entry.first == item->context(); });
        if (it == byStore.end()) {
            byStore.push_back({item->context(), {}});
            it = byStore.end() - 1;
        }
        it->second.push_back(item);
    }
    for (auto& [store, storeItems] : byStore) {
        auto shared = store->moc();
        if (!shared || !shared->persistentStoreCoordinator()) {
            for (const auto& item : storeItems) {
                const auto error = platform::Error::withDescription(platform::NSCocoaErrorDomain, 0,
                                                                    "the item's store is not open");
                if (outcome.failed.empty()) outcome.error = error;
                outcome.failed.push_back(item->itemID().value_or(""));
            }
            continue;
        }
        StoreRun(store, shared, oldKey, newKey, outcome).run(storeItems);
    }
    return outcome;
}

}  // namespace kestrin
