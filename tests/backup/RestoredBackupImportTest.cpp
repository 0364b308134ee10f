/*
 * Appends a restored store to the local one and checks order, key records, cleanup and failure,
 * then checks the summary shown for a backup file. Tests fill the import store by hand or through
 * a real backup and restore, start the append and wait with settleUntil for its completion. The
 * rule behind the append tests is all or nothing: on success the restored store's folder goes
 * away, and on failure the vault is as before and the restored store stays, so that the append can
 * be repeated.
 */
#include "backup/RestoredBackupImport.h"

#include <cerrno>

#include <gtest/gtest.h>

#include "platform/foundation/NSFileManager.h"
#include "store/CATEGORY.h"
#include "tests/backup/BackupFixture.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

class RestoredBackupImportTest : public BackupTest {
protected:
    // Names in the order catICs gives them, so comparing two lists checks the order of the
    // categories as well as their presence. A category without a name shows as "?".
    static std::vector<std::string> namesIn(const ContextObject& store) {
        std::vector<std::string> names;
        for (const auto& category : store.catICs()) names.push_back(category->NAME().value_or("?"));
        return names;
    }
};

// X and A are both added at position 0, so the result A, B, C, X shows that the whole restored
// block goes above what was there.
TEST_F(RestoredBackupImportTest, AppendPutsTheRestoredCategoriesAboveAndKeepsKnownKeyRecords) {
    // The vault: X at the top; this device's record as it is.
    fs::remove_all(local()->contextRootDirectoryPath());
    for (const auto& category : local()->catICs()) local()->moc()->deleteObject(category);
    addCategory(*local(), "X", 0);
    save(*local());
    // The restored store gets a different record under this same file name further down; the
    // vault's version has to win.
    const fs::path ownRecord = local()->dataKeyDirectory() / (CryptoHelper::getDeviceID() + ".plist");
    const std::string ownContent = readFile(ownRecord);

    // The restored store: A, B, C, and records of this device (different) and of another.
    auto restored = importStore();
    addCategory(*restored, "A", 0);
    addCategory(*restored, "B", 1);
    addCategory(*restored, "C", 2);
    save(*restored);
    writeFile(restored->dataKeyDirectory() / (CryptoHelper::getDeviceID() + ".plist"), "the backup's record");
    writeFile(restored->dataKeyDirectory() / "ANOTHER-DEVICE.plist", "another record");
    const fs::path restoredFolder = restored->directoryPath();

    // Empty until the completion runs, so it doubles as the signal to stop waiting; a completion
    // with no categories still sets it, to an empty list.
    std::optional<std::vector<std::string>> added;
    bool appended = false;
    RestoredBackupImport::importInAppendModeFromBackupContextInContext(
        restored, local(), [&](bool ok, std::vector<std::string> ids) {
            appended = ok;
            added = std::move(ids);
        });
    ASSERT_TRUE(settleUntil([&] { return added.has_value(); }));
    EXPECT_TRUE(appended);
    EXPECT_EQ(added->size(), 3u);
    EXPECT_EQ(namesIn(*local()), (std::vector<std::string>{"Category A", "Category B", "Category C", "Category X"}));
    // A known device keeps its record, while the record of the unknown device is copied over.
    EXPECT_EQ(readFile(ownRecord), ownContent);
    EXPECT_EQ(readFile(local()->dataKeyDirectory() / "ANOTHER-DEVICE.plist"), "another record");
    // The path was noted before the append, because a successful append removes the restored
    // store's folder.
    EXPECT_FALSE(fs::exists(restoredFolder));
}

// Nothing to append counts as success with an empty list, not as a failure, and the two categories
// of the vault stay.
TEST_F(RestoredBackupImportTest, AnEmptyRestoredStoreAppendsNothing) {
    auto restored = importStore();
    std::optional<std::vector<std::string>> added;
    bool appended = false;
    RestoredBackupImport::importInAppendModeFromBackupContextInContext(
        restored, local(), [&](bool ok, std::vector<std::string> ids) {
            appended = ok;
            added = std::move(ids);
        });
    ASSERT_TRUE(settleUntil([&] { return added.has_value(); }));
    EXPECT_TRUE(appended);
    EXPECT_TRUE(added->empty());
    EXPECT_EQ(categoriesIn(*local()), 2u);
}

TEST_F(RestoredBackupImportTest, AnAppendThatDoesNotArriveWholeAnswersNoAndKeepsTheRestoredStore) {
    // No store to append into: NO at once.
    std::optional<bool> appended;
    // The result is checked without settleUntil, so the completion must run before the call
    // returns when there is no target store.
    RestoredBackupImport::importInAppendModeFromBackupContextInContext(
        importStore(), nullptr, [&](bool ok, std::vector<std::string>) { appended = ok; });
    ASSERT_TRUE(appended.has_value());
    EXPECT_FALSE(*appended);

    // A key record of the backup cannot be copied (a file stands where the
    // vault's record folder should be): the items sealed with it would not
    // open, so nothing is appended and the restored store stays for another try.
    const size_t categoriesBefore = categoriesIn(*local());
    // This store has one category and one foreign key record, so the append has something to bring
    // in and a reason to refuse it.
    auto restored = importStore();
    addCategory(*restored, "A", 0);
    save(*restored);
    writeFile(restored->dataKeyDirectory() / "ANOTHER-DEVICE.plist", "another record");
    const fs::path records = local()->dataKeyDirectory();
    fs::remove_all(records);
    // With a plain file at the folder's path, no record can be written below it.
    writeFile(records, "in the way");
    const fs::path restoredFolder = restored->directoryPath();

    appended.reset();
    RestoredBackupImport::importInAppendModeFromBackupContextInContext(
        restored, local(), [&](bool ok, std::vector<std::string>) { appended = ok; });
    ASSERT_TRUE(settleUntil([&] { return appended.has_value(); }));
    EXPECT_FALSE(*appended);
    EXPECT_TRUE(fs::exists(restoredFolder));
    // Besides the folder, the content must still be readable, or a later attempt would have
    // nothing to append.
    EXPECT_EQ(namesIn(*restored), (std::vector<std::string>{"Category A"}));
    EXPECT_EQ(categoriesIn(*local()), categoriesBefore);
    // Removes the blocking file so that it does not stand in the way of the fixture's own cleanup.
    fs::remove(records);
}

