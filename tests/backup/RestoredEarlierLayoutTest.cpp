/*
 * Takes a store in the earlier folder layout through backup, restore and import, and checks that
 * no document is lost on the way. makeEarlierLayout rewrites the local store and records its item
 * ids, earlierBackup packs it as one of two kinds, and the test restores the archive and then
 * appends or replaces. Documents are compared by content, since the content names the item it was
 * written for. The four parameter sets cover both kinds with both modes.
 */
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "backup/RestoredBackupImport.h"
#include "store/ITEM.h"
#include "store/Vault.h"
#include "tests/backup/LegacyBackupFixture.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

enum class Kind { Universal, Database };
enum class Mode { Append, Replace };

// One parameter set; the name becomes the end of the test's name, so it must be unique and made of
// letters and digits.
struct Case {
    const char* name;
    Kind kind;
    Mode mode;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case;
// failures then show the name and not raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Backups of an earlier version keep every document of every item in the
// folder of its type ("IMPORTED_FILE/<item>", its form in "FILE_INFO/<item>")
// and no per-item tree. Appending or replacing from such a backup keeps every
// item, with its document in the item's folder.
class RestoredEarlierLayoutTest : public LegacyBackupTest, public ::testing::WithParamInterface<Case> {
protected:
    // Used to flatten the folders into a database backup and, after a replace, to check that they
    // are gone.
    static constexpr const char* kEarlierFolders[] = {"IMPORTED_FILE", "FILE_INFO"};

    // The id makes each content different, so a document that ends up missing or doubled shows in
    // the comparison.
    static std::string documentOf(const std::string& itemID) { return "the sealed document of " + itemID; }

    // The default store as an earlier version left it: each item names its
    // document, its files are in the folders of their types, no tree.
    void makeEarlierLayout() {
        auto files = Vault::app()->files();
        // A null predicate sets no condition, so this fetches the items of all categories.
        const auto items = ContextManagement::sharedInstance()
                               ->itemInContext(*local(), nullptr, std::vector<platform::NSSortDescriptor>{})
                               .value_or(std::vector<std::shared_ptr<ITEM>>{});
        ASSERT_EQ(items.size(), 3u);
        for (const auto& item : items) {
            item->setENC_FILE_NAME(platform::toBytes("sealed name"));
            const std::string id = *item->ITEM_ID();
            itemIDs.push_back(id);
            writeTextFile(*files->DEPRECATED_getPathForItem(id, FileTypeFileDocument, *local(), true), documentOf(id));
            // The form is built after the file name is set, so it carries that name too.
            writeForm(*local(), File_Representation::toDictionary(*item),
                      *files->DEPRECATED_getPathForItem(id, FileTypeItemInfo, *local(), true));
        }
        save(*local());
        // With the tree gone, the folders by type hold the only copies, and a restore cannot
        // succeed by finding the documents in their later place.
        fs::remove_all(local()->contextRootDirectoryPath());
    }

    // The backup of the kind: the store's folder, or its database with the
    // earlier folders flattened beside it.
    fs::path earlierBackup(Kind kind) {
        if (kind == Kind::Universal) return universalBackup(false);
        std::map<std::string, std::string> flattened;
        // The folder and file name are joined with the separator the reader splits at, so
        // IMPORTED_FILE/<item> is stored as "IMPORTED_FILE~<item>".
        for (const char* folder : kEarlierFolders)
            for (const auto& entry : fs::directory_iterator(local()->directoryPath() / folder))
                flattened[std::string(folder) + "~" + entry.path().filename().string()] = readTextFile(entry.path());
        return databaseBackup(flattened);
    }

