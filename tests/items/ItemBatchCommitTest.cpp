// Many items committed together: one store transaction, the documents made
// durable together, one announcement listing every item, and a failure that
// leaves each item whole, old or new.
#include "crypto/DataKeyFactory.h"
#include "items/ItemBatchCommit.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <set>

#include "items/ItemErrors.h"
#include "store/StoreDataModel.h"
#include "store/Vault.h"
#include "tests/items/ItemCommitFixture.h"
#include "tests/support/RunSQL.h"
#include "tests/support/StoreStack.h"

namespace fs = std::filesystem;

namespace kestrin::test {
namespace {

using ItemIC = std::shared_ptr<ItemInterationController>;

class ItemBatchCommitTest : public ItemCommitTest {
protected:
    // The item of the local store as the next launch reads it from its file.
    static std::shared_ptr<ITEM> storedItem(const std::string& id) {
        auto stack = openStack(local()->dataBasePath(), StoreDataModel::makeUserKestrin());
        auto rows = stack.context->executeFetchRequest(platform::NSFetchRequest(ITEM::kEntityName));
        if (rows)
            for (auto& row : *rows)
                if (auto item = std::dynamic_pointer_cast<ITEM>(row); item && item->ITEM_ID() == id) return item;
        return nullptr;
    }

    fs::path infoFile(const ItemIC& item) {
        return itemFolder(*local(), kCategoryID, *item->itemID()) / "item-info.plist";
    }

    // Committed web logins "Old <n>", then all retitled "New <n>" (not
    // committed: a single commit saves whatever the context holds).
    static std::vector<ItemIC> changedItems(int count) {
        std::vector<ItemIC> items;
        for (int n = 0; n < count; ++n) {
            auto item = newItem();
            EXPECT_TRUE(item && item->setTitle("Old " + std::to_string(n)));
            EXPECT_TRUE(item->commitChangesWithChangeNotification(false));
            items.push_back(item);
        }
        for (int n = 0; n < count; ++n) EXPECT_TRUE(items[n]->setTitle("New " + std::to_string(n)));
        return items;
    }

    static std::vector<ItemIC> newItems(int count) {
        std::vector<ItemIC> items;
        for (int n = 0; n < count; ++n) {
            auto item = newItem();
            EXPECT_TRUE(item && item->setTitle("Added " + std::to_string(n)));
            EXPECT_TRUE(item->setValueForFieldName("user" + std::to_string(n), "Username"));
            items.push_back(item);
        }
        return items;
    }

    // Three committed items then changed, and three new ones, interleaved;
    // with each changed item's record title and info file as stored before.
    struct MixedBatch {
        std::vector<ItemIC> items;
        std::map<std::string, platform::Bytes> oldTitles;
        std::map<std::string, platform::Bytes> oldInfo;
        bool isNew(const std::string& id) const { return !oldTitles.count(id); }
    };
    MixedBatch mixedBatch() {
        MixedBatch mixed;
        auto changed = changedItems(3);
        for (const auto& item : changed) {
            mixed.oldTitles[*item->itemID()] = *storedItem(*item->itemID())->ENC_ITEM_NAME();
            mixed.oldInfo[*item->itemID()] = readFile(infoFile(item));
        }
        auto added = newItems(3);
        mixed.items = {changed[0], added[0], changed[1], added[1], changed[2], added[2]};
        return mixed;
    }

    // As the next launch reads it: the item's record and info file as before
    // the batch, or neither for a new item.
    void expectOld(const ItemIC& item, MixedBatch& mixed) {
        const std::string id = *item->itemID();
        auto stored = storedItem(id);
        const auto info = readFile(infoFile(item));
        if (mixed.isNew(id)) {
            EXPECT_FALSE(stored);
            EXPECT_TRUE(info.empty());
            return;
        }
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->ENC_ITEM_NAME(), mixed.oldTitles[id]);
        EXPECT_EQ(info, mixed.oldInfo[id]);
    }

