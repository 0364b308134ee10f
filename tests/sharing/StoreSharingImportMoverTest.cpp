/*
 * Tests the second half of an import: restored items wait in a separate import store until the
 * mover puts them into a vault category. The helpers build, read and move wrap the asynchronous
 * steps and are used in that order. The link between reading and moving is the category id the
 * builder remembers from its last read, which the mover looks up when a move starts. The tests
 * cover a successful move, refusals that leave the restored items in place, and a move that fails
 * on a missing document.
 */
#include "sharing/StoreSharingImportMover.h"

#include <gtest/gtest.h>

#include <set>

#include "backup/ArchiveFolderFlight.h"
#include "backup/SingleFlight.h"
#include "items/CategoryInteractionController.h"
#include "sharing/VQISPackageBuilder.h"
#include "store/CATEGORY.h"
#include "tests/sharing/SharingPackageFixture.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

// Packages written and read through the sharing service's builder, then moved
// into a category of the vault.
class StoreSharingImportMoverTest : public SharingPackageTest {
protected:
    void SetUp() override {
        SharingPackageTest::SetUp();
        builder = std::make_shared<VQISPackageBuilder>(services);
        // The lambda holds its own copy of the shared pointer and asks for the id at each move, so
        // it sees the latest read rather than the state at construction.
        mover = std::make_unique<StoreSharingImportMover>(
            StoreSharingImportMover::live([builder = builder] { return builder->restoredCategoryID(); }));
    }

    struct Built {
        bool ok = false;
        fs::path package;
    };
    // Takes the builder as an argument so that a test can pass one with altered services.
    Built build(VQISPackageBuilder& with) {
        std::optional<Built> built;
        with.prepareSharingForItems(
            sharedItems(), kSalt, kAccessKey, [] { return false; }, [](double) {},
            [&](bool ok, const fs::path& package) { built = Built{ok, package}; });
        EXPECT_TRUE(settleUntil([&] { return built.has_value(); }));
        drainMainQueue();
        // A build that never calls back yields ok == false and an empty path, the same as a
        // refusal, but has already failed the expectation above.
        return built.value_or(Built{});
    }
    // Goes through the member builder on purpose: it must be the one the mover asks for the
    // category.
    bool read(const fs::path& package, const std::string& accessKey = kAccessKey) {
        const std::string bytes = readTextFile(package);
        std::optional<bool> read;
        builder->restoreSharingFromData(
            platform::Bytes(bytes.begin(), bytes.end()), kSalt, accessKey, [] { return false; }, [](double) {},
            [&](bool ok, const auto&) { read = ok; });
        EXPECT_TRUE(settleUntil([&] { return read.has_value(); }));
        drainMainQueue();
        return read.value_or(false);
    }
    // False means the mover refused or failed; a callback that never comes also fails the test.
    bool move(const std::shared_ptr<CategoryInteractionController>& category) {
        std::optional<bool> moved;
        mover->moveRestoredItemsInto(category, [&](bool ok) { moved = ok; });
        EXPECT_TRUE(settleUntil([&] { return moved.has_value(); }));
        return moved.value_or(false);
    }

    static fs::path restoreFolder() { return EncFileManagement::dirTemp() / EncFileManagement::kRestoreFolderName; }
    // The item folders of the import store's category the last read made.
    fs::path restoredCategoryFolder() const {
        // Without a remembered category the path ends in "c_none", so directory checks on it come
        // out false instead of the helper failing.
        return importStore()->contextRootDirectoryPath() / ("c_" + builder->restoredCategoryID().value_or("none"));
    }
    // The clear titles of a category's items.
    static std::multiset<std::string> titlesIn(const CategoryInteractionController& category) {
        std::multiset<std::string> titles;
        for (const auto& item : category.itemICInCategory()) titles.insert(item->title().value_or("<none>"));
        return titles;
    }

    std::shared_ptr<VQISPackageBuilder> builder;
    std::unique_ptr<StoreSharingImportMover> mover;
};

TEST_F(StoreSharingImportMoverTest, TheBuilderHandsThePackageOrAnEmptyPath) {
    const auto built = build(*builder);
    EXPECT_TRUE(built.ok);
    EXPECT_TRUE(fs::is_regular_file(built.package));

    auto keyless = services;
    // The copy keeps the recording hook, so the refusal's message still lands in errors although
    // the key lookup gives nothing.
    keyless.dataKeyForDevice = [](const std::string&) { return std::optional<SecureBytes>(); };
    VQISPackageBuilder withoutKeys(keyless);
    const auto refused = build(withoutKeys);
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.package.empty());
    EXPECT_EQ(errors, std::vector<std::string>{"Sharing keys cannot be empty"});
}

