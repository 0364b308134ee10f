/*
 * Drives the source's and the target's engines through uploads against the fixture's CloudKit and
 * checks three things after each step: the answer given to the caller, the state of the object's
 * row, and what the service holds. Most tests begin with startA, then send an object by push,
 * which gives back its result, or by startPush, which returns while the call is still under way so
 * that a second change can meet it. Errors are injected for one operation at a time, or provoked
 * by lowered limits, and must be set just before the call they are meant for. Changes left owed
 * are sent later by uploadOwed. Callbacks write into locals of the test, so a test waits for them
 * before it reads the results or ends.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "items/ItemICFactory.h"
#include "items/ItemInterationController.h"
#include "platform/cloudkit/CKError.h"
#include "platform/foundation/DeviceFolder.h"
#include "store/ContextManagement.h"
#include "store/NSURL+file_structure.h"
#include "store/ZMFileType.h"
#include "sync/cloudkit/SyncOperationCounter.h"
#include "tests/sync/cloudkit/SyncEngineFixture.h"

namespace kestrin::test {
namespace {

using platform::CKDatabase;
using platform::Value;

// Fixed identities let a test look up the same object in both stores, on the service and in a
// store file. They differ in the last digit alone, so an assertion message shows which one is
// meant.
constexpr const char* kX = "17E30000-0000-4000-8000-0000000000A1";
constexpr const char* kY = "17E30000-0000-4000-8000-0000000000A2";
constexpr const char* kZ = "17E30000-0000-4000-8000-0000000000A3";

// Adds the common start and a look at the service to the fixture. startA returns void because the
// ASSERT macros need that, and it syncs before pushing the category, so the zone is there to take
// the record.
class SyncEngineUploadTest : public SyncEngineTest {
protected:
    // A's zone set up and its category sent.
    void startA() {
        ASSERT_TRUE(initialSync(*a));
        ASSERT_TRUE(push(*a, *source, sourceCategory()).first);
    }
    // Gives back nothing when the record is absent, has no DESCRIPTION or holds something other
    // than text there. A comparison with an expected text then fails as an ordinary expectation
    // instead of dereferencing null. The text is copied out because the record is released on
    // return.
    std::optional<std::string> serverDescription(ContextObject& store, const std::string& identity) {
        auto [record, error] = serverRecord(store, identity);
        const auto* value = record ? record->objectForKey("DESCRIPTION") : nullptr;
        return value && value->string() ? std::optional<std::string>(*value->string()) : std::nullopt;
    }
};

// The number a query of one count answers from a store file, read as
// another process would.
size_t countInFile(const std::filesystem::path& database, const std::string& query) {
    // A read-only connection of its own sees what has been committed to the file, not what a
    // context still holds in memory. That difference is what the crash test measures.
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    size_t count = 0;
    // The query must give one row with one column, since the callback reads values[0] and
    // overwrites the count. Without a row the count stays 0.
    sqlite3_exec(
        db, query.c_str(),
        [](void* out, int, char** values, char**) {
            *static_cast<size_t*>(out) = std::strtoull(values[0], nullptr, 10);
            // Zero tells sqlite3_exec to go on; any other value would abort the query.
            return 0;
        },
        &count, nullptr);
    // SQLite can hand out a handle even when opening fails, so the close is made on either
    // outcome.
    sqlite3_close(db);
    return count;
}

// The records of the zone, counted from the start by a record store of its own.
size_t recordsInZone() {
    // A fresh manager counts from the start of the zone, so the number does not depend on what an
    // engine under test has already fetched. A failed count is stored as -1, which still ends the
    // wait below.
    auto counter = std::make_shared<AAPLCloudManager>(AAPLCloudManager::appServices());
    std::optional<long> counted;
    counter->getNumberOfChange(true, [&counted](bool ok, long count) { counted = ok ? count : -1; });
    EXPECT_TRUE(settleUntil([&] { return counted.has_value(); }));
    return static_cast<size_t>(counted.value_or(-1));
}

// While the engine's calls are under way its saves are gathered, and made
// when the last call ends. A crash meanwhile loses only what the engine does
// again: the store file as it stood when the first of three creations ended
// (the record states not yet in it), opened on the restarted device, sends
// the three items again, and each adopts the record already made: the zone
// holds each once, and every state ends saved.
TEST_F(SyncEngineUploadTest, ACrashWhileCallsAreUnderWayLosesOnlyWhatTheEngineDoesAgain) {
    startA();
    const std::vector<std::string> identities{kX, kY, kZ};
    std::vector<std::shared_ptr<ITEM>> items;
    for (const auto& identity : identities) items.push_back(itemOnA(identity));
    // The items must be on file before the first call goes out. The image taken later holds just
    // what was saved, and the restarted device could not send items it does not have.
    save(*source);
    // A row counts once it carries a record ID, so a row written without one is left out. With all
    // three states saved the answer is 3.
    const std::string rowsOfTheItems = std::string("SELECT count(*) FROM \"SyncRecordStatus\" WHERE ck_recordID IS NOT "
                                                   "NULL AND ck_localID IN ('") + kX + "', '" + kY + "', '" + kZ + "')";
    const auto image = root() / "crash-image.sqlite";
    long underWayAtImage = 0;
    size_t ended = 0;
    for (const auto& item : items) {
        // The loop does not wait between the pushes, so the three creations overlap and the first
        // to end finds others still running.
        a->pushObjectToCloudKit(factoryOf(*source).syncManagedObjectWithManagedObject(item),
                                [&](bool ok, std::optional<platform::Error>) {
                                    EXPECT_TRUE(ok);
                                    // The first callback sees 0 and goes on, the second sees 1 and
                                    // the third 2, and both return. The image is thus taken once,
                                    // at the earliest end.
                                    if (ended++ > 0) return;
                                    // The number is noted inside the callback, because it has
                                    // fallen back by the time the wait below is over.
                                    underWayAtImage = a->operationInProgress();
                                    std::filesystem::copy_file(source->dataBasePath(), image);
                                });
    }
    ASSERT_TRUE(settleUntil([&] { return ended == identities.size(); }));
    // The gathered states are saved when the last call ends, which may come after the last
    // callback. The checks of the live file need the engine to be idle first.
    settleIdle(*a);
    EXPECT_GT(underWayAtImage, 0) << "the image is taken while calls are under way";
    // Fewer than three rows in the image, against exactly three in the live file below, shows that
    // the save came after the image was taken.
    EXPECT_LT(countInFile(image, rowsOfTheItems), identities.size()) << "the states were gathered, not saved";
    EXPECT_FALSE(source->moc()->hasChanges());
    EXPECT_EQ(countInFile(source->dataBasePath(), rowsOfTheItems), identities.size());
    // Taken before the restart, this is the number the zone must still have after the three items
    // are sent a second time.
    const size_t records = recordsInZone();

    // The restarted device: its store is the image.
    const auto home = platform::DeviceFolder::home();
    // The home folder is switched just while the new store works out its paths, then put back so
    // that the rest of the test uses the usual one.
    platform::DeviceFolder::setHome(root() / "restarted");
    auto restarted = ContextObject::contextWithName("SyncSourceRestarted");
    restarted->regenerateAllContextPath();
    platform::DeviceFolder::setHome(home);
    // The image must be in place before the context is opened below, or the store would start
    // without the items. copy_file throws if the target file already exists.
    std::filesystem::copy_file(image, restarted->dataBasePath());
    bool opened = false;
    ContextManagement::sharedInstance()->managedObjectContextForType(
        restarted, [&opened](bool ok, std::shared_ptr<platform::NSManagedObjectContext>) { opened = ok; });
    // There is no wait before this check, so the callback must have run before the opening call
    // returned.
    ASSERT_TRUE(opened);
    // The engine takes the same device identity as the first one, because it stands for that
    // device after a restart, not for another one.
    auto engine = makeEngine(restarted, kSourceDevice, "Restarted");
    ASSERT_TRUE(initialSync(*engine));
    // An unchanged count means that no item got a second record, although the image lacked at
    // least one of the states.
    EXPECT_EQ(recordsInZone(), records);
    EXPECT_FALSE(restarted->moc()->hasChanges());
    EXPECT_EQ(countInFile(restarted->dataBasePath(), rowsOfTheItems), identities.size());
    SyncManagedObjectFactory factory(SyncRecordScope{restarted, kSourceDevice});
    for (const auto& identity : identities) {
        SCOPED_TRACE(identity);
        auto rows = SyncEngineSyncStatus(factory).statusForSyncObjectIDs({identity});
        ASSERT_TRUE(rows && rows->size() == 1u);
        // Equal record IDs show that the row was tied to the record made before the crash, not to
        // a new one of the same content.
        EXPECT_EQ(rows->front()->ck_recordID(), rowOf(*source, identity)->ck_recordID());
    }
    engine->stopSync();
}

// Edits that meet the update under way are recorded on the row and sent
// once, after it, in the object's latest state.
TEST_F(SyncEngineUploadTest, EditsDuringAnUpdateEndUploadedOnce) {
    startA();
    auto item = itemOnA(kX);
    ASSERT_TRUE(push(*a, *source, item).first);
    // The pair reads as the change owed, then the change under way. In these tests 1, 2 and 3
    // before the slash are an update, a creation and a deletion still owed; after it, 1 is a
    // creation and 2 an update being sent. "0/0" is a row with nothing left to do.
    EXPECT_EQ(stateOf(*source, kX), "0/0");

    item->setValue(Value("second"), "DESCRIPTION");
    std::optional<Result> update;
    // startPush returns with the update still running, which the edits below rely on. The optional
    // stays empty until the answer comes.
    startPush(*a, *source, item, update);
    EXPECT_EQ(stateOf(*source, kX), "0/2");
    for (const char* text : {"third", "fourth"}) {
        item->setValue(Value(text), "DESCRIPTION");
        // A deferred push answers no without an error: nothing failed, the change was merely noted
        // on the row. The second edit finds the row at "1/2" and leaves it so, and the two edits
        // thus amount to one owed update.
        const auto deferred = push(*a, *source, item);
        EXPECT_FALSE(deferred.first);
        EXPECT_FALSE(deferred.second);
        EXPECT_EQ(stateOf(*source, kX), "1/2");
    }
    ASSERT_TRUE(settleUntil([&] { return update.has_value(); }));
    EXPECT_TRUE(update->first);
    // The end of the first update clears the part after the slash alone. Clearing both would lose
    // the edits made meanwhile.
    EXPECT_EQ(stateOf(*source, kX), "1/0");

    EXPECT_TRUE(uploadOwed(*a).first);
    EXPECT_EQ(stateOf(*source, kX), "0/0");
    // The upload reads the object when it is sent, not when the edit was noted, so the service
    // ends with "fourth".
    EXPECT_EQ(serverDescription(*source, kX), "fourth");
    EXPECT_FALSE(SyncEngineSyncStatus(*sourceFactory).oldestDirtyStatus());

    // The other device then gets the last text too, which checks the upload from the receiving
    // side.
    ASSERT_TRUE(initialSync(*b));
    EXPECT_EQ(descriptionOf(itemOf(*target, kX)), "fourth");
}

// The record cannot be deleted while it is still being made, so the deletion waits on the row. The
// states run from "0/1" to "3/1" when the deletion is noted, to "3/0" when the creation ends, and
// to no row once the deletion has been sent.
TEST_F(SyncEngineUploadTest, ADeletionDuringACreationDeletesTheRecordAfterIt) {
    startA();
    auto item = itemOnA(kX);
    std::optional<Result> creation;
    startPush(*a, *source, item, creation);
    EXPECT_EQ(stateOf(*source, kX), "0/1");
    auto sync = sourceFactory->syncManagedObjectWithManagedObject(item);
    // The record name is read now because the row that holds it is gone by the time the service is
    // asked about it.
    const auto recordName = rowOf(*source, kX)->ck_recordID();
    sync->deleteObject();
    std::optional<Result> deletion;
    a->pushObjectToCloudKit(sync, [&](bool ok, std::optional<platform::Error> error) { deletion.emplace(ok, error); });
    // The answer must be there without a wait, as the deletion is put off and not sent.
    ASSERT_TRUE(deletion);
    EXPECT_FALSE(deletion->first);
    EXPECT_EQ(stateOf(*source, kX), "3/1");

    ASSERT_TRUE(settleUntil([&] { return creation.has_value(); }));
    EXPECT_TRUE(creation->first);
    EXPECT_EQ(stateOf(*source, kX), "3/0");

    EXPECT_TRUE(uploadOwed(*a).first);
    EXPECT_EQ(stateOf(*source, kX), "none");
    std::optional<platform::Error> fetchError;
    bool fetched = false;
    a->cloudManager()->fetchRecordWithID(recordName.value_or("?"), [&](std::shared_ptr<platform::CKRecord> record,
                                                             std::optional<platform::Error> error) {
        EXPECT_FALSE(record);
        fetchError = error;
        fetched = true;
    });
    ASSERT_TRUE(settleUntil([&] { return fetched; }));
    // The error has to be this one. A fetch that failed for some other reason would also bring no
    // record, and would prove nothing about the deletion.
    EXPECT_TRUE(platform::CKError::is(fetchError, platform::CKErrorUnknownItem));
    ASSERT_TRUE(initialSync(*b));
    EXPECT_FALSE(itemOf(*target, kX));
}

// An object whose identity is on the service already takes that record
// instead of making a second one.
TEST_F(SyncEngineUploadTest, ACreationAdoptsTheRecordOfAnExistingIdentity) {
    startA();
    ASSERT_TRUE(push(*a, *source, itemOnA(kX)).first);
    const auto recordName = rowOf(*source, kX)->ck_recordID();
    ASSERT_TRUE(initialSync(*b));
    // B's copy loses its row, as an object made on B alone would have none.
    auto copy = itemOf(*target, kX);
    ASSERT_TRUE(copy);
    // The row alone is deleted and the object stays, so the push below treats it as a creation.
    target->moc()->deleteObject(rowOf(*target, kX));
    save(*target);
    EXPECT_EQ(stateOf(*target, kX), "none");

    const auto result = push(*b, *target, copy);
    EXPECT_TRUE(result.first);
    EXPECT_EQ(stateOf(*target, kX), "0/0");
    // The same record name on both devices shows that the existing record was taken over.
    EXPECT_EQ(rowOf(*target, kX)->ck_recordID(), recordName);
}

// A network failure is passing, so the row goes back to "2/0", owed with nothing under way, and is
// not parked. The upload loop stops at such an error and hands it to its caller. The third attempt
// has no injected error and succeeds without any new edit.
TEST_F(SyncEngineUploadTest, AFailedCreationStaysOwedAndEndsTheLoopUntilTheServiceAnswers) {
    startA();
    auto item = itemOnA(kX);
    CKDatabase::injectErrorForNextOperation(platform::CKErrorNetworkFailure);
    const auto failed = push(*a, *source, item);
    EXPECT_FALSE(failed.first);
    ASSERT_TRUE(failed.second);
    EXPECT_EQ(failed.second->code, platform::CKErrorNetworkFailure);
    EXPECT_EQ(stateOf(*source, kX), "2/0");

    CKDatabase::injectErrorForNextOperation(platform::CKErrorNetworkFailure);
    const auto loop = uploadOwed(*a);
    EXPECT_FALSE(loop.first);
    ASSERT_TRUE(loop.second);
    EXPECT_EQ(loop.second->code, platform::CKErrorNetworkFailure);
    EXPECT_EQ(stateOf(*source, kX), "2/0");

    EXPECT_TRUE(uploadOwed(*a).first);
    EXPECT_EQ(stateOf(*source, kX), "0/0");
    EXPECT_EQ(serverDescription(*source, kX), "first");
}

// A change the service refuses for good is parked and skipped: the rows
// after it go on, and it is sent again only once its object changes.
TEST_F(SyncEngineUploadTest, AParkedRowBlocksNoOther) {
    startA();
    auto x = itemOnA(kX);
    auto y = itemOnA(kY);
    // The network failures leave both creations owed, which gives the loop two rows to work
    // through.
    for (const auto& item : {x, y}) {
        CKDatabase::injectErrorForNextOperation(platform::CKErrorNetworkFailure);
        EXPECT_FALSE(push(*a, *source, item).first);
    }
    // The injected error meets the first row sent, which is the one of kX. The loop still answers
    // yes and goes on to kY, unlike with a network failure, which ends it.
    CKDatabase::injectErrorForNextOperation(platform::CKErrorInvalidArguments);
    EXPECT_TRUE(uploadOwed(*a).first);
    EXPECT_EQ(stateOf(*source, kY), "0/0");
    EXPECT_EQ(stateOf(*source, kX), "2/0");
    const auto parked = rowOf(*source, kX)->ck_parkedError();
    ASSERT_TRUE(parked);
    // The parked text carries the error's code; CKErrorInvalidArguments is 12.
    EXPECT_NE(parked->find("12"), std::string::npos);

    // Skipped by the loop and by the timer's check.
    EXPECT_TRUE(uploadOwed(*a).first);
    a->checkIfDirtyStatusWaiting();
    // No call was started by the check, so the parked row did not count as waiting work.
    EXPECT_EQ(a->operationInProgress(), 0);
    EXPECT_EQ(stateOf(*source, kX), "2/0");

    // The change leaves the creation owed (it carries the change) and unparked.
    x->setValue(Value("changed"), "DESCRIPTION");
    // The push answers no because it does not send at once: it lifts the parking and leaves the
    // creation owed. The next loop then sends the object with its changed text.
    EXPECT_FALSE(push(*a, *source, x).first);
    EXPECT_TRUE(uploadOwed(*a).first);
    EXPECT_EQ(stateOf(*source, kX), "0/0");
    EXPECT_FALSE(rowOf(*source, kX)->ck_parkedError());
    EXPECT_EQ(serverDescription(*source, kX), "changed");
}

// The item the service refuses as too big is parked, warned of once, and
// shown with the too-big mark however far below the app's own limit it is;
// an item the service took, or refused for another reason, has no mark.
TEST_F(SyncEngineUploadTest, AnItemTooBigIsParkedWithOneWarningMarkedAndNotSentAgain) {
    startA();
    // A new controller is made for each question, so the answer reflects the row as it is now and
    // not as an earlier controller found it.
    const auto marked = [&](const std::shared_ptr<ITEM>& item) {
        auto controller = ItemICFactory().ItemInterationControllerWithItem(item);
        EXPECT_TRUE(controller);
        return controller && controller->isMarkedTooBigForCloudKit();
    };
    auto taken = itemOnA(kY);
    ASSERT_TRUE(push(*a, *source, taken).first);
    EXPECT_FALSE(marked(taken));
    auto refusedOtherwise = itemOnA("17E30000-0000-4000-8000-0000000000C3");
    // This item ends up parked as well, so the mark must depend on the kind of error and not on
    // parking alone.
    CKDatabase::injectErrorForNextOperation(platform::CKErrorInvalidArguments);
    EXPECT_FALSE(push(*a, *source, refusedOtherwise).first);
    ASSERT_TRUE(rowOf(*source, "17E30000-0000-4000-8000-0000000000C3")->ck_parkedError());
    EXPECT_FALSE(marked(refusedOtherwise));

    // The asset limit falls to 64 bytes while the quota stays at its default. The document of 4096
    // bytes is then refused for its size and not for lack of space.
    setLimits(platform::CKDatabaseStore::kDefaultQuotaBytes, 64);
    auto item = itemOnA(kX);
    writeFile(*file_structure::URLForItem(kX, kCategoryID, FileTypeFileDocument, *source), std::string(4096, 'd'));
    const auto result = push(*a, *source, item);
    EXPECT_FALSE(result.first);
    ASSERT_TRUE(result.second);
    EXPECT_EQ(result.second->code, platform::CKErrorLimitExceeded);
    EXPECT_TRUE(rowOf(*source, kX)->ck_parkedError());
    EXPECT_EQ(warnings, std::vector<std::string>{CloudKitAccountSpaceManager::kTooBigTitle});
    EXPECT_TRUE(marked(item));

    // Neither a pass nor the timer sends it again.
    EXPECT_TRUE(pass(*a));
    a->checkIfDirtyStatusWaiting();
    settleIdle(*a);
    EXPECT_EQ(warnings.size(), 1u);
    EXPECT_EQ(stateOf(*source, kX), "2/0");
}

// With a quota of 1 both pushes fail, yet there is one warning and one update, as the account was
// already known to be full at the second. The successful upload clears that state and brings
// update 2. The next failure is therefore a new occurrence and warns again, making two warnings.
TEST_F(SyncEngineUploadTest, TheFullAccountWarningComesOnceUntilAnUploadSucceeds) {
    startA();
    setLimits(1, platform::CKDatabaseStore::kDefaultAssetLimitBytes);
    int updates = 0;
    auto observer = platform::NSNotificationCenter::defaultCenter().addObserverForName(
        CloudKitAccountSpaceManager::kAccountSpaceUpdateNotification, nullptr, [&](const auto&) { ++updates; });
    for (const char* identity : {kX, kY}) {
        const auto result = push(*a, *source, itemOnA(identity));
        ASSERT_TRUE(result.second);
        EXPECT_EQ(result.second->code, platform::CKErrorQuotaExceeded);
    }
    EXPECT_EQ(warnings, std::vector<std::string>{CloudKitAccountSpaceManager::kNotEnoughStorageTitle});
    EXPECT_EQ(updates, 1);
    EXPECT_TRUE(CloudKitAccountSpaceManager::isAccountFull());

    setLimits(platform::CKDatabaseStore::kDefaultQuotaBytes, platform::CKDatabaseStore::kDefaultAssetLimitBytes);
    EXPECT_TRUE(uploadOwed(*a).first);
    EXPECT_FALSE(CloudKitAccountSpaceManager::isAccountFull());
    EXPECT_EQ(updates, 2);

    setLimits(1, platform::CKDatabaseStore::kDefaultAssetLimitBytes);
    EXPECT_FALSE(push(*a, *source, itemOnA(kZ)).first);
    EXPECT_EQ(warnings.size(), 2u);
}

// Two overlapping calls take the count from 0 to 1, 2, 1 and back to 0. Just the steps leaving and
// reaching 0 are announced, which gives yes and then no.
TEST_F(SyncEngineUploadTest, SyncStatusChangedSaysYesAtTheFirstCallAndNoAfterTheLast) {
    startA();
    std::vector<bool> announced;
    auto observer = platform::NSNotificationCenter::defaultCenter().addObserverForName(
        SyncOperationCounter::kSyncStatusChangedNotification, nullptr, [&](const platform::NSNotification& n) {
            announced.push_back(n.userInfo[SyncOperationCounter::kStatusKey].boolOr(false));
            EXPECT_EQ(n.object, announced.back() ? SyncOperationCounter::yesObject() : SyncOperationCounter::noObject());
        });
    std::optional<Result> first, second;
    startPush(*a, *source, itemOnA(kX), first);
    startPush(*a, *source, itemOnA(kY), second);
    // Both calls must be under way here. Had the first ended before the second began, there would
    // be four announcements instead of two.
    EXPECT_EQ(a->operationInProgress(), 2);
    ASSERT_TRUE(settleUntil([&] { return first && second; }));
    EXPECT_TRUE(first->first && second->first);
    EXPECT_EQ(announced, (std::vector<bool>{true, false}));
}

// The target's device deletes the record first, and the source does not sync in between, so its
// row still names a record that no longer exists. The deletion has reached its aim anyway: it
// answers yes and the row goes.
TEST_F(SyncEngineUploadTest, DeletingAnObjectWhoseRecordIsGoneSucceeds) {
    startA();
    auto item = itemOnA(kX);
    ASSERT_TRUE(push(*a, *source, item).first);
    ASSERT_TRUE(initialSync(*b));
    auto onB = factoryOf(*target).syncObjectForClassName("ITEM", kX);
    ASSERT_TRUE(onB);
    onB->deleteObject();
    std::optional<Result> removed;
    b->pushObjectToCloudKit(onB, [&](bool ok, std::optional<platform::Error> e) { removed.emplace(ok, e); });
    ASSERT_TRUE(settleUntil([&] { return removed.has_value(); }));
    ASSERT_TRUE(removed->first);

    auto sync = sourceFactory->syncManagedObjectWithManagedObject(item);
    sync->deleteObject();
    std::optional<Result> result;
    a->pushObjectToCloudKit(sync, [&](bool ok, std::optional<platform::Error> e) { result.emplace(ok, e); });
    ASSERT_TRUE(settleUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(result->first);
    EXPECT_EQ(stateOf(*source, kX), "none");
}

// The item has not been pushed, so there is no record to remove. The result is checked without a
// wait and the count of operations is 0, which shows that the answer came without the service.
TEST_F(SyncEngineUploadTest, DeletingAnObjectNeverSentSucceedsWithNoCall) {
    startA();
    auto sync = sourceFactory->syncManagedObjectWithManagedObject(itemOnA(kX));
    sync->deleteObject();
    std::optional<Result> result;
    a->pushObjectToCloudKit(sync, [&](bool ok, std::optional<platform::Error> error) { result.emplace(ok, error); });
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->first);
    EXPECT_FALSE(result->second);
    EXPECT_EQ(a->operationInProgress(), 0);
    EXPECT_EQ(stateOf(*source, kX), "none");
}

// Every operation of an engine whose store is gone answers at once.
TEST_F(SyncEngineUploadTest, AnEngineWithoutItsStoreAnswersNoWithAnErrorAtOnce) {
    auto store = openStore("Ephemeral");
    auto engine = makeEngine(store, kSourceDevice, "gone");
    // The tables are read while the store is still open, to show that the engine was properly set
    // up before its store went away.
    EXPECT_EQ(engine->tableToBeSync(), (std::vector<std::string>{"CATEGORY", "ContextKey", "ITEM"}));
    store->releaseMoc();
    store.reset();
    // The object comes from the source store, as the engine's own store can no longer supply one.
    // What is tested is the engine's missing store, not a missing object.
    auto sync = sourceFactory->syncManagedObjectWithManagedObject(itemOnA(kX));

    // One slot for each operation that reports an error. They are read with no wait in between, so
    // an operation that answered later would leave its slot empty and fail.
    std::vector<std::optional<Result>> results(3);
    engine->pushObjectToCloudKit(sync, [&](bool ok, std::optional<platform::Error> e) { results[0].emplace(ok, e); });
    engine->uploadDirtyRecordsWithCompletionHandler(
        [&](bool ok, std::optional<platform::Error> e) { results[1].emplace(ok, e); });
    engine->forceInitialSyncWithProgress(nullptr,
                                         [&](bool ok, std::optional<platform::Error> e) { results[2].emplace(ok, e); });
    for (const auto& result : results) {
        ASSERT_TRUE(result);
        EXPECT_FALSE(result->first);
        ASSERT_TRUE(result->second);
        EXPECT_EQ(result->second->domain, kSyncEngineErrorDomain);
    }
    std::optional<bool> passed;
    engine->syncAllTableUpdate(nullptr, [&](bool ok) { passed = ok; });
    // An empty optional is not equal to false, so this checks both that the answer came and that
    // it was no.
    EXPECT_EQ(passed, false);
    EXPECT_EQ(engine->operationInProgress(), 0);
}

// The second registration of ITEM leaves a single entry, and the unknown name does not appear at
// all. SyncStatus is registered with the manual option: it is listed among the registered classes
// but left out of the tables to be synced.
TEST_F(SyncEngineUploadTest, RegistrationRefusesUnknownEntitiesAndSecondRegistrations) {
    a->registerNSManagedObjectClassToSync("ITEM");
    a->registerNSManagedObjectClassToSync("NOT_AN_ENTITY");
    a->registerNSManagedObjectClassToSync("SyncStatus", Value(Value::Dictionary{
                                                            {SyncEngine::kManuallySynchronizedOption, Value(true)}}));
    EXPECT_EQ(a->registeredClassesToSync(), (std::vector<std::string>{"CATEGORY", "ContextKey", "ITEM", "SyncStatus"}));
    EXPECT_EQ(a->tableToBeSync(), (std::vector<std::string>{"CATEGORY", "ContextKey", "ITEM"}));
    EXPECT_TRUE(a->isClassManuallySync("SyncStatus"));
    EXPECT_FALSE(a->isClassManuallySync("ITEM"));
}

}  // namespace
}  // namespace kestrin::test