    // As the next launch reads it: the item's record as the controller holds
    // it, and its info file naming the same title.
    void expectNew(const ItemIC& item, MixedBatch& mixed) {
        const std::string id = *item->itemID();
        auto stored = storedItem(id);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->STATUS(), 1);
        EXPECT_EQ(stored->ENC_ITEM_NAME(), item->dbItem()->ENC_ITEM_NAME());
        const auto info = readFile(infoFile(item));
        if (!mixed.isNew(id)) {
            EXPECT_NE(stored->ENC_ITEM_NAME(), mixed.oldTitles[id]);
            EXPECT_NE(info, mixed.oldInfo[id]);
        }
        auto form = platform::PropertyList::read(info);
        ASSERT_TRUE(form);
        EXPECT_EQ((*form)["ENC_ITEM_NAME"].data() ? *(*form)["ENC_ITEM_NAME"].data() : platform::Bytes{},
                  *stored->ENC_ITEM_NAME());
    }

    // Each item of the batch with its record and its form both old (or
    // absent for a new item) when it failed, or both new; nothing left
    // beside them.
    void expectWholeOldOrNew(MixedBatch& mixed, const std::vector<ItemBatchCommit::Failure>& failed) {
        std::set<std::string> failedIDs;
        for (const auto& failure : failed) failedIDs.insert(failure.itemID);
        for (const auto& item : mixed.items) {
            SCOPED_TRACE(*item->itemID());
            if (failedIDs.count(*item->itemID()))
                expectOld(item, mixed);
            else
                expectNew(item, mixed);
        }
        expectNoLeftovers(mixed.items[0]);
    }

    // No temporary or kept-aside file is left beside the category's items.
    void expectNoLeftovers(const ItemIC& item) {
        for (const auto& file : fs::recursive_directory_iterator(infoFile(item).parent_path().parent_path()))
            EXPECT_FALSE(platform::NSFileManager::isAtomicWriteLeftoverName(file.path().filename().string()))
                << file.path();
    }

    // Runs a statement on the local store's file through a connection of its own.
    static void runSQL(const std::string& statement) { test::runSQL(local()->dataBasePath(), statement); }

    static std::vector<std::string> listed(const platform::Value& info, const std::string& key) {
        std::vector<std::string> out;
        if (const auto* list = info[key].array())
            for (const auto& element : *list) out.push_back(element.string() ? *element.string() : "");
        return out;
    }
};

TEST_F(ItemBatchCommitTest, ChangedNewAndDeletedItemsAreSavedAndAnnouncedOnceWithEveryItem) {
    auto doomed = changedItems(1).front();
    const std::string doomedID = *doomed->itemID();
    const fs::path doomedFolder = infoFile(doomed).parent_path();
    ASSERT_TRUE(fs::exists(doomedFolder));
    doomed->deleteItem();
    auto items = changedItems(2);
    std::map<std::string, platform::Bytes> oldTitles;
    for (const auto& item : items) oldTitles[*item->itemID()] = *storedItem(*item->itemID())->ENC_ITEM_NAME();
    for (auto& item : newItems(3)) items.push_back(item);
    items.push_back(items.front());  // given twice, committed once
    items.push_back(doomed);
    changes.clear();

    ItemBatchCommit::Result result;
    platform::Error error;
    ASSERT_TRUE(ItemBatchCommit::commitItems(items, true, &result, &error)) << error.localizedDescription();
    ASSERT_EQ(result.committed.size(), 6u);
    EXPECT_EQ(result.committed.back(), doomed);
    result.committed.pop_back();
    EXPECT_FALSE(storedItem(doomedID));
    EXPECT_FALSE(fs::exists(doomedFolder));
    EXPECT_TRUE(doomed->hasBeenDeleted());
    EXPECT_TRUE(result.failed.empty());
    EXPECT_FALSE(local()->moc()->hasChanges());

    std::set<std::string> ids;
    for (const auto& item : result.committed) {
        const std::string id = *item->itemID();
        ids.insert(id);
        auto stored = storedItem(id);
        ASSERT_TRUE(stored) << id;
        EXPECT_EQ(stored->STATUS(), 1);
        EXPECT_EQ(stored->ENC_ITEM_NAME(), item->dbItem()->ENC_ITEM_NAME());
        if (oldTitles.count(id)) {
            EXPECT_NE(stored->ENC_ITEM_NAME(), oldTitles[id]);
        }
        EXPECT_FALSE(item->hasBeenUpdated());
        auto info = platform::PropertyList::readFile(infoFile(item));
        ASSERT_TRUE(info) << id;
        EXPECT_EQ((*info)["ITEM_ID"].string() ? *(*info)["ITEM_ID"].string() : "", id);
    }
    EXPECT_EQ(ids.size(), 5u);

    ASSERT_EQ(changes.size(), 1u) << "one announcement for the batch";
    const auto listedItems = listed(changes[0], "itemList");
    EXPECT_EQ(listedItems.size(), 6u);
    ids.insert(doomedID);
    EXPECT_EQ(std::set<std::string>(listedItems.begin(), listedItems.end()), ids) << "every item, once";
    ids.erase(doomedID);
    EXPECT_EQ(listed(changes[0], "catList"), std::vector<std::string>{kCategoryID});
    EXPECT_EQ(changes[0]["itemChangeType"].string() ? *changes[0]["itemChangeType"].string() : "",
              ItemInterationController::kItemChangeUpdate);

    // Committed again with nothing changed: nothing to do, nothing announced.
    changes.clear();
    ASSERT_TRUE(ItemBatchCommit::commitItems(result.committed, true, &result));
    EXPECT_TRUE(result.committed.empty());
    EXPECT_EQ(result.unchanged.size(), 5u);
    EXPECT_TRUE(changes.empty());
}