TEST_F(RestoredBackupImportTest, AnAppendThatFailsHalfWayTakesBackWhatArrivedSoThatARetryBringsItInOnce) {
    const auto before = namesIn(*local());
    auto restored = importStore();
    addCategory(*restored, "A", 0);
    addCategory(*restored, "B", 1);
    addCategory(*restored, "C", 2);
    save(*restored);

    // The first category arrives; the second cannot write its form in the vault.
    int forms = 0;
    const std::string vault = local()->directoryPath().string() + "/";
    // Called with the target path before a rename; a nonzero errno makes that rename fail. The
    // counter comes last in the condition, so it goes up for a category form inside the vault and
    // for nothing else. Form 1 gives 0, form 2 gives ENOSPC, and later ones give 0 again. The
    // slash at the end of the prefix keeps a neighbouring folder with a longer name from matching.
    platform::NSFileManager::setFaultBeforeRename([&forms, vault](const fs::path& target) {
        return target.filename() == "category-info.plist" && target.string().rfind(vault, 0) == 0 && ++forms == 2
                   ? ENOSPC
                   : 0;
    });
    std::optional<bool> appended;
    // Starts with a marker, so an empty list afterwards proves that the failed append handed over
    // an empty one.
    std::vector<std::string> added{"untouched"};
    RestoredBackupImport::importInAppendModeFromBackupContextInContext(
        restored, local(), [&](bool ok, std::vector<std::string> ids) {
            appended = ok;
            added = std::move(ids);
        });
    ASSERT_TRUE(settleUntil([&] { return appended.has_value(); }));
    // The hook refers to the local counter and must be gone before the test ends; clearing it here
    // also lets the retry run without faults.
    platform::NSFileManager::setFaultBeforeRename(nullptr);
    EXPECT_FALSE(*appended);
    EXPECT_TRUE(added.empty());
    EXPECT_EQ(namesIn(*local()), before) << "nothing of the failed append stays";
    EXPECT_EQ(namesIn(*restored).size(), 3u) << "the restored store is kept";

    // Without the reset, settleUntil would see the first answer and return before the retry had
    // finished.
    appended.reset();
    RestoredBackupImport::importInAppendModeFromBackupContextInContext(
        restored, local(), [&](bool ok, std::vector<std::string> ids) {
            appended = ok;
            added = std::move(ids);
        });
    ASSERT_TRUE(settleUntil([&] { return appended.has_value(); }));
    EXPECT_TRUE(*appended);
    auto expected = std::vector<std::string>{"Category A", "Category B", "Category C"};
    // Category A, which had arrived before the fault, appears once here; a leftover from the first
    // attempt would make the list longer.
    expected.insert(expected.end(), before.begin(), before.end());
    EXPECT_EQ(namesIn(*local()), expected);
}

// The counts come from the restored store and the date and size from the backup file, so both are
// needed. A missing file fails the summary even though the store is still there.
TEST_F(RestoredBackupImportTest, TheSummaryCountsTheRestoredStoreAndNeedsTheFile) {
    const auto written = backup(kBackupPassword);
    ASSERT_TRUE(written.ok);
    ASSERT_TRUE(restore(*written.text, kBackupPassword).ok);
    auto restored = ContextManagement::sharedInstance()->availableFileContextImportBackup();
    // A separate done flag is needed, because ok is false both before the answer and after a
    // failure.
    struct Result {
        bool done = false;
        bool ok = false;
        platform::Value::Dictionary summary;
    };
    auto summarize = [&](const fs::path& path) {
        Result result;
        RestoredBackupImport::retrieveBackupInfoAtPath(path, restored, [&](bool ok, platform::Value::Dictionary s) {
            result = {true, ok, std::move(s)};
        });
        // The completion writes to the local result by reference, so it has to run before this
        // lambda returns.
        EXPECT_TRUE(settleUntil([&] { return result.done; }));
        return result;
    };
    const auto found = summarize(*written.text);
    ASSERT_TRUE(found.ok);
    EXPECT_EQ(found.summary.at("categoryCount").integer(), 3);
    EXPECT_EQ(*found.summary.at("categoryLocalCount").string(), "3 categories");
    EXPECT_EQ(found.summary.at("itemCount").integer(), 4);
    EXPECT_EQ(*found.summary.at("itemLocalCount").string(), "4 cards");
    EXPECT_TRUE(found.summary.count("modificationDate") && found.summary.count("fileSize"));

    const auto missing = summarize(root() / "gone.vqbx");
    EXPECT_FALSE(missing.ok);
    EXPECT_TRUE(missing.summary.empty());

    // Zero and one have wordings of their own; the plural was checked above with 3 and 4.
    EXPECT_EQ(RestoredBackupImport::localizedTextForCategoryCount(0), "No category");
    EXPECT_EQ(RestoredBackupImport::localizedTextForCategoryCount(1), "1 category");
    EXPECT_EQ(RestoredBackupImport::localizedTextForItemCount(0), "No card");
    EXPECT_EQ(RestoredBackupImport::localizedTextForItemCount(1), "1 card");
}

}  // namespace
}  // namespace kestrin::test
