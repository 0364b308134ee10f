/*
 * Puts a restored backup in the place of the default store and checks the outcome on disk, in the
 * open store and in the recorded reports. SetUp makes the two stores tell apart by their items: 4
 * in the restored one, 5 in the default one, while both have three categories. The mover, the
 * thumbnail generator and the reports are set or cleared through static calls, so the tests share
 * them and the fixture has to reset them around each test.
 */
#include "backup/BackupStoreReplacement.h"

#include <gtest/gtest.h>

#include "backup/RestoredBackupThumbnails.h"
#include "store/ContextObject.h"
#include "store/ErrorManagement.h"
#include "tests/backup/BackupFixture.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

// The import store holds a restored user backup of the whole vault (A, B and
// C, four items); since the backup the default store gained the category X
// with two items.
class BackupStoreReplacementTest : public BackupTest {
protected:
    static constexpr const char* kCatX = "XXXXXXXX-0000-4000-8000-000000000009";

    void SetUp() override {
        BackupTest::SetUp();
        const auto written = backup(kBackupPassword);
        ASSERT_TRUE(written.ok);
        ASSERT_TRUE(restore(*written.text, kBackupPassword).ok);
        // Filled after the backup was taken, so X exists in the default store alone. A and B hold
        // 3 items, and these 2 make the 5 that the failure tests look for.
        fill(*local(), {{kCatX, 2}}, "X");
        // Reports of the backup and restore above would otherwise mix with those of the
        // replacement.
        ErrorManagement::clearRecordedReports();
    }
    void TearDown() override {
        // The functions set by the tests capture locals by reference, which are gone by now, so
        // they must not stay set for the next test.
        BackupStoreReplacement::setMover(nullptr);
        RestoredBackupThumbnails::setGenerator(nullptr);
        BackupTest::TearDown();
    }

    static std::shared_ptr<ContextObject> restored() {
        return ContextManagement::sharedInstance()->availableFileContextImportBackup();
    }

    // done is kept apart from replaced, so that a completion that never ran is not taken for a
    // reported failure.
    struct Replaced {
        bool done = false;
        bool replaced = false;
        std::shared_ptr<ContextObject> store;
    };
    static Replaced replace() {
        Replaced outcome;
        // The completion writes into a local by reference, so it has to run before this call
        // returns; the check on done below holds the code to that.
        BackupStoreReplacement::replaceDefaultStoreWith(restored(), [&](bool ok, std::shared_ptr<ContextObject> store) {
            outcome.done = true;
            outcome.replaced = ok;
            outcome.store = std::move(store);
        });
        EXPECT_TRUE(outcome.done);
        return outcome;
    }

    static bool shownReplaceFailure() {
        for (const auto& report : ErrorManagement::recordedReports())
            if (report.context == BackupStoreReplacement::kCriticalContext) return true;
        return false;
    }
};

TEST_F(BackupStoreReplacementTest, ReplaceKeepsNothingOfTheFormerDefaultStore) {
    const fs::path defaultFolder = local()->directoryPath();
    const auto outcome = replace();
    ASSERT_TRUE(outcome.replaced);
    ASSERT_TRUE(outcome.store);
    EXPECT_EQ(outcome.store, local());
    EXPECT_EQ(categoriesIn(*local()), 3u);
    // The category count is 3 before and after, so 4 items instead of 5 is what shows the swap.
    EXPECT_EQ(itemsIn(*local()), 4u);
    EXPECT_FALSE(fs::exists(*file_structure::URLForCategoryInfo(kCatX, *local())));
    // Nothing is left aside, and the restored store is gone.
    for (const auto& entry : fs::directory_iterator(defaultFolder.parent_path()))
        EXPECT_EQ(entry.path().filename().string().find(".replaced"), std::string::npos) << entry.path();
    EXPECT_FALSE(restored());
    EXPECT_FALSE(shownReplaceFailure());
}