TEST_F(ItemBatchCommitTest, AnEmptyBatchDoesNothing) {
    ItemBatchCommit::Result result;
    platform::Error error;
    EXPECT_TRUE(ItemBatchCommit::commitItems({}, true, &result, &error));
    EXPECT_TRUE(result.committed.empty() && result.failed.empty() && result.unchanged.empty());
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(error.code, 0);
}

TEST_F(ItemBatchCommitTest, ABatchMixingStoresIsRefusedWhole) {
    auto remote = openRecordingStore();
    ASSERT_TRUE(remote);
    auto remoteItem = ItemInterationController::createNewItemInterationControllerIntoCatIC(
        categoryIC("CK", remote), templateIC());
    ASSERT_TRUE(remoteItem && remoteItem->setTitle("Remote"));
    auto fresh = newItems(1).front();
    const size_t handedOn = commitObjectCalls();

    ItemBatchCommit::Result result;
    platform::Error error;
    EXPECT_FALSE(ItemBatchCommit::commitItems({fresh, remoteItem}, true, &result, &error));
    EXPECT_EQ(error.domain, ItemErrors::kDomain);
    EXPECT_EQ(error.code, ItemErrors::kBatchMixesStores);
    EXPECT_FALSE(error.localizedDescription().empty());
    EXPECT_TRUE(result.committed.empty() && result.failed.empty());
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(commitObjectCalls(), handedOn);
    EXPECT_FALSE(storedItem(*fresh->itemID())) << "nothing of a refused batch is saved";
    EXPECT_TRUE(fresh->hasBeenUpdated() && remoteItem->hasBeenUpdated());

    // Split by store, each part commits.
    EXPECT_TRUE(ItemBatchCommit::commitItems({fresh}, false));
    EXPECT_TRUE(ItemBatchCommit::commitItems({remoteItem}, false));
    EXPECT_TRUE(storedItem(*fresh->itemID()));
    EXPECT_EQ(commitObjectCalls(), handedOn + 1) << "the remote store is handed its item";
}