    // The documents of the items of the categories, by their contents.
    static std::multiset<std::string> documentsIn(ContextObject& store, const std::vector<std::string>& categories) {
        // A multiset keeps repeated contents, so a document found twice does not pass for one.
        std::multiset<std::string> documents;
        for (const auto& category : categories)
            for (const auto& item : ContextManagement::sharedInstance()
                                        ->itemInContext(store,
                                                        platform::NSPredicate::predicateWithFormat(
                                                            "CAT_NAME == %@", {platform::Value(category)}),
                                                        std::vector<platform::NSSortDescriptor>{})
                                        .value_or(std::vector<std::shared_ptr<ITEM>>{})) {
                // The path is built from the item's id and its category, so a document left in an
                // earlier folder is not found here.
                const auto url = file_structure::URLForItem(*item->ITEM_ID(), category, FileTypeFileDocument, store);
                std::error_code ec;
                // A missing document is skipped without an error; it shows up later as a
                // difference from the expected set.
                if (url && fs::is_regular_file(*url, ec)) documents.insert(readTextFile(*url));
            }
        return documents;
    }

    // Filled by makeEarlierLayout; gives the expected contents and the expected number of items.
    std::vector<std::string> itemIDs;
};

TEST_P(RestoredEarlierLayoutTest, KeepsEveryItemWithItsDocumentInItsFolder) {
    // An ASSERT inside a helper ends just that helper; this wrapper stops the test as well.
    ASSERT_NO_FATAL_FAILURE(makeEarlierLayout());
    std::multiset<std::string> expected;
    for (const auto& id : itemIDs) expected.insert(documentOf(id));
    const auto archive = earlierBackup(GetParam().kind);
    ASSERT_TRUE(restoreLegacy(archive, kLegacyPassword).ok);
    auto restored = restoredStore();
    ASSERT_TRUE(restored);
    ASSERT_EQ(itemsIn(*restored), itemIDs.size());

    std::vector<std::string> categories;
    if (GetParam().mode == Mode::Append) {
        // The local store still has the items the backup was made from, so an append takes it from
        // 3 to 6.
        const size_t before = itemsIn(*local());
        std::optional<bool> appended;
        RestoredBackupImport::importInAppendModeFromBackupContextInContext(
            restored, local(), [&](bool ok, std::vector<std::string> added) {
                appended = ok;
                categories = std::move(added);
            });
        ASSERT_TRUE(settleUntil([&] { return appended.has_value(); }));
        EXPECT_TRUE(*appended);
        EXPECT_EQ(itemsIn(*local()), before + itemIDs.size());
        // The completion hands over the ids of the added categories, and these are the ones
        // searched for documents below.
        EXPECT_EQ(categories.size(), 2u);
    } else {
        std::optional<bool> replaced;
        ImportExportUtil::importInReplaceModeFromBackupContextCompletion(
            restored, [&](bool ok, std::shared_ptr<ContextObject>) { replaced = ok; });
        ASSERT_TRUE(settleUntil([&] { return replaced.has_value(); }));
        // Fatal, because the checks that follow look at the local store as the replace left it.
        ASSERT_TRUE(*replaced);
        EXPECT_EQ(itemsIn(*local()), itemIDs.size());
        // A replace keeps the category ids of the backup, so the fixture's own constants name
        // them.
        categories = {kCatA, kCatB};
        // The earlier folders went with the move of their documents.
        for (const char* folder : kEarlierFolders) EXPECT_FALSE(fs::exists(local()->directoryPath() / folder)) << folder;
    }
    // After an append this looks at the new categories alone, so the vault's own items cannot
    // stand in for a lost document.
    EXPECT_EQ(documentsIn(*local(), categories), expected);
}

// The last argument builds the test names from Case::name in place of the default index.
INSTANTIATE_TEST_SUITE_P(EarlierBackups, RestoredEarlierLayoutTest,
                         ::testing::Values(Case{"UniversalAppend", Kind::Universal, Mode::Append},
                                           Case{"UniversalReplace", Kind::Universal, Mode::Replace},
                                           Case{"DatabaseAppend", Kind::Database, Mode::Append},
                                           Case{"DatabaseReplace", Kind::Database, Mode::Replace}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrin::test