TEST_F(StoreSharingImportMoverTest, OnlyTheLastReadsCategoryMovesDecryptableAndTheRestoreFolderGoes) {
    const auto built = build(*builder);
    ASSERT_TRUE(built.ok);
    // Two reads leave two categories in the import store; the second one moves.
    ASSERT_TRUE(read(built.package));
    const auto first = builder->restoredCategoryID();
    ASSERT_TRUE(read(built.package));
    ASSERT_TRUE(builder->restoredCategoryID());
    EXPECT_NE(builder->restoredCategoryID(), first);
    // Two reads of a package with two items each: 2 * 2 = 4.
    EXPECT_EQ(itemsIn(*importStore()), 4u);

    auto target = vaultCategory(kCatB);
    ASSERT_TRUE(target);
    // The target is not empty, so its titles are noted and taken off again after the move, one
    // entry per title.
    const auto before = titlesIn(*target);
    ASSERT_TRUE(move(target));

    auto titles = titlesIn(*target);
    for (const auto& title : before) titles.erase(titles.find(title));
    EXPECT_EQ(titles, (std::multiset<std::string>{std::string("title of ") + kCardID,
                                                  std::string("title of ") + kScanID}));
    // Counting the back sides keeps the loop from passing without having checked one: a lost file
    // would be skipped silently, but leave the count at 0.
    size_t scans = 0;
    for (const auto& item : target->itemICInCategory()) {
        const auto back = item->urlForFileType(4);
        if (!back || !fs::exists(*back)) continue;
        ++scans;
        EXPECT_EQ(opened(platform::toBytes(readFile(*back)), platform::toBytes(kThisKey)), "back side");
    }
    EXPECT_EQ(scans, 1u);
    // A successful move also clears up: the folder goes, and the import store's file context is no
    // longer available.
    EXPECT_FALSE(fs::exists(restoreFolder()));
    EXPECT_FALSE(ContextManagement::sharedInstance()->availableFileContextImportBackup());
}

TEST_F(StoreSharingImportMoverTest, AMoveThatCannotHappenKeepsTheRestoredItemsForAnotherTry) {
    const auto built = build(*builder);
    ASSERT_TRUE(built.ok);
    auto target = vaultCategory(kCatB);
    ASSERT_TRUE(target);
    const size_t itemsBefore = target->itemICInCategory().size();

    // Nothing read yet.
    EXPECT_FALSE(move(target));
    ASSERT_TRUE(read(built.package));

    // Each case is refused for a different reason, and the checks after it show that the next one
    // starts from the same state.
    const struct {
        const char* name;
        std::shared_ptr<CategoryInteractionController> category;
        bool busy;
    } cases[] = {
        {"no category", nullptr, false},
        {"a smart view", CategoryInteractionController::CategoryInteractionControllerSmartView(1), false},
        {"the archive folders are busy", target, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.busy) {
            // Holding the flight makes the mover find the archive folders in use.
            ASSERT_TRUE(archiveFolderFlight().tryBegin());
        }
        EXPECT_FALSE(move(c.category));
        // Released right after the attempt, as the final move in this test needs the flight free.
        if (c.busy) archiveFolderFlight().end();
        EXPECT_EQ(itemsIn(*importStore()), 2u);
        EXPECT_TRUE(fs::is_directory(restoredCategoryFolder()));
        EXPECT_EQ(target->itemICInCategory().size(), itemsBefore);
    }

    // A read that fails forgets the earlier read's category: its items are not moved as this share's.
    EXPECT_FALSE(read(built.package, "000000"));
    EXPECT_FALSE(builder->restoredCategoryID());
    EXPECT_FALSE(move(target));
    EXPECT_EQ(target->itemICInCategory().size(), itemsBefore);

    ASSERT_TRUE(read(built.package));
    EXPECT_TRUE(move(target));
    // The package has now been read successfully twice, yet two items are added, not four: the
    // last read's category alone is moved.
    EXPECT_EQ(target->itemICInCategory().size(), itemsBefore + 2);
}

TEST_F(StoreSharingImportMoverTest, AnItemMissingADocumentFailsTheMoveAndKeepsTheRestoreFolder) {
    const auto built = build(*builder);
    ASSERT_TRUE(built.ok);
    ASSERT_TRUE(read(built.package));
    size_t removed = 0;
    // The walk covers the item folders because the restored scan is not looked up by id. The scan
    // alone has a "file2", so exactly one removal proves that the damage was done.
    for (const auto& entry : fs::directory_iterator(restoredCategoryFolder()))
        if (entry.is_directory()) removed += fs::remove(entry.path() / "file2") ? 1 : 0;
    ASSERT_EQ(removed, 1u);

    // The missing document fails the whole move, and the restored folder and its store stay
    // available afterwards.
    EXPECT_FALSE(move(vaultCategory(kCatB)));
    EXPECT_TRUE(fs::is_directory(restoredCategoryFolder()));
    EXPECT_TRUE(ContextManagement::sharedInstance()->availableFileContextImportBackup());
}

}  // namespace
}  // namespace kestrin::test