TEST_F(ItemBatchCommitTest, ABatchStoppedBetweenFilesLeavesEveryItemWholeOldOrNew) {
    // Changed and new items interleaved; the disk stops at the fourth rename
    // and fails every one after it, as a crash there would.
    auto mixed = mixedBatch();
    const auto& batch = mixed.items;
    int renames = 0;
    platform::NSFileManager::setFaultBeforeRename([&renames](const fs::path&) { return ++renames >= 4 ? EIO : 0; });
    ItemBatchCommit::Result result;
    EXPECT_FALSE(ItemBatchCommit::commitItems(batch, true, &result));
    platform::NSFileManager::setFaultBeforeRename(nullptr);
    EXPECT_FALSE(result.committed.empty());
    ASSERT_FALSE(result.failed.empty());
    EXPECT_EQ(result.committed.size() + result.failed.size(), batch.size());
    for (const auto& failure : result.failed) EXPECT_EQ(failure.error.code, ItemErrors::kBatchFilesNotWritten);
    // The announcement names the committed items only.
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(listed(changes[0], "itemList").size(), result.committed.size());

    // Another item's save writes nothing of the failed ones.
    auto other = newItems(1).front();
    ASSERT_TRUE(other->commitChangesWithChangeNotification(false));

    // Each item with its record and its form both old (or absent for a new
    // item), or both new.
    expectWholeOldOrNew(mixed, result.failed);

    // Once the disk works, the failed items' next batch stores them whole.
    std::vector<ItemIC> retry;
    for (const auto& failure : result.failed) retry.push_back(failure.item);
    ASSERT_TRUE(ItemBatchCommit::commitItems(retry, false, &result));
    EXPECT_EQ(result.committed.size(), retry.size());
    for (const auto& item : retry) {
        auto stored = storedItem(*item->itemID());
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->ENC_ITEM_NAME(), item->dbItem()->ENC_ITEM_NAME());
        const auto title = item->title().value_or("");
        EXPECT_TRUE(title.rfind("New ", 0) == 0 || title.rfind("Added ", 0) == 0) << title;
    }
    EXPECT_FALSE(local()->moc()->hasChanges());
}

// In chunks, each chunk is staged (its files written) while the one before
// it is synced: a disk that stops in the middle still leaves each item
// whole, old or new, and nothing of a staged chunk behind.
TEST_F(ItemBatchCommitTest, ABatchOfChunksStoppedBetweenFilesLeavesEveryItemWholeOldOrNew) {
    auto mixed = mixedBatch();
    const auto& batch = mixed.items;
    // Two items per chunk: the stop falls in the second chunk, the third staged meanwhile.
    int renames = 0;
    platform::NSFileManager::setFaultBeforeRename([&renames](const fs::path&) { return ++renames >= 4 ? EIO : 0; });
    ItemBatchCommit::Result result;
    EXPECT_FALSE(ItemBatchCommit::commitItems(batch, false, &result, nullptr, 2));
    platform::NSFileManager::setFaultBeforeRename(nullptr);
    EXPECT_EQ(result.committed.size(), 3u) << "the items renamed before the stop";
    ASSERT_EQ(result.failed.size(), 3u);
    for (const auto& failure : result.failed) EXPECT_EQ(failure.error.code, ItemErrors::kBatchFilesNotWritten);
    expectWholeOldOrNew(mixed, result.failed);
    EXPECT_FALSE(local()->moc()->hasChanges());

    // Once the disk works, the failed items' next batch stores them whole.
    std::vector<ItemIC> retry;
    for (const auto& failure : result.failed) retry.push_back(failure.item);
    ASSERT_TRUE(ItemBatchCommit::commitItems(retry, false, &result, nullptr, 2));
    EXPECT_EQ(result.committed.size(), retry.size());
    for (const auto& item : batch) expectNew(item, mixed);
}

// A streamed batch of any length keeps a bounded announcement: its one
// "changeOnItem" names the first items committed, in order (what the
// observers read: the first entry, and more than one), and every item is stored.
TEST_F(ItemBatchCommitTest, AStreamedBatchLongerThanTheAnnouncedListNamesItsFirstItemsOnce) {
    const int count = static_cast<int>(ItemBatchCommit::kAnnouncedItemsAtMost) + 6;
    std::vector<std::string> ids;
    auto source = [&]() -> ItemIC {
        if (static_cast<int>(ids.size()) == count) return nullptr;
        auto item = newItems(1).front();
        ids.push_back(*item->itemID());
        return item;
    };
    ASSERT_TRUE(ItemBatchCommit::commitItemsFrom(source, true, {}, nullptr, 32));
    ASSERT_EQ(changes.size(), 1u);
    const auto listedIDs = listed(changes[0], "itemList");
    ASSERT_EQ(listedIDs.size(), ItemBatchCommit::kAnnouncedItemsAtMost);
    EXPECT_TRUE(std::equal(listedIDs.begin(), listedIDs.end(), ids.begin()));
    EXPECT_EQ(listed(changes[0], "catList"), std::vector<std::string>{kCategoryID});
    for (const auto& id : ids) EXPECT_TRUE(storedItem(id)) << id;
}

