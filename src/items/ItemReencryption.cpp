#include "items/ItemReencryption.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <map>
#include <optional>

#include "crypto/CryptoHelper.h"
#include "crypto/ValueResealer.h"
#include "items/ItemInterationController.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/coredata/NSPredicate.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/AtomicWriteBatch.h"
#include "platform/foundation/DeferredFolderSync.h"
#include "platform/foundation/NSFileCoordinator.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/log/DDLog.h"
#include "store/ContextObject.h"
#include "store/FIELD_VALUE.h"
#include "store/FileReencryption.h"
#include "store/ITEM+File_Representation.h"
#include "store/ITEM.h"
#include "store/NSManagedObject+Encryption.h"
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

// One attribute re-sealed on a row of the private context, with the value it
// held before.
struct ValueChange {
    std::shared_ptr<NSManagedObject> twin;
    const char* key;
    Value before;
};

// One file of the item: its new content waits in the staging folder; once
// swapped, the previous content is kept as a hard link until the run ends.
struct FileSwap {
    fs::path target;
    fs::path staged;
    fs::path backup;
    bool hadOriginal = false;
    bool swapped = false;
};

struct ItemWork {
    std::shared_ptr<ItemInterationController> item;
    std::string id;
    std::vector<ValueChange> changes;
    std::vector<FileSwap> files;
    // Files put in place by the run's batch of renames, their previous
    // content kept beside them until the rows are stored.
    std::vector<platform::AtomicWriteBatch::Replaced> replaced;
};

void revertValues(ItemWork& work) {
    for (auto it = work.changes.rbegin(); it != work.changes.rend(); ++it) it->twin->setValue(it->before, it->key);
}

// Puts the previous files back. Plain renames: the way back must not depend
// on what made the way forward fail.
void undoSwaps(ItemWork& work) {
    platform::AtomicWriteBatch::putBack(work.replaced);
    work.replaced.clear();
    for (auto it = work.files.rbegin(); it != work.files.rend(); ++it) {
        if (!it->swapped) continue;
        std::error_code ec;
        if (it->hadOriginal)
            fs::rename(it->backup, it->target, ec);
        else
            fs::remove(it->target, ec);
        if (ec) DDLogError("re-encryption could not put back {}: {}", it->target.string(), ec.message());
        it->swapped = false;
    }
}

void removeStaged(const ItemWork& work) {
    std::error_code ignored;
    for (const auto& file : work.files) fs::remove(file.staged, ignored);
}

// One run over the items of one store: a private context on the store's
// coordinator, and a staging folder inside the store's folder (the same file
// system as its tree, so that every swap is one rename).
class StoreRun {
public:
    StoreRun(std::shared_ptr<ContextObject> store, std::shared_ptr<Context> shared, std::span<const uint8_t> oldKey,
             std::span<const uint8_t> newKey, Outcome& outcome)
        : store_(std::move(store)),
          shared_(std::move(shared)),
          oldKey_(oldKey),
          newKey_(newKey),
          resealer_(oldKey, newKey),
          outcome_(outcome) {}

    ~StoreRun() {
        std::error_code ignored;
        if (!staging_.empty()) fs::remove_all(staging_, ignored);
    }
    StoreRun(const StoreRun&) = delete;
    StoreRun& operator=(const StoreRun&) = delete;

    // The whole store in one pass: one private context, one sync of the new
    // files, one sync of their renames and one store transaction, whatever
    // the number of items (each of those steps costs a wait on the disk).
    void run(const std::vector<std::shared_ptr<ItemInterationController>>& items) {
        auto context = std::make_shared<Context>(platform::NSManagedObjectContextConcurrencyType::Confinement);
        context->setPersistentStoreCoordinator(shared_->persistentStoreCoordinator());
        std::map<int64_t, std::shared_ptr<ITEM>> twins;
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
            auto found = context->executeFetchRequest(request, &fetchError);
            if (!found) {
                for (const auto& id : ids) fail(id, fetchError);
                return;
            }
            for (auto& row : *found)
                if (auto twin = std::dynamic_pointer_cast<ITEM>(row)) twins[twin->objectID().primaryKey] = twin;
        }
        // The field values of many items in one query, rather than one query
        // per item through its relationship: the store reads them in one pass
        // over the values, whatever the number of items asked for, so the
        // slices are large.
        for (size_t start = 0; start < ids.size(); start += ItemReencryption::kItemsPerValueFetch) {
            const size_t end = std::min(ids.size(), start + ItemReencryption::kItemsPerValueFetch);
            const std::vector<std::string> slice(ids.begin() + static_cast<long>(start),
                                                 ids.begin() + static_cast<long>(end));
            platform::Error fetchError;
            if (!fetchValues(*context, slice, &fetchError)) {
                for (const auto& id : ids) fail(id, fetchError);
                return;
            }
        }
        runItems(items, *context, twins);
    }

