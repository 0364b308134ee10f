#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <tuple>

#include "platform/cloudkit/CKError.h"
#include "items/CategoryInteractionController.h"
#include "items/ItemICFactory.h"
#include "items/ItemInterationController.h"
#include "platform/dispatch/MainRunLoop.h"
#include "store/ZMFileType.h"
#include "store/NSURL+file_structure.h"
#include "sync/cloudkit/SyncEngineSyncStatus.h"
#include "sync/cloudkit/SyncFullPass.h"
#include "tests/sync/cloudkit/SyncEngineFixture.h"

namespace kestrin::test {
namespace {

using platform::CKDatabase;
using platform::Value;

constexpr const char* kKept = "17E30000-0000-4000-8000-0000000000B1";
constexpr const char* kOwed = "17E30000-0000-4000-8000-0000000000B2";
constexpr const char* kNeverSent = "17E30000-0000-4000-8000-0000000000B3";
constexpr const char* kGone = "17E30000-0000-4000-8000-0000000000B4";
constexpr const char* kCutOff = "17E30000-0000-4000-8000-0000000000B5";

class SyncEnginePassTest : public SyncEngineTest {
protected:
    void SetUp() override {
        SyncEngineTest::SetUp();
        refreshes = platform::NSNotificationCenter::defaultCenter().addObserverForName(
            kRefreshDBNotification, nullptr, [this](const auto&) { ++refreshCount; });
    }
    void TearDown() override {
        refreshes.reset();
        SyncEngineTest::TearDown();
    }
    void startA() {
        ASSERT_TRUE(initialSync(*a));
        ASSERT_TRUE(push(*a, *source, sourceCategory()).first);
    }
    int probes() const { return probe->requestCount("/probe"); }
    // A cloud manager of its own, ready, that writes records as A would; null when it cannot start.
    std::shared_ptr<AAPLCloudManager> readyWriter() {
        auto writer = std::make_shared<AAPLCloudManager>(AAPLCloudManager::appServices());
        bool ready = false;
        writer->initCloudKitWithCompletion([&](bool ok, std::optional<platform::Error>) { ready = ok; });
        return settleUntil([&] { return ready; }) ? writer : nullptr;
    }