TEST_F(ItemBatchCommitTest, ATransactionRefusedHalfWayPutsEveryFileBackAndLeavesNothingToSave) {
    auto mixed = mixedBatch();
    const auto& batch = mixed.items;
    // Every file reaches its name; the store then refuses the second new
    // record, half-way through the one transaction.
    runSQL("CREATE TRIGGER refuse_half BEFORE INSERT ON \"ITEM\" WHEN NEW.\"ITEM_ID\" = '" + *batch[3]->itemID() +
           "' BEGIN SELECT RAISE(ABORT, 'injected'); END");
    ItemBatchCommit::Result result;
    EXPECT_FALSE(ItemBatchCommit::commitItems(batch, true, &result));
    EXPECT_TRUE(result.committed.empty());
    ASSERT_EQ(result.failed.size(), batch.size());
    for (const auto& failure : result.failed) EXPECT_EQ(failure.error.code, ItemErrors::kSaveFailed);
    EXPECT_TRUE(changes.empty()) << "nothing saved, nothing announced";

    // Another item's save persists nothing of the batch: every item is as
    // before it, files included.
    auto other = newItems(1).front();
    ASSERT_TRUE(other->commitChangesWithChangeNotification(false));
    ASSERT_TRUE(storedItem(*other->itemID()));
    for (const auto& item : batch) {
        SCOPED_TRACE(*item->itemID());
        expectOld(item, mixed);
    }
    expectNoLeftovers(batch[0]);

    // Once the store takes them, the next batch writes each item whole again,
    // its files with it.
    runSQL("DROP TRIGGER refuse_half");
    ASSERT_TRUE(ItemBatchCommit::commitItems(batch, false, &result));
    EXPECT_EQ(result.committed.size(), batch.size());
    for (const auto& item : batch) {
        SCOPED_TRACE(*item->itemID());
        expectNew(item, mixed);
    }
    EXPECT_FALSE(local()->moc()->hasChanges());
}

}  // namespace
}  // namespace kestrin::test

