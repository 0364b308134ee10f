// A failed commit leaves nothing that a later commit of another item could
// save: the store file read at the next launch holds committed items only.
#include <gtest/gtest.h>

#include "store/StoreDataModel.h"
#include "tests/items/ItemCommitFixture.h"
#include "tests/support/RunSQL.h"
#include "tests/support/StoreStack.h"

namespace fs = std::filesystem;

namespace kestrin::test {
namespace {

class ItemCommitFailureTest : public ItemCommitTest {
protected:
    // The items of the local store as the next launch reads them from its file.
    static std::vector<std::shared_ptr<ITEM>> storedItems() {
        auto stack = openStack(local()->dataBasePath(), StoreDataModel::makeUserKestrin());
        auto rows = stack.context->executeFetchRequest(platform::NSFetchRequest(ITEM::kEntityName));
        std::vector<std::shared_ptr<ITEM>> items;
        if (rows)
            for (auto& row : *rows) items.push_back(std::dynamic_pointer_cast<ITEM>(row));
        return items;
    }
    static std::shared_ptr<ITEM> storedItem(const std::string& id) {
        for (auto& item : storedItems())
            if (item->ITEM_ID() == id) return item;
        return nullptr;
    }

    // Another item edited and committed while the disk works.
    static std::string commitAnotherItem() {
        auto other = newItem();
        EXPECT_TRUE(other && other->setTitle("Another"));
        EXPECT_TRUE(other->commitChangesWithChangeNotification(false));
        return other->itemID().value_or("");
    }

    // Commits the item on the asked path; answers whether it committed.
    static bool commitOn(const std::shared_ptr<ItemInterationController>& item, bool asynchronous) {
        if (!asynchronous) return item->commitChangesWithChangeNotification(false);
        std::optional<bool> result;
        item->commitChangesWithChangeNotificationAsynch(false, [&](bool ok, const std::string&) { result = ok; });
        EXPECT_TRUE(settleUntil([&] { return result.has_value(); }));
        return result.value_or(false);
    }

    // Makes the store refuse writing the record of the item (`operation`: INSERT or UPDATE) until allowed again.
    static void refuseRecord(const std::string& operation, const std::string& id) {
        test::runSQL(local()->dataBasePath(), "CREATE TRIGGER refuse_record BEFORE " + operation +
                                                  " ON \"ITEM\" WHEN NEW.\"ITEM_ID\" = '" + id +
                                                  "' BEGIN SELECT RAISE(ABORT, 'injected'); END");
    }
    static void allowRecords() { test::runSQL(local()->dataBasePath(), "DROP TRIGGER refuse_record"); }

