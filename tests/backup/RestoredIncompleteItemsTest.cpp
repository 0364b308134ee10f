/*
 * Checks what happens to items whose form names a document or icon that was not put in its folder:
 * they are left out, and the rest of the backup still goes through. The helper prepares three such
 * items in the local store, one of them whole, and each test then follows one route. In the first,
 * the restore itself leaves the incomplete items out, and the result is appended to the local
 * store. In the second, the backup brings its own database, so the incomplete items reach the
 * restored store and drop out only at the replace import.
 */
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "backup/RestoredBackupImport.h"
#include "store/ITEM.h"
#include "tests/backup/LegacyBackupFixture.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

// Backups written before the documents of an item were always in place can
// hold an item whose form names a document that the archive lacks.
class RestoredIncompleteItemsTest : public LegacyBackupTest {
protected:
    // The fill's items of the default store, each naming one document.
    struct Case {
        const char* itemID;
        const char* category;
        bool icon;  // the form names its own icon; otherwise a document
        bool present;
    };
    // The tests rely on this order: row 0 is the whole item whose document is compared at the end,
    // and row 1 names a document that is not written. Row 2 does the same with an icon, so both
    // kinds of named file are covered.
    const std::vector<Case> cases{
        {"L0000001-0000-4000-8000-000000000000", kCatA, false, true},
        {"L0000002-0000-4000-8000-000000000000", kCatA, false, false},
        {"L0000003-0000-4000-8000-000000000000", kCatB, true, false},
    };
    const platform::Bytes document = platform::toBytes("the sealed document's bytes");

    // Each item of the table names its document in its record and its form;
    // only the present ones are in their folders.
    void nameTheDocuments() {
        // A failed ASSERT in a helper returns from the helper only, so the tests wrap this call in
        // ASSERT_NO_FATAL_FAILURE to stop there as well.
        auto registry = ContextManagement::sharedInstance();
        for (const auto& c : cases) {
            auto item = registry->itemInContextWithItemID(*local(), c.itemID);
            ASSERT_TRUE(item) << c.itemID;
            if (c.icon)
                item->setHAS_CUSTOM_BACKGROUND(true);
            else
                item->setENC_FILE_NAME(platform::toBytes("sealed name"));
            // The record is saved and the form is written from the same changed item, so the two
            // agree on which file the item names.
            save(*local());
            writeForm(*local(), File_Representation::toDictionary(*item),
                      *file_structure::URLForItem(c.itemID, c.category, FileTypeItemInfo, *local()));
            const auto url = *file_structure::URLForItem(c.itemID, c.category,
                                                         c.icon ? FileTypeItemIcon : FileTypeFileDocument, *local());
            if (c.present) {
                ASSERT_TRUE(platform::NSFileManager::writeAtomically(url, document));
            }
        }
    }
};

TEST_F(RestoredIncompleteItemsTest, ARestoreAndItsAppendTakeInTheWholeItemsOnly) {
    ASSERT_NO_FATAL_FAILURE(nameTheDocuments());
    auto registry = ContextManagement::sharedInstance();
    const auto written = backup(kBackupPassword);
    ASSERT_TRUE(written.ok);
    ASSERT_TRUE(restore(*written.text, kBackupPassword).ok) << "the rest of the backup is restored";
    auto restored = registry->availableFileContextImportBackup();
    ASSERT_TRUE(restored);
    for (const auto& c : cases)
        EXPECT_EQ(registry->itemInContextWithItemID(*restored, c.itemID) != nullptr, c.present) << c.itemID;
    EXPECT_EQ(itemsIn(*restored), 2u) << "the whole item of the default store and the second store's item";

    // Counted before the append because the local store still holds its own items, the incomplete
    // ones included. The append must add exactly the two items of the restored store.
    const size_t before = itemsIn(*local());
    // Stays empty until the completion runs, which tells "not finished yet" apart from "finished
    // with false".
    std::optional<bool> appended;
    RestoredBackupImport::importInAppendModeFromBackupContextInContext(
        restored, local(), [&](bool ok, std::vector<std::string>) { appended = ok; });
    ASSERT_TRUE(settleUntil([&] { return appended.has_value(); }));
    EXPECT_TRUE(*appended);
    EXPECT_EQ(itemsIn(*local()), before + 2);
    // The copy of the whole item has its document.
    size_t documents = 0;
    for (const auto& category : local()->catICs())
        for (const auto& item : registry->itemInContext(
                 *local(), platform::NSPredicate::predicateWithFormat(
                               "CAT_NAME == %@", {platform::Value(*category->categoryId())}),
                 std::vector<platform::NSSortDescriptor>{}).value_or(std::vector<std::shared_ptr<ITEM>>{})) {
            // Passes over items that name no document and the two originals, of which row 1 has a
            // name but no file. What remains is the appended copy, which is found by elimination
            // because it carries another ID than its original.
            if (!item->ENC_FILE_NAME() || item->ITEM_ID() == cases[0].itemID || item->ITEM_ID() == cases[1].itemID)
                continue;
            const auto url = file_structure::URLForItem(*item->ITEM_ID(), *category->categoryId(),
                                                        FileTypeFileDocument, *local());
            ASSERT_TRUE(url);
            EXPECT_EQ(platform::NSFileManager::contentsAtPath(*url), document);
            ++documents;
        }
    EXPECT_EQ(documents, 1u);
}

TEST_F(RestoredIncompleteItemsTest, AReplaceFromABackupThatCarriesItsDatabaseTakesInTheWholeItemsOnly) {
    ASSERT_NO_FATAL_FAILURE(nameTheDocuments());
    auto registry = ContextManagement::sharedInstance();
    // A backup of an earlier version: the default store's folder, its database included.
    ASSERT_TRUE(restoreLegacy(universalBackup(false), kLegacyPassword).ok);
    auto restored = restoredStore();
    ASSERT_TRUE(restored);
    EXPECT_EQ(itemsIn(*restored), cases.size()) << "the database came whole, the incomplete items with it";

    // The restored store holds all three items at this point, so the counts below show the work of
    // the replace import and not of the restore.
    std::optional<bool> replaced;
    ImportExportUtil::importInReplaceModeFromBackupContextCompletion(
        restored, [&](bool ok, std::shared_ptr<ContextObject>) { replaced = ok; });
    ASSERT_TRUE(settleUntil([&] { return replaced.has_value(); }));
    ASSERT_TRUE(*replaced);
    for (const auto& c : cases)
        EXPECT_EQ(registry->itemInContextWithItemID(*local(), c.itemID) != nullptr, c.present) << c.itemID;
    EXPECT_EQ(itemsIn(*local()), 1u);
    EXPECT_EQ(categoriesIn(*local()), 2u) << "the rest of the backup is in place";
    // After a replace the item is found under its old ID, so the document can be looked up
    // directly, without the search that the append needs.
    const auto url = file_structure::URLForItem(cases[0].itemID, cases[0].category, FileTypeFileDocument, *local());
    ASSERT_TRUE(url);
    EXPECT_EQ(platform::NSFileManager::contentsAtPath(*url), document);
}

}  // namespace
}  // namespace kestrin::test