namespace kestrin::test {
namespace {

TEST_F(ItemBatchCommitTest, ARefusedDeletionLeavesTheItemItsRecordAndItsFilesInPlace) {
    auto doomed = changedItems(1).front();
    const std::string doomedID = *doomed->itemID();
    const fs::path folder = infoFile(doomed).parent_path();
    const auto info = readFile(infoFile(doomed));
    ASSERT_FALSE(info.empty());
    doomed->deleteItem();
    auto fresh = newItems(1).front();
    // The store refuses the deletion, inside the batch's one transaction.
    runSQL("CREATE TRIGGER refuse_delete BEFORE DELETE ON \"ITEM\" WHEN OLD.\"ITEM_ID\" = '" + doomedID +
           "' BEGIN SELECT RAISE(ABORT, 'injected'); END");
    ItemBatchCommit::Result result;
    EXPECT_FALSE(ItemBatchCommit::commitItems({fresh, doomed}, true, &result));
    EXPECT_TRUE(result.committed.empty());
    ASSERT_EQ(result.failed.size(), 2u);
    EXPECT_TRUE(changes.empty());
    EXPECT_FALSE(doomed->hasBeenDeleted());

    // The record and the files are both still there (the deletion stays
    // pending in the context, as a refused single deletion does).
    EXPECT_TRUE(storedItem(doomedID));
    EXPECT_TRUE(fs::exists(folder));
    EXPECT_EQ(readFile(infoFile(doomed)), info);
    EXPECT_FALSE(storedItem(*fresh->itemID()));
    expectNoLeftovers(doomed);

    runSQL("DROP TRIGGER refuse_delete");
}

// Imported documents reach their place with their batch: a rename stopped
// by the disk, or records the store refuses, leave no document of a failed
// item in the store and its incoming file where it was.
TEST_F(ItemBatchCommitTest, ImportedDocumentsReachTheirPlaceOnlyWithTheirBatch) {
    struct Case {
        const char* what;
        bool diskStops;  // otherwise the store refuses the records
    };
    for (const Case& c : {Case{"the disk stops at the documents", true}, Case{"the store refuses", false}}) {
        SCOPED_TRACE(c.what);
        std::vector<fs::path> sources;
        std::vector<ItemIC> batch;
        for (int n = 0; n < 2; ++n) {
            const std::string name = "doc" + std::to_string(n) + ".pdf";
            sources.push_back(incomingFile(name, std::string(4000 + n, 'd')));
            auto item = ItemICFactory().createNewItemICWithFileURL(sources.back(), name, categoryIC());
            ASSERT_TRUE(item);
            batch.push_back(item);
        }
        if (c.diskStops)
            platform::NSFileManager::setFaultBeforeRename(
                [](const fs::path& target) { return target.filename() == "file" ? EIO : 0; });
        else
            runSQL("CREATE TRIGGER refuse_documents BEFORE INSERT ON \"ITEM\" BEGIN SELECT RAISE(ABORT, 'injected'); "
                   "END");
        ItemBatchCommit::Result result;
        EXPECT_FALSE(ItemBatchCommit::commitItems(batch, true, &result));
        platform::NSFileManager::setFaultBeforeRename(nullptr);
        if (!c.diskStops) runSQL("DROP TRIGGER refuse_documents");
        EXPECT_TRUE(result.committed.empty());
        EXPECT_EQ(result.failed.size(), batch.size());
        for (size_t n = 0; n < batch.size(); ++n) {
            const fs::path folder = itemFolder(*local(), kCategoryID, *batch[n]->itemID());
            EXPECT_FALSE(fs::exists(folder / "file")) << "no document without its record";
            EXPECT_FALSE(fs::exists(folder / "item-info.plist"));
            EXPECT_TRUE(fs::exists(sources[n])) << "the incoming file stays";
            EXPECT_FALSE(storedItem(*batch[n]->itemID()));
        }
        expectNoLeftovers(batch[0]);

        // The next batch stores each item whole and lets the incoming files go.
        ASSERT_TRUE(ItemBatchCommit::commitItems(batch, false, &result));
        EXPECT_EQ(result.committed.size(), batch.size());
        for (size_t n = 0; n < batch.size(); ++n) {
            const fs::path stored = itemFolder(*local(), kCategoryID, *batch[n]->itemID()) / "file";
            EXPECT_EQ(file_structure::unecryptedDataWithDeviceID(stored, batch[n]->deviceID(),
                                                                 *Vault::app()->dataKeys()),
                      bytes(std::string(4000 + n, 'd')));
            EXPECT_FALSE(fs::exists(sources[n]));
            EXPECT_TRUE(storedItem(*batch[n]->itemID()));
        }
        expectNoLeftovers(batch[0]);
        changes.clear();
    }
}


// A batch goes in chunks, each saved whole or not at all: a record the store
// refuses fails its own chunk only (its items' files stay out of place), the
// chunks before and after it are stored, and one announcement lists every
// item stored.
TEST_F(ItemBatchCommitTest, AChunkIsStoredWholeOrNotAtAllAndTheOthersGoOn) {
    struct Case {
        const char* what;
        std::size_t refused;          // the item whose record the store refuses
        std::set<std::size_t> failed;  // the items of its chunk
    };
    // Five new items, two per chunk: {0, 1}, {2, 3}, {4}.
    const Case cases[] = {
        {"the first chunk", 0, {0, 1}},
        {"a middle chunk, its last item", 3, {2, 3}},
        {"the last chunk, of one item", 4, {4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto batch = newItems(5);
        runSQL("CREATE TRIGGER refuse_one BEFORE INSERT ON \"ITEM\" WHEN NEW.\"ITEM_ID\" = '" +
               *batch[c.refused]->itemID() + "' BEGIN SELECT RAISE(ABORT, 'injected'); END");
        ItemBatchCommit::Result result;
        EXPECT_FALSE(ItemBatchCommit::commitItems(batch, true, &result, nullptr, 2));
        runSQL("DROP TRIGGER refuse_one");

        std::set<std::string> failedIDs;
        for (const auto& failure : result.failed) {
            failedIDs.insert(failure.itemID);
            EXPECT_EQ(failure.error.code, ItemErrors::kSaveFailed);
        }
        EXPECT_EQ(result.failed.size(), c.failed.size());
        EXPECT_EQ(result.committed.size(), batch.size() - c.failed.size());
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_EQ(listed(changes[0], "itemList").size(), result.committed.size());
        for (std::size_t n = 0; n < batch.size(); ++n) {
            SCOPED_TRACE(n);
            const std::string id = *batch[n]->itemID();
            const bool stored = !c.failed.count(n);
            EXPECT_EQ(failedIDs.count(id), stored ? 0u : 1u);
            EXPECT_EQ(storedItem(id) != nullptr, stored);
            EXPECT_EQ(fs::exists(infoFile(batch[n])), stored);
        }
        expectNoLeftovers(batch[0]);

        // The failed chunk's next batch stores it whole.
        std::vector<ItemIC> retry;
        for (const auto& failure : result.failed) retry.push_back(failure.item);
        ASSERT_TRUE(ItemBatchCommit::commitItems(retry, false, &result, nullptr, 2));
        for (const auto& item : retry) EXPECT_TRUE(storedItem(*item->itemID()));
        EXPECT_FALSE(local()->moc()->hasChanges());
        changes.clear();
    }
}

}  // namespace
}  // namespace kestrin::test

namespace kestrin::test {
namespace {

// Items drawn from a source are made, committed and let go window by
// window: each chunk is whole or absent, a refused record fails its own
// chunk only, and no more than two windows of items live at once.
TEST_F(ItemBatchCommitTest, ItemsFromASourceAreCommittedWindowByWindowAndLetGo) {
    struct Case {
        const char* what;
        int count;
        int refused;  // the item whose record the store refuses, or -1
        std::set<int> failed;
    };
    // Two items per chunk.
    const Case cases[] = {
        {"nothing to draw", 0, -1, {}},
        {"one item", 1, -1, {}},
        {"one full chunk", 2, -1, {}},
        {"a chunk and one", 3, -1, {}},
        {"two full chunks", 4, -1, {}},
        {"the first chunk refused", 5, 1, {0, 1}},
        {"a middle chunk refused", 5, 2, {2, 3}},
        {"the last chunk, of one item, refused", 5, 4, {4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Identifiers are known only once an item is made: the trigger is set
        // as the refused item is drawn.
        std::vector<std::weak_ptr<ItemInterationController>> made;
        std::vector<std::string> ids;
        std::size_t mostAlive = 0;
        auto source = [&]() -> ItemIC {
            if (static_cast<int>(made.size()) == c.count) return nullptr;
            auto item = newItems(1).front();
            made.push_back(item);
            ids.push_back(*item->itemID());
            if (static_cast<int>(made.size()) - 1 == c.refused)
                runSQL("CREATE TRIGGER refuse_one BEFORE INSERT ON \"ITEM\" WHEN NEW.\"ITEM_ID\" = '" + ids.back() +
                       "' BEGIN SELECT RAISE(ABORT, 'injected'); END");
            return item;
        };
        std::vector<ItemIC> failedItems;
        std::size_t committed = 0;
        auto outcome = [&](const ItemBatchCommit::Result& chunk) {
            committed += chunk.committed.size();
            for (const auto& failure : chunk.failed) {
                EXPECT_EQ(failure.error.code, ItemErrors::kSaveFailed);
                failedItems.push_back(failure.item);
            }
            const auto alive = std::count_if(made.begin(), made.end(), [](const auto& w) { return !w.expired(); });
            // Those the test keeps for the retry aside.
            mostAlive = std::max(mostAlive, static_cast<std::size_t>(alive) - failedItems.size());
        };
        EXPECT_EQ(ItemBatchCommit::commitItemsFrom(source, true, outcome, nullptr, 2), c.failed.empty());
        if (c.refused >= 0) runSQL("DROP TRIGGER refuse_one");

        ASSERT_EQ(static_cast<int>(made.size()), c.count);
        EXPECT_EQ(committed, static_cast<std::size_t>(c.count) - c.failed.size());
        EXPECT_LE(mostAlive, 4u) << "a chunk and the next window at most";
        ASSERT_EQ(failedItems.size(), c.failed.size());
        for (int n = 0; n < c.count; ++n) {
            SCOPED_TRACE(n);
            const bool stored = !c.failed.count(n);
            EXPECT_EQ(storedItem(ids[static_cast<size_t>(n)]) != nullptr, stored);
            EXPECT_EQ(fs::exists(itemFolder(*local(), kCategoryID, ids[static_cast<size_t>(n)]) / "item-info.plist"),
                      stored)
                << "files only with their record";
            if (stored) {
                EXPECT_TRUE(made[static_cast<size_t>(n)].expired()) << "let go once its chunk is saved";
            }
        }
        // One announcement lists every item stored.
        if (committed > 0) {
            ASSERT_EQ(changes.size(), 1u);
            EXPECT_EQ(listed(changes[0], "itemList").size(), committed);
        } else {
            EXPECT_TRUE(changes.empty());
        }
        if (!made.empty() && committed > 0) {
            for (const auto& file : fs::recursive_directory_iterator(itemFolder(*local(), kCategoryID, ids[0]).parent_path()))
                EXPECT_FALSE(platform::NSFileManager::isAtomicWriteLeftoverName(file.path().filename().string()))
                    << file.path();
        }

        // Nothing of a refused chunk is saved by a later save; its next batch
        // stores it whole.
        EXPECT_FALSE(local()->moc()->hasChanges());
        if (!failedItems.empty()) {
            ASSERT_TRUE(ItemBatchCommit::commitItems(failedItems, false));
            for (const auto& item : failedItems) EXPECT_TRUE(storedItem(*item->itemID()));
        }
        changes.clear();
    }
}

}  // namespace
}  // namespace kestrin::test

namespace kestrin::test {
namespace {

// Items made for a batch ask the store for the category's highest order; a
// write that another connection makes between two of them is seen by the
// next one, inside a window as between windows.
TEST_F(ItemBatchCommitTest, AWriteOfAnotherConnectionBetweenTwoItemsIsSeenByTheNext) {
    struct Case {
        const char* what;
        std::size_t itemsPerChunk;
        int writtenAfter;  // the item after which the other connection writes
    };
    const Case cases[] = {
        {"within a window", 4, 1},
        {"between two windows", 2, 1},
        {"after the first item of a later window", 2, 2},
    };
    constexpr int kItems = 4;
    constexpr double kRaised = 500.0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string stored;
        {
            auto item = newItem();
            ASSERT_TRUE(item && item->commitChangesWithChangeNotification(false));
            stored = *item->itemID();
        }
        std::vector<std::string> ids;
        auto source = [&]() -> ItemIC {
            if (static_cast<int>(ids.size()) == kItems) return nullptr;
            auto item = newItems(1).front();
            ids.push_back(*item->itemID());
            if (static_cast<int>(ids.size()) - 1 == c.writtenAfter)
                runSQL("UPDATE \"ITEM\" SET \"ORDER\" = " + std::to_string(kRaised) + " WHERE \"ITEM_ID\" = '" +
                       stored + "'");
            return item;
        };
        ASSERT_TRUE(ItemBatchCommit::commitItemsFrom(source, false, {}, nullptr, c.itemsPerChunk));
        ASSERT_EQ(ids.size(), static_cast<std::size_t>(kItems));
        for (int n = 0; n < kItems; ++n) {
            SCOPED_TRACE(n);
            const auto item = storedItem(ids[static_cast<size_t>(n)]);
            ASSERT_TRUE(item && item->ORDER());
            EXPECT_EQ(*item->ORDER() > kRaised, n > c.writtenAfter);
        }
        // The next case starts below the raised order again.
        runSQL("UPDATE \"ITEM\" SET \"ORDER\" = 1");
    }
}

}  // namespace
}  // namespace kestrin::test