private:
    // The stored field values of the items `ids`, filed by their item's row:
    // the private context has no changes yet, so they are exactly the
    // members of each item's relationship.
    bool fetchValues(Context& context, const std::vector<std::string>& ids, platform::Error* error) {
        platform::NSFetchRequest request(FIELD_VALUE::kEntityName);
        request.setPredicate(platform::NSPredicate::predicateWithFormat("ITEM.ITEM_ID IN %@", {ids}));
        auto found = context.executeFetchRequest(request, error);
        if (!found) return false;
        for (auto& row : *found)
            if (auto value = std::dynamic_pointer_cast<FIELD_VALUE>(row))
                if (auto owner = value->ITEM()) values_[owner->objectID().primaryKey].push_back(std::move(value));
        return true;
    }

    void fail(const std::string& id, const platform::Error& error) {
        DDLogError("item {} stays under its previous key: {}", id, error.localizedDescription());
        if (outcome_.failed.empty()) outcome_.error = error;
        outcome_.failed.push_back(id);
    }

    void runItems(const std::vector<std::shared_ptr<ItemInterationController>>& items, Context& context,
                  const std::map<int64_t, std::shared_ptr<ITEM>>& twins) {
        // Every item's new files are written first, unsynced, and made
        // durable together; each then reaches its staged name by a rename.
        std::vector<ItemWork> staged;
        std::map<std::size_t, platform::Error> failedFiles;
        {
            platform::AtomicWriteBatch files;
            for (const auto& item : items) {
                auto shared = item->dbItem();
                auto twin = shared ? twins.find(shared->objectID().primaryKey) : twins.end();
                if (twin == twins.end()) {
                    ++outcome_.untouched;  // never committed: nothing stored
                    continue;
                }
                ItemWork work{item, item->itemID().value_or(""), {}, {}, {}};
                if (!resealValues(work, *twin->second)) {
                    ++outcome_.untouched;
                    continue;
                }
                files.setGroup(staged.size());
                platform::Error error;
                if (!stageFiles(work, *twin->second, &error)) {
                    files.abandonGroup(staged.size());
                    failedFiles.emplace(staged.size(), error);
                }
                staged.push_back(std::move(work));
            }
            platform::Error syncError;
            if (!files.commit(failedFiles, &syncError))
                DDLogError("re-encryption: staged files not synced: {}", syncError.localizedDescription());
        }
        std::vector<ItemWork> swapping;
        for (std::size_t i = 0; i < staged.size(); ++i) {
            auto failure = failedFiles.find(i);
            if (failure == failedFiles.end()) {
                swapping.push_back(std::move(staged[i]));
                continue;
            }
            removeStaged(staged[i]);
            revertValues(staged[i]);
            fail(staged[i].id, failure->second);
        }
        std::vector<ItemWork> ready = swapFiles(swapping);
        if (ready.empty()) return;

        platform::Error saveError;
        if (!context.save(&saveError)) {
            for (auto& work : ready) {
                undoSwaps(work);
                fail(work.id, saveError);
            }
            return;
        }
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
        for (auto& work : ready) finish(work);
    }

    // Re-seals every encrypted value of the item on its private rows; NO when
    // none was under the old key (nothing changed).
    bool resealValues(ItemWork& work, ITEM& twin) {
        std::vector<std::string> leftAsIs;
        auto reseal = [&](const std::shared_ptr<NSManagedObject>& row, const char* key) {
            Value before;
            switch (Encryption::reencryptObjectForKey(*row, key, resealer_, &before)) {
                case Encryption::ObjectReencryption::Reencrypted:
                    work.changes.push_back({row, key, std::move(before)});
                    break;
                case Encryption::ObjectReencryption::LeftAsIs:
                    leftAsIs.push_back(work.id + " " + key);
                    break;
                case Encryption::ObjectReencryption::Empty:
                    break;
            }
        };
        auto twinRow = twin.shared_from_this();
        for (const char* key : kItemKeys) reseal(twinRow, key);
        if (auto values = values_.find(twin.objectID().primaryKey); values != values_.end())
            for (const auto& row : values->second)
                for (const char* key : kValueKeys) reseal(row, key);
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

    const fs::path& stagingFolder(platform::Error* error) {
        if (staging_.empty()) {
            const fs::path folder = store_->directoryPath() / ItemReencryption::kStagingFolderName /
                                    CryptoHelper::getUUID();
            if (NSFileManager::createDirectoryAtPath(folder, error)) staging_ = folder;
        }
        return staging_;
    }

    // The item's documents and its information file, new content in the staging folder.
    bool stageFiles(ItemWork& work, ITEM& twin, platform::Error* error) {
        ItemInterationController& item = *work.item;
        const fs::path& folder = stagingFolder(error);
        if (folder.empty()) return false;
        const std::string prefix = std::to_string(++staged_);
        for (int type : ItemReencryption::sealedDocumentTypes(item)) {
            auto url = item.urlForFileType(type);
            if (!url || file_information::sizeInBytes(*url) == 0 || file_information::isDirectory(*url)) continue;
            FileSwap file{*url, folder / (prefix + "-" + std::to_string(type)), {}, true};
            file.backup = file.staged.string() + ".old";
            work.files.push_back(file);
            if (!FileReencryption::reencryptFileToPath(*url, file.staged, oldKey_, newKey_, error)) return false;
        }
        // The information file carries the sealed values too.
        if (auto info = item.urlForFileType(FileTypeItemInfo); info && file_information::fileExist(*info)) {
            FileSwap file{*info, folder / (prefix + "-info"), {}, true};
            file.backup = file.staged.string() + ".old";
            work.files.push_back(file);
            if (!file_structure::writeDictToFile(file.staged, File_Representation::toDictionary(twin)))
                return platform::fail(error, NSFileManager::posixError(EIO, file.staged));
        }
        return true;
    }

    // Puts the staged files of the items in place: the renames of all items
    // are made durable together (one sync of the folders; the staged files
    // are durable already), each item's previous files kept until the run
    // ends. An item whose rename fails gets its previous files back and its
    // values reverted; answers the others.
    std::vector<ItemWork> swapFiles(std::vector<ItemWork>& items) {
        std::map<std::size_t, platform::Error> failed;
        platform::AtomicWriteBatch::KeptPrevious kept;
        {
            platform::AtomicWriteBatch renames;
            // Renames made at once under coordination: their folders are synced together too.
            platform::DeferredFolderSync coordinated;
            for (std::size_t i = 0; i < items.size(); ++i) {
                renames.setGroup(i);
                platform::Error error;
                if (!deferSwaps(items[i], renames, coordinated, &error)) {
                    renames.abandonGroup(i);
                    failed.emplace(i, error);
                }
            }
            platform::Error syncError;
            if (!renames.commit(failed, &syncError, &kept))
                DDLogError("re-encryption: files not synced: {}", syncError.localizedDescription());
            if (!coordinated.finish()) DDLogError("re-encryption: renamed files not synced");
        }
        for (auto& [group, replaced] : kept) items[group].replaced = std::move(replaced);
        std::vector<ItemWork> ready;
        for (std::size_t i = 0; i < items.size(); ++i) {
            auto failure = failed.find(i);
            if (failure == failed.end()) {
                ready.push_back(std::move(items[i]));
                continue;
            }
            // The batch took back the item's queued renames; those made under
            // coordination are taken back here.
            undoSwaps(items[i]);
            removeStaged(items[i]);
            revertValues(items[i]);
            fail(items[i].id, failure->second);
        }
        return ready;
    }

    // Queues the rename of each staged file over its target; the batch keeps
    // the previous content. A store that coordinates its file access gets its
    // renames at once, under the item folder's coordination, as a single
    // item's would, each previous file kept as a hard link; their folders are
    // synced once for the run.
    bool deferSwaps(ItemWork& work, platform::AtomicWriteBatch& renames, platform::DeferredFolderSync& coordinated,
                    platform::Error* error) {
        if (work.files.empty()) return true;
        auto folder = work.item->needCoordination() ? work.item->urlForItemDir() : std::nullopt;
        if (!folder) {
            for (auto& file : work.files) renames.defer(file.staged, file.target, true);
            return true;
        }
        auto swap = [&]() {
            for (auto& file : work.files) {
                if (file.hadOriginal && !NSFileManager::linkItemAtPath(file.target, file.backup, error)) return false;
                if (!coordinated.renameIntoPlace(file.staged, file.target, error)) return false;
                file.swapped = true;
            }
            return true;
        };
        bool swapped = false;
        if (!platform::NSFileCoordinator::coordinateWritingItemAtURL(
                *folder, [&](const fs::path&) { swapped = swap(); }, error))
            return false;
        return swapped;
    }

    // The rows are stored and the shared context has them: the previous
    // files go, the remote side hears of the new ones, and the item's caches,
    // sealed with the old key, go.
    void finish(ItemWork& work) {
        platform::AtomicWriteBatch::dropPrevious(work.replaced);
        for (const auto& file : work.files) store_->sendSyncModificationAtURL(file.target);
        work.item->removeCacheFile();
        ++outcome_.reencrypted;
    }

    std::shared_ptr<ContextObject> store_;
    std::shared_ptr<Context> shared_;
    std::span<const uint8_t> oldKey_;
    std::span<const uint8_t> newKey_;
    // Both keys set up once for every value of the run.
    ValueResealer resealer_;
    Outcome& outcome_;
    // The field values of each item's private row, by the row's key.
    std::map<int64_t, std::vector<std::shared_ptr<FIELD_VALUE>>> values_;
    fs::path staging_;
    size_t staged_ = 0;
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
