/*
 * Checks the step after an append, in which thumbnails are requested for the items that came in.
 * SetUp makes and restores a backup, append runs the import into the local store and collects its
 * progress and result, and a test decides through the generator how the thumbnail step ends. The
 * generator is shared static state, so TearDown clears it.
 */
#include "backup/RestoredBackupThumbnails.h"

#include <gtest/gtest.h>

#include <set>

#include "store/ITEM.h"
#include "tests/backup/BackupFixture.h"

namespace kestrin::test {
namespace {

// A restored backup of the vault (A, B and C with four items) appended to
// the default store, with a generator standing in for the screens' one.
class RestoredBackupThumbnailsTest : public BackupTest {
protected:
    // A failed assertion here keeps the test body from running on a missing import store.
    void SetUp() override {
        BackupTest::SetUp();
        const auto written = backup(kBackupPassword);
        ASSERT_TRUE(written.ok);
        ASSERT_TRUE(restore(*written.text, kBackupPassword).ok);
    }
    // Cleared before the base class takes the stores down, since a generator may hold references
    // to a test's locals.
    void TearDown() override {
        RestoredBackupThumbnails::setGenerator(nullptr);
        BackupTest::TearDown();
    }

    struct Appended {
        std::optional<bool> result;
        std::vector<double> progress;
    };
    static Appended append() {
        Appended outcome;
        ImportExportUtil::importInAppendModeFromBackupContextInContextWithCancelWithProgressWithCompletion(
            ContextManagement::sharedInstance()->availableFileContextImportBackup(), local(), [] { return false; },
            [&](double f) { outcome.progress.push_back(f); },
            [&](bool ok, std::optional<std::string> text) {
                // No text is expected, whether the append succeeds or fails.
                EXPECT_FALSE(text.has_value());
                outcome.result = ok;
            });
        EXPECT_TRUE(settleUntil([&] { return outcome.result.has_value(); }));
        return outcome;
    }
};

TEST_F(RestoredBackupThumbnailsTest, AppendedItemsAndOnlyThoseGetThumbnailsRequested) {
    std::set<std::string> before;
    // The items' CAT_NAME holds a category id, so these ids tell old items from appended ones.
    for (const auto& category : local()->catICs()) before.insert(category->categoryId().value_or(""));
    std::vector<std::shared_ptr<ITEM>> requested;
    RestoredBackupThumbnails::setGenerator([&](const RestoredBackupThumbnails::Items& items,
                                               RestoredBackupThumbnails::Progress progress,
                                               RestoredBackupThumbnails::Completion completion) {
        requested = items;
        progress(0.5);
        progress(1.0);
        completion(true);
    });
    const auto outcome = append();
    EXPECT_TRUE(*outcome.result);
    // Exactly the two values the generator reported; the append adds none of its own.
    EXPECT_EQ(outcome.progress, (std::vector<double>{0.5, 1.0}));
    ASSERT_EQ(requested.size(), 4u);
    for (const auto& item : requested) EXPECT_FALSE(before.count(item->CAT_NAME().value_or(""))) << "an old item";
    // The local store's 3 items and the 4 appended ones.
    EXPECT_EQ(itemsIn(*local()), 7u);
}

// A failed thumbnail step turns the answer to NO but does not undo the append: 2 categories plus 3
// give 5.
TEST_F(RestoredBackupThumbnailsTest, ALockDuringTheThumbnailsAnswersNoAndKeepsTheAppendedData) {
    RestoredBackupThumbnails::setGenerator([](const RestoredBackupThumbnails::Items&, RestoredBackupThumbnails::Progress,
                                              RestoredBackupThumbnails::Completion completion) { completion(false); });
    EXPECT_FALSE(*append().result);
    EXPECT_EQ(categoriesIn(*local()), 5u);
    // Without a generator the append completes, the thumbnails left for later.
    RestoredBackupThumbnails::setGenerator(nullptr);
    // SetUp restored one backup and the first append has used it, so the second needs a restore of
    // its own.
    const auto written = backup(kBackupPassword);
    ASSERT_TRUE(written.ok);
    ASSERT_TRUE(restore(*written.text, kBackupPassword).ok);
    EXPECT_TRUE(*append().result);
}

}  // namespace
}  // namespace kestrin::test