TEST_F(BackupStoreReplacementTest, AFailedMoveLeavesTheFormerStoreIntact) {
    const fs::path defaultFolder = local()->directoryPath();
    const fs::path restoredFolder = restored()->directoryPath();
    // Which move fails: the first (setting the default store aside) or the
    // second (the restored store into its place).
    for (const int failing : {1, 2}) {
        SCOPED_TRACE(failing);
        ErrorManagement::clearRecordedReports();
        int moves = 0;
        BackupStoreReplacement::setMover([&](const fs::path& from, const fs::path& to) {
            // Counts the calls and refuses one of them without touching the disk. With failing at
            // 2, the first rename happens, the second is refused and a third would work again,
            // which leaves the way open for putting the default store back.
            if (++moves == failing) return false;
            std::error_code ec;
            fs::rename(from, to, ec);
            return !ec;
        });
        const auto outcome = replace();
        EXPECT_FALSE(outcome.replaced);
        ASSERT_TRUE(outcome.store);
        EXPECT_EQ(categoriesIn(*local()), 3u);  // A, B and X
        EXPECT_EQ(itemsIn(*local()), 5u);
        EXPECT_TRUE(fs::exists(*file_structure::URLForCategoryInfo(kCatX, *local())));
        EXPECT_EQ(local()->directoryPath(), defaultFolder);
        // The restored data is still there for another try.
        EXPECT_TRUE(fs::exists(restoredFolder / ContextObject::kDataBaseFileName));
        EXPECT_TRUE(shownReplaceFailure());
        // Reopen the import store for the next round.
        ASSERT_TRUE(importStore());
    }
}

TEST_F(BackupStoreReplacementTest, ARestoredStoreThatDoesNotOpenGoesBackAndTheFormerStoreReturns) {
    const fs::path restoredFolder = restored()->directoryPath();
    // The folder itself can still be moved, so it is the opening that fails here and not a move.
    writeFile(restoredFolder / ContextObject::kDataBaseFileName, "this is no database, and it is long enough");
    Replaced outcome;
    BackupStoreReplacement::replaceDefaultStoreWith(restored(), [&](bool ok, std::shared_ptr<ContextObject> store) {
        outcome.done = true;
        outcome.replaced = ok;
        outcome.store = std::move(store);
    });
    ASSERT_TRUE(outcome.done);
    EXPECT_FALSE(outcome.replaced);
    ASSERT_TRUE(local());
    EXPECT_EQ(itemsIn(*local()), 5u);
    EXPECT_TRUE(fs::exists(*file_structure::URLForCategoryInfo(kCatX, *local())));
    EXPECT_TRUE(fs::exists(restoredFolder / ContextObject::kDataBaseFileName));
    EXPECT_TRUE(shownReplaceFailure());
}

TEST_F(BackupStoreReplacementTest, TheFullReplaceDrawsTheThumbnailsOfEveryItem) {
    size_t asked = 0;
    RestoredBackupThumbnails::setGenerator([&](const RestoredBackupThumbnails::Items& items,
                                               RestoredBackupThumbnails::Progress progress,
                                               RestoredBackupThumbnails::Completion completion) {
        asked = items.size();
        progress(1.0);
        completion(true);
    });
    std::optional<bool> result;
    std::vector<double> progress;
    ImportExportUtil::importInReplaceModeFromBackupContextInContextWithCancelWithProgressWithCompletion(
        restored(), nullptr, [] { return false; }, [&](double f) { progress.push_back(f); },
        [&](bool ok, std::optional<std::string>) { result = ok; });
    // The result may come after the call has returned; the optional stays empty until the
    // completion has run.
    ASSERT_TRUE(settleUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(*result);
    // 4 is the count of the restored store, not the 5 of the former one, so the items are
    // collected after the replacement.
    EXPECT_EQ(asked, 4u);
    EXPECT_EQ(progress, (std::vector<double>{1.0}));
}

}  // namespace
}  // namespace kestrin::test