    std::shared_ptr<platform::NotificationObserver> refreshes;
    int refreshCount = 0;
};

// Requests during a pass are answered NO at once; one more pass follows, and
// the first caller hears the end of that one.
TEST_F(SyncEnginePassTest, PushesDuringAPassGiveExactlyOneMorePass) {
    b.reset();  // the pushes are A's alone
    ASSERT_TRUE(initialSync(*a));
    for (int pushes : {1, 3}) {
        SCOPED_TRACE(pushes);
        const int before = probes();
        std::optional<int> probesAtEnd;
        a->syncAllTableUpdate(nullptr, [&](bool ok) {
            EXPECT_TRUE(ok);
            probesAtEnd = probes();
        });
        for (int i = 0; i < pushes; ++i)
            platform::NSNotificationCenter::defaultCenter().postNotificationName(SyncEngine::kPushNotification);
        EXPECT_TRUE(a->atLeastOneSyncIsWaiting());
        ASSERT_TRUE(settleUntil([&] { return probesAtEnd.has_value(); }));
        EXPECT_EQ(*probesAtEnd, before + 2);
        EXPECT_FALSE(a->isSyncing());
        settleIdle(*a);
        EXPECT_EQ(probes(), before + 2);
        EXPECT_EQ(refreshCount, 0);
    }
}

TEST_F(SyncEnginePassTest, AStoppedEngineHasNoTimerAndIgnoresPushes) {
    b.reset();
    ASSERT_TRUE(initialSync(*a));
    ASSERT_TRUE(a->isDirtyStatusCleanerRunning());
    const int before = probes();
    a->stopSync();
    EXPECT_FALSE(a->isDirtyStatusCleanerRunning());
    EXPECT_TRUE(a->tableToBeSync().empty());
    platform::NSNotificationCenter::defaultCenter().postNotificationName(SyncEngine::kPushNotification);
    EXPECT_FALSE(a->isSyncing());
    settleIdle(*a);
    EXPECT_EQ(probes(), before);
}

TEST_F(SyncEnginePassTest, APushBringsTheOtherStoresChangeAndRefreshes) {
    startA();
    ASSERT_TRUE(initialSync(*b));
    ASSERT_TRUE(push(*a, *source, itemOnA(kKept, "from A")).first);
    platform::NSNotificationCenter::defaultCenter().postNotificationName(SyncEngine::kPushNotification);
    ASSERT_TRUE(settleUntil([&] { return refreshCount > 0 && itemOf(*target, kKept); }));
    settleIdle(*b);
    EXPECT_EQ(descriptionOf(itemOf(*target, kKept)), "from A");
    EXPECT_EQ(stateOf(*target, kKept), "0/0");
}

// Fetching everything again rebuilds what owes nothing, keeps what is owed
// or was never sent and sends it, and drops what the service no longer has.
TEST_F(SyncEnginePassTest, TroubleshootingKeepsOwedAndNeverSentObjects) {
    startA();
    for (const char* identity : {kKept, kOwed, kGone}) ASSERT_TRUE(push(*a, *source, itemOnA(identity)).first);
    ASSERT_TRUE(initialSync(*b));
    // B deletes one; A has not heard of it yet.
    ASSERT_TRUE(deleteAndPush(*b, *target, kGone).first);

    auto owed = itemOf(*source, kOwed);
    owed->setValue(Value("edited offline"), "DESCRIPTION");
    CKDatabase::injectErrorForNextOperation(platform::CKErrorNetworkFailure);
    EXPECT_FALSE(push(*a, *source, owed).first);
    EXPECT_EQ(stateOf(*source, kOwed), "1/0");
    itemOnA(kNeverSent, "never sent");
    save(*source);

    std::optional<bool> result;
    a->troubleShootingForSynchronizationWithProgress(nullptr, [&](bool ok) { result = ok; });
    ASSERT_TRUE(settleUntil([&] { return result.has_value(); }));
    settleIdle(*a);
    EXPECT_TRUE(*result);
    EXPECT_EQ(stateOf(*source, kKept), "0/0");
    EXPECT_EQ(descriptionOf(itemOf(*source, kKept)), "first");
    EXPECT_EQ(stateOf(*source, kOwed), "0/0");
    EXPECT_EQ(descriptionOf(itemOf(*source, kOwed)), "edited offline");
    EXPECT_EQ(stateOf(*source, kNeverSent), "0/0");
    EXPECT_FALSE(itemOf(*source, kGone));
    EXPECT_EQ(stateOf(*source, kGone), "none");

    ASSERT_TRUE(pass(*b));
    EXPECT_EQ(descriptionOf(itemOf(*target, kOwed)), "edited offline");
    EXPECT_EQ(descriptionOf(itemOf(*target, kNeverSent)), "never sent");
}

// A fetch from the start that breaks off after its first page deletes
// nothing; the next pass goes on from that page.
TEST_F(SyncEnginePassTest, AFetchFailingMidwayDeletesNothing) {
    startA();
    for (const char* identity : {kKept, kOwed}) ASSERT_TRUE(push(*a, *source, itemOnA(identity)).first);
    // More records than one page of changes holds (of a type no store takes).
    auto writer = readyWriter();
    ASSERT_TRUE(writer);
    size_t saved = 0;
    for (size_t i = 0; i <= CKDatabase::kChangesPerPage; ++i) {
        auto record = writer->recordWithType("NOTE");
        record->setObjectForKey("TEXT", platform::CKRecordValue(std::string("note")));
        writer->saveRecord(record, [&](std::shared_ptr<platform::CKRecord> r, std::optional<platform::Error>) {
            if (r) ++saved;
        });
    }
    ASSERT_TRUE(settleUntil([&] { return saved == CKDatabase::kChangesPerPage + 1; }, 120));

    bool injected = false;
    std::optional<bool> result;
    a->troubleShootingForSynchronizationWithProgress(
        [&](double) {
            if (injected) return;
            injected = true;
            CKDatabase::injectErrorForNextOperation(platform::CKErrorNetworkFailure);
        },
        [&](bool ok) { result = ok; });
    ASSERT_TRUE(settleUntil([&] { return result.has_value(); }, 120));
    settleIdle(*a);
    EXPECT_FALSE(*result);
    EXPECT_TRUE(a->doesLastFullUpdateFailed());
    for (const char* identity : {kKept, kOwed}) {
        SCOPED_TRACE(identity);
        EXPECT_TRUE(itemOf(*source, identity));
        EXPECT_EQ(stateOf(*source, identity), "0/0");
    }
    EXPECT_EQ(factoryOf(*source).fetchManagedObjectClassName("CATEGORY", nullptr)->size(), 1u);

    EXPECT_TRUE(pass(*a));
    EXPECT_FALSE(a->doesLastFullUpdateFailed());
    for (const char* identity : {kKept, kOwed}) EXPECT_TRUE(itemOf(*source, identity));
}

// The changes of a fetched page are on disk before its change token is
// kept, and its files are put in place together at its end: while the first
// page is applied nothing of it is in place; while the second is, the store
// file (read as another process would) and the category files hold the whole
// first page, whose token is kept; at the end nothing is left unsaved.
TEST_F(SyncEnginePassTest, AFetchedPageIsSavedBeforeItsTokenIsKept) {
    ASSERT_TRUE(initialSync(*a));
    // More categories than one page holds, written into records as A would.
    auto writer = readyWriter();
    ASSERT_TRUE(writer);
    const size_t categories = CKDatabase::kChangesPerPage + 1;
    std::vector<std::string> ids;
    size_t saved = 0;
    for (size_t i = 0; i < categories; ++i) {
        char id[40];
        std::snprintf(id, sizeof id, "CA7E6021-0000-4000-8000-%012zu", 1000 + i);
        ids.emplace_back(id);
        auto record = writer->recordWithType("CATEGORY");
        auto sync = sourceFactory->syncManagedObjectWithManagedObject(addCategory(*source, id, static_cast<double>(i)));
        ASSERT_TRUE(record && sync && sync->updateRecord(*record));
        writer->saveRecord(record, [&](std::shared_ptr<platform::CKRecord> r, std::optional<platform::Error>) {
            if (r) ++saved;
        });
    }
    source->moc()->rollback();
    ASSERT_TRUE(settleUntil([&] { return saved == categories; }, 120));
    const auto storedCategories = [this] {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open_v2(target->dataBasePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        size_t count = 0;
        sqlite3_exec(
            db, "SELECT count(*) FROM \"CATEGORY\"",
            [](void* out, int, char** values, char**) {
                *static_cast<size_t*>(out) = std::strtoull(values[0], nullptr, 10);
                return 0;
            },
            &count, nullptr);
        sqlite3_close(db);
        return count;
    };
    const auto tokenKept = [this] { return std::filesystem::exists(root() / "syncTokenB"); };
    const auto categoryFilesInPlace = [&] {
        size_t count = 0;
        for (const auto& id : ids) {
            const auto file = file_structure::URLForCategoryInfo(id, *target);
            count += file && std::filesystem::exists(*file);
        }
        return count;
    };

    // The categories and their files on disk, and whether a token was kept,
    // when the first and the last change are handled.
    std::vector<std::tuple<size_t, size_t, bool>> seen;
    size_t handled = 0;
    std::optional<bool> result;
    b->forceInitialSyncWithProgress(
        [&](double) {
            if (++handled == 1 || handled == categories)
                seen.emplace_back(storedCategories(), categoryFilesInPlace(), tokenKept());
        },
        [&](bool ok, std::optional<platform::Error>) { result = ok; });
    ASSERT_TRUE(settleUntil([&] { return result.has_value(); }, 120));
    settleIdle(*b);
    EXPECT_TRUE(*result);
    EXPECT_EQ(seen, (std::vector<std::tuple<size_t, size_t, bool>>{
                        {0, 0, false}, {CKDatabase::kChangesPerPage, CKDatabase::kChangesPerPage, true}}));
    EXPECT_FALSE(target->moc()->hasChanges());
    EXPECT_EQ(storedCategories(), categories);
    EXPECT_EQ(categoryFilesInPlace(), categories);
}

// A page's records are looked up at once; records of one identity in one
// page still make one object, and an object the device made but never sent
// is paired with its record.
TEST_F(SyncEnginePassTest, OnePageMakesOneObjectPerIdentityAndPairsWhatTheDeviceHas) {
    ASSERT_TRUE(initialSync(*a));
    auto writer = readyWriter();
    ASSERT_TRUE(writer);
    constexpr const char* kTwice = "CA7E6021-0000-4000-8000-000000000021";
    constexpr const char* kOnB = "CA7E6021-0000-4000-8000-000000000022";
    size_t saved = 0;
    for (const char* id : {kTwice, kTwice, kOnB}) {
        auto record = writer->recordWithType("CATEGORY");
        auto sync = sourceFactory->syncManagedObjectWithManagedObject(addCategory(*source, id, 1));
        ASSERT_TRUE(record && sync && sync->updateRecord(*record));
        writer->saveRecord(record, [&](std::shared_ptr<platform::CKRecord> r, std::optional<platform::Error>) {
            if (r) ++saved;
        });
    }
    source->moc()->rollback();
    ASSERT_TRUE(settleUntil([&] { return saved == 3u; }, 120));
    addCategory(*target, kOnB, 2);
    Error error;
    ASSERT_TRUE(target->moc()->save(&error));

    std::optional<bool> result;
    b->forceInitialSyncWithProgress(nullptr, [&](bool ok, std::optional<platform::Error>) { result = ok; });
    ASSERT_TRUE(settleUntil([&] { return result.has_value(); }, 120));
    settleIdle(*b);
    EXPECT_TRUE(*result);
    for (const char* id : {kTwice, kOnB}) {
        SCOPED_TRACE(id);
        auto objects = targetFactory->syncObjectsForSyncObjectIDs({id}, "CATEGORY");
        ASSERT_TRUE(objects);
        EXPECT_EQ(objects->size(), 1u);
    }
    auto rows = SyncEngineSyncStatus(*targetFactory).statusForSyncObjectIDs({kOnB});
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->size(), 1u);
}

// On the virtual clock: a pass that found no internet is retried by the
// 10-second timer, which also sends what is owed.
TEST_F(SyncEnginePassTest, TheTimerRetriesAfterAFailedProbeAndUploadsWhatIsOwed) {
    platform::Clock::useVirtual(1.0e9);
    startA();
    ASSERT_TRUE(a->isDirtyStatusCleanerRunning());
    platform::Reachability::setDeviceStatus(platform::NetworkStatus::NotReachable);
    auto item = itemOnA(kKept);
    EXPECT_FALSE(push(*a, *source, item).first);
    EXPECT_EQ(stateOf(*source, kKept), "2/0");
    const int before = probes();
    EXPECT_FALSE(pass(*a));
    EXPECT_EQ(probes(), before);
    EXPECT_TRUE(a->doesLastFullUpdateFailed());

    platform::Reachability::setDeviceStatus(platform::NetworkStatus::ReachableViaWiFi);
    platform::MainRunLoop::advanceVirtualClock(9.0);
    EXPECT_EQ(probes(), before);
    EXPECT_EQ(stateOf(*source, kKept), "2/0");
    platform::MainRunLoop::advanceVirtualClock(1.0);
    ASSERT_TRUE(settleUntil([&] { return stateOf(*source, kKept) == "0/0" && !a->isSyncing(); }));
    settleIdle(*a);
    EXPECT_EQ(probes(), before + 1);
    EXPECT_FALSE(a->doesLastFullUpdateFailed());

    // With the last pass good, a tick only sends the owed rows.
    item->setValue(Value("later"), "DESCRIPTION");
    CKDatabase::injectErrorForNextOperation(platform::CKErrorNetworkFailure);
    EXPECT_FALSE(push(*a, *source, item).first);
    EXPECT_EQ(stateOf(*source, kKept), "1/0");
    platform::MainRunLoop::advanceVirtualClock(10.0);
    ASSERT_TRUE(settleUntil([&] { return stateOf(*source, kKept) == "0/0"; }));
    settleIdle(*a);
    EXPECT_EQ(probes(), before + 1);
}

// A remote change applied while a local update is owed replaces the local
// edit; the row stays owed, so both stores end with the remote version. The
// local edit that lost is kept in B's conflicts folder, as its files were
// (encrypted as the store wrote them), owner-only; a remote change that
// replaces nothing owed keeps nothing.
TEST_F(SyncEnginePassTest, ARemoteUpdateReplacesAnOwedLocalEditWhichIsKeptAside) {
    startA();
    ASSERT_TRUE(push(*a, *source, itemOnA(kKept)).first);
    ASSERT_TRUE(initialSync(*b));
    auto onB = itemOf(*target, kKept);
    onB->setValue(Value("edited on B"), "DESCRIPTION");
    auto controller = ItemICFactory().ItemInterationControllerWithItem(onB);
    ASSERT_TRUE(controller && controller->saveFileInfo());
    const auto infoOnB = file_structure::URLForItem(kKept, kCategoryID, FileTypeItemInfo, *target);
    ASSERT_TRUE(infoOnB);
    const std::string editOnB = readFile(*infoOnB);
    ASSERT_FALSE(editOnB.empty());
    CKDatabase::injectErrorForNextOperation(platform::CKErrorNetworkFailure);
    EXPECT_FALSE(push(*b, *target, onB).first);
    EXPECT_EQ(stateOf(*target, kKept), "1/0");

    auto onA = itemOf(*source, kKept);
    onA->setValue(Value("edited on A"), "DESCRIPTION");
    ASSERT_TRUE(push(*a, *source, onA).first);

    EXPECT_TRUE(pass(*b));
    EXPECT_EQ(descriptionOf(itemOf(*target, kKept)), "edited on A");
    EXPECT_EQ(stateOf(*target, kKept), "0/0");
    EXPECT_NE(readFile(*infoOnB), editOnB);
    const auto kept = filesBelow(conflictsOf("B"));
    ASSERT_EQ(kept.size(), 3u);  // the item's folder, the version's folder, its file
    const auto owner = std::string("i_") + kKept;
    ASSERT_EQ(kept.count(owner), 1u);
    std::filesystem::path version;
    for (const auto& [path, content] : kept)
        if (std::filesystem::path(path).filename() == "item-info.plist") version = path;
    ASSERT_FALSE(version.empty());
    EXPECT_EQ(version.parent_path().parent_path(), owner);
    EXPECT_NE(version.parent_path().filename().string().find(kTargetDevice), std::string::npos);
    EXPECT_EQ(kept.at(version.string()), editOnB);
    using std::filesystem::perms;
    const auto modeOf = [&](const std::filesystem::path& path) {
        return std::filesystem::status(conflictsOf("B") / path).permissions() & perms::all;
    };
    EXPECT_EQ(modeOf(version), perms::owner_read | perms::owner_write);
    for (const auto& folder : {std::filesystem::path(), std::filesystem::path(owner), version.parent_path()})
        EXPECT_EQ(modeOf(folder), perms::owner_all) << folder;

    EXPECT_TRUE(pass(*a));
    EXPECT_EQ(descriptionOf(itemOf(*source, kKept)), "edited on A");
    EXPECT_TRUE(filesBelow(conflictsOf("A")).empty());
}

// A deletion fetched from the other store removes the object, its files and
// its row, and it stays gone through the following passes of both stores:
// at once when no call of the object is under way, and once the call ends
// when one is (its row then owes the deletion).
TEST_F(SyncEnginePassTest, AFetchedDeletionRemovesTheObjectForGood) {
    startA();
    ASSERT_TRUE(initialSync(*b));
    for (bool callUnderWay : {false, true}) {
        SCOPED_TRACE(callUnderWay);
        ASSERT_TRUE(push(*a, *source, itemOnA(kGone)).first);
        ASSERT_TRUE(pass(*b));
        ASSERT_TRUE(deleteAndPush(*b, *target, kGone).first);
        save(*target);

        auto row = rowOf(*source, kGone);
        ASSERT_TRUE(row);
        if (callUnderWay) {
            // An update of A's is under way when the deletion is fetched.
            Utils::setSyncInProgressValue(*row, 2);
            save(*source);
        }
        const auto folder = file_structure::URLForItem(kGone, kCategoryID, FileTypeItemInfo, *source);
        ASSERT_TRUE(folder);
        writeFile(*folder, "sealed item information");
        EXPECT_TRUE(pass(*a));
        if (callUnderWay) {
            EXPECT_EQ(stateOf(*source, kGone), "3/2");
            // The update ends.
            Utils::setSyncInProgressValue(*row, 0);
            save(*source);
            EXPECT_TRUE(uploadOwed(*a).first);
        }
        EXPECT_FALSE(itemOf(*source, kGone));
        EXPECT_EQ(stateOf(*source, kGone), "none");
        EXPECT_FALSE(std::filesystem::exists(*folder));

        for (int round = 0; round < 2; ++round) {
            EXPECT_TRUE(pass(*a));
            EXPECT_TRUE(pass(*b));
        }
        EXPECT_FALSE(itemOf(*source, kGone));
        EXPECT_FALSE(itemOf(*target, kGone));
        EXPECT_EQ(stateOf(*target, kGone), "none");
    }
}

// A pass that fetches everything again (its change token forgotten) keeps
// the items whose creation never reached the service and sends them: made
// with the network off, cut off by the end of the launch while under way,
// or never sent at all.
TEST_F(SyncEnginePassTest, AFetchFromTheStartKeepsAndSendsItemsMadeOffline) {
    startA();
    ASSERT_TRUE(push(*a, *source, itemOnA(kKept)).first);
    ASSERT_TRUE(initialSync(*b));

    platform::Reachability::setDeviceStatus(platform::NetworkStatus::NotReachable);
    EXPECT_FALSE(push(*a, *source, itemOnA(kOwed, "made offline")).first);
    platform::Reachability::setDeviceStatus(platform::NetworkStatus::ReachableViaWiFi);
    EXPECT_EQ(stateOf(*source, kOwed), "2/0");
    std::optional<Result> cutOff;
    startPush(*a, *source, itemOnA(kCutOff, "cut off"), cutOff);
    EXPECT_EQ(stateOf(*source, kCutOff), "0/1");
    a.reset();  // the launch ends
    EXPECT_FALSE(cutOff.has_value());
    itemOnA(kNeverSent, "never sent");
    save(*source);

    // The next launch has lost its change token.
    a = makeEngine(source, kSourceDevice, "A");
    a->cloudManager()->reset();
    ASSERT_TRUE(initialSync(*a));
    ASSERT_TRUE(pass(*b));
    for (const auto& [identity, description] : {std::pair{kOwed, "made offline"}, std::pair{kCutOff, "cut off"},
                                               std::pair{kNeverSent, "never sent"}, std::pair{kKept, "first"}}) {
        SCOPED_TRACE(identity);
        EXPECT_EQ(descriptionOf(itemOf(*source, identity)), description);
        EXPECT_EQ(stateOf(*source, identity), "0/0");
        EXPECT_EQ(descriptionOf(itemOf(*target, identity)), description);
    }
}

// During a first synchronisation nothing is refreshed record by record and
// the applied items are redrawn together after the pass.
TEST_F(SyncEnginePassTest, AFirstSynchronisationRedrawsItsItemsOnceAfterThePass) {
    startA();
    for (const char* identity : {kKept, kOwed}) ASSERT_TRUE(push(*a, *source, itemOnA(identity)).first);
    target->setIsContextFirstSync(true);
    ASSERT_TRUE(initialSync(*b));
    ASSERT_EQ(redrawn.size(), 1u);
    EXPECT_EQ(redrawn[0].first, "B");
    EXPECT_EQ(redrawn[0].second, (std::vector<std::string>{kKept, kOwed}));
    EXPECT_EQ(refreshCount, 0);

    target->setIsContextFirstSync(false);
    auto item = itemOf(*source, kKept);
    item->setValue(Value("later"), "DESCRIPTION");
    ASSERT_TRUE(push(*a, *source, item).first);
    EXPECT_TRUE(pass(*b));
    EXPECT_EQ(redrawn.size(), 1u);
    EXPECT_GE(refreshCount, 1);
}

}  // namespace
}  // namespace kestrin::test