    static void failWritesNamed(const std::string& name, int code) {
        platform::NSFileManager::setFaultBeforeRename(
            [name, code](const fs::path& target) { return target.filename() == name ? code : 0; });
    }
};

TEST_F(ItemCommitFailureTest, AFailedDocumentCommitNeverBecomesABrokenItem) {
    // A full disk, then a folder where the document goes.
    for (const bool folderInTheWay : {false, true}) {
        SCOPED_TRACE(folderInTheWay ? "folder in the way" : "full disk");
        auto source = incomingFile("scan.pdf", std::string(50000, 'd'));
        auto item = ItemICFactory().createNewItemICWithFileURL(source, "scan.pdf", categoryIC());
        ASSERT_TRUE(item);
        const std::string id = *item->itemID();
        const fs::path document = itemFolder(*local(), kCategoryID, id) / "file";
        if (folderInTheWay)
            fs::create_directories(document / "blocker");
        else
            failWritesNamed("file", ENOSPC);
        EXPECT_FALSE(item->commitChangesWithChangeNotification(true));
        platform::NSFileManager::setFaultBeforeRename(nullptr);
        EXPECT_TRUE(fs::exists(source)) << "the caller's file is kept";
        // The new row left the shared context: nobody reads it, nobody saves it.
        EXPECT_FALSE(ContextManagement::sharedInstance()->itemInContextWithItemID(*local(), id));

        const std::string other = commitAnotherItem();
        EXPECT_FALSE(storedItem(id)) << "the next launch would show an item without its document";
        EXPECT_TRUE(storedItem(other));
        for (const auto& stored : storedItems()) EXPECT_NE(stored->STATUS(), 0) << *stored->ITEM_ID();

        // The item's own next commit, once the disk works, stores it whole.
        std::error_code ignored;
        fs::remove_all(document, ignored);
        ASSERT_TRUE(item->commitChangesWithChangeNotification(true));
        auto stored = storedItem(id);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->STATUS(), 1);
        EXPECT_TRUE(fs::is_regular_file(document));
        EXPECT_FALSE(fs::exists(source));
    }
}

TEST_F(ItemCommitFailureTest, AFailedCommitOfAnItemIsNotSavedByAnotherItemsCommit) {
    auto item = newItem();
    ASSERT_TRUE(item && item->setTitle("Before"));
    ASSERT_TRUE(item->setValueForFieldName("alice", "Username"));
    ASSERT_TRUE(item->commitChangesWithChangeNotification(false));
    const std::string id = *item->itemID();
    const auto savedTitle = storedItem(id)->ENC_ITEM_NAME();
    ASSERT_TRUE(savedTitle);

    ASSERT_TRUE(item->setTitle("After"));
    ASSERT_TRUE(item->setValueForFieldName("bob", "Username"));
    failWritesNamed("item-info.plist", ENOSPC);
    EXPECT_FALSE(item->commitChangesWithChangeNotification(true));
    platform::NSFileManager::setFaultBeforeRename(nullptr);
    EXPECT_TRUE(item->hasBeenUpdated()) << "the changes wait for the item's own next commit";

    commitAnotherItem();
    EXPECT_EQ(storedItem(id)->ENC_ITEM_NAME(), savedTitle) << "another item's save wrote the failed edit";
    EXPECT_FALSE(local()->moc()->hasChanges());

    ASSERT_TRUE(item->commitChangesWithChangeNotification(true));
    EXPECT_NE(storedItem(id)->ENC_ITEM_NAME(), savedTitle);
    EXPECT_EQ(item->title(), "After");
    EXPECT_EQ(item->getValueForFieldName("Username"), "bob");
    EXPECT_FALSE(local()->moc()->hasChanges());
}

TEST_F(ItemCommitFailureTest, AFailedAsynchronousCommitOfAnItemIsNotSavedByAnotherItemsCommit) {
    auto item = newItem();
    ASSERT_TRUE(item && item->setTitle("Before"));
    ASSERT_TRUE(item->commitChangesWithChangeNotification(false));
    const std::string id = *item->itemID();
    const auto savedTitle = storedItem(id)->ENC_ITEM_NAME();

    ASSERT_TRUE(item->setTitle("After"));
    failWritesNamed("item-info.plist", ENOSPC);
    std::optional<bool> result;
    item->commitChangesWithChangeNotificationAsynch(false, [&](bool ok, const std::string&) { result = ok; });
    ASSERT_TRUE(settleUntil([&] { return result.has_value(); }));
    platform::NSFileManager::setFaultBeforeRename(nullptr);
    EXPECT_EQ(result, false);

    commitAnotherItem();
    EXPECT_EQ(storedItem(id)->ENC_ITEM_NAME(), savedTitle);
    ASSERT_TRUE(item->commitChangesWithChangeNotification(false));
    EXPECT_EQ(item->title(), "After");
    EXPECT_NE(storedItem(id)->ENC_ITEM_NAME(), savedTitle);
}

// A new item with a document whose commit fails, on either path, at the disk
// (the document cannot be written once the item information is) or at the
// store (its record is refused once every file is written): no record of it
// reaches the store file, through another item's save either, and no file of
// it stays in its folders; the caller's file is kept.
struct NewItemFailure {
    const char* name;
    bool asynchronous;
    bool storeRefuses;  // else the disk fails at the document
};

class ItemCommitNewItemFailureTest : public ItemCommitFailureTest,
                                     public ::testing::WithParamInterface<NewItemFailure> {};

TEST_P(ItemCommitNewItemFailureTest, LeavesNoRecordAndNoFileBehind) {
    const auto& failure = GetParam();
    auto source = incomingFile("scan.pdf", std::string(40000, 's'));
    auto item = ItemICFactory().createNewItemICWithFileURL(source, "scan.pdf", categoryIC());
    ASSERT_TRUE(item);
    const std::string id = *item->itemID();
    const fs::path folder = itemFolder(*local(), kCategoryID, id);
    if (failure.storeRefuses)
        refuseRecord("INSERT", id);
    else
        failWritesNamed("file", ENOSPC);
    EXPECT_FALSE(commitOn(item, failure.asynchronous));
    platform::NSFileManager::setFaultBeforeRename(nullptr);
    if (failure.storeRefuses) allowRecords();

    EXPECT_TRUE(fs::exists(source)) << "the caller's file is kept";
    std::error_code ec;
    EXPECT_TRUE(!fs::exists(folder, ec) || fs::is_empty(folder, ec)) << "files of a failed new item were left";
    const std::string other = commitAnotherItem();
    EXPECT_TRUE(storedItem(other));
    EXPECT_FALSE(storedItem(id)) << "a later save stored the failed item";
    EXPECT_FALSE(local()->moc()->hasChanges());

    if (failure.asynchronous) return;  // the asynchronous path removes the new item
    // The item's own next commit stores it whole.
    ASSERT_TRUE(item->commitChangesWithChangeNotification(false));
    ASSERT_TRUE(storedItem(id));
    EXPECT_TRUE(fs::is_regular_file(folder / "file"));
    EXPECT_TRUE(fs::is_regular_file(folder / "item-info.plist"));
    EXPECT_FALSE(fs::exists(source));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ItemCommitNewItemFailureTest,
    ::testing::Values(NewItemFailure{"DiskFails", false, false}, NewItemFailure{"StoreRefuses", false, true},
                      NewItemFailure{"AsynchronousDiskFails", true, false},
                      NewItemFailure{"AsynchronousStoreRefuses", true, true}),
    [](const ::testing::TestParamInfo<NewItemFailure>& info) { return std::string(info.param.name); });

// An existing item whose edit the store refuses keeps the edit out of the
// shared context, on either path: another item's save writes the old record.
TEST_F(ItemCommitFailureTest, ARefusedSaveOfAnEditIsNotSavedByAnotherItemsCommit) {
    for (const bool asynchronous : {false, true}) {
        SCOPED_TRACE(asynchronous ? "asynchronous" : "synchronous");
        auto item = newItem();
        ASSERT_TRUE(item && item->setTitle("Kept"));
        ASSERT_TRUE(commitOn(item, false));
        const auto kept = storedItem(*item->itemID())->ENC_ITEM_NAME();

        ASSERT_TRUE(item->setTitle("Refused"));
        refuseRecord("UPDATE", *item->itemID());
        EXPECT_FALSE(commitOn(item, asynchronous));
        allowRecords();

        commitAnotherItem();
        EXPECT_EQ(storedItem(*item->itemID())->ENC_ITEM_NAME(), kept) << "another item's save wrote the refused edit";
        ASSERT_TRUE(commitOn(item, false));
        EXPECT_EQ(item->title(), "Refused");
        EXPECT_NE(storedItem(*item->itemID())->ENC_ITEM_NAME(), kept);
    }
}

}  // namespace
}  // namespace kestrin::test
