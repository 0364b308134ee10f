/*
 * Drives the private database of a CloudKit-style service through its callback interface and
 * checks what comes back: records, change pages, queries, errors and pushes. The fixture turns
 * each callback into a blocking call, so a test reads as a plain series of steps, with the token
 * of one change page handed to the next fetch. Several tests also reach below the interface: they
 * alter the service's files in the container folder and then ask the same database object again.
 * Network status, device profile, home folder and injected errors are set through static calls
 * rather than on the fixture, so a step that changes one affects the calls after it.
 */
#include <sys/stat.h>

#include <fstream>

#include <gtest/gtest.h>

#include "platform/cloudkit/CKContainer.h"
#include "platform/cloudkit/CKDatabase.h"
#include "platform/cloudkit/CKDatabaseStore.h"
#include "platform/cloudkit/CKDeviceIdentity.h"
#include "platform/cloudkit/CKError.h"
#include "platform/cloudkit/CKPushInbox.h"
#include "platform/cloudkit/CKPushPayload.h"
#include "platform/cloudkit/CKPushReceiver.h"
#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/DeviceProfile.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/net/Reachability.h"
#include "tests/support/CloudServiceFiles.h"
#include "tests/support/MainQueueFixture.h"
#include "tests/support/TestDevice.h"

namespace platform::test {
namespace {

using kestrin::test::settleUntil;

// Tests that touch the service's files pass this same identifier to CKContainer::folderFor, so the
// folder they alter is the one database_ works on.
constexpr const char* kContainer = "iCloud.com.tarsell.kestrin.tests";
const CKRecordZoneID kZone("testZone");

// Waits, with the bound, for a block of the service.
template <typename T>
T await(const std::function<void(std::function<void(T)>)>& start) {
    // Guards result, because the block may come on another thread while this one is polling.
    std::mutex mutex;
    // The outer optional tells "not answered yet" from an answer that is itself empty. With T =
    // std::optional<Error>, a success stores an empty error, and has_value() is still true.
    std::optional<T> result;
    start([&](T value) {
        std::lock_guard lock(mutex);
        result = std::move(value);
    });
    // The lock is taken afresh for each check and let go in between, so the block can get in to
    // store its answer.
    const bool came = settleUntil([&] {
        std::lock_guard lock(mutex);
        return result.has_value();
    });
    // An ASSERT cannot be used in a function that returns a value, so a timeout marks the test as
    // failed here and the caller goes on with T{}. For an optional error that default looks like
    // success, which makes this line the one that tells of the timeout.
    EXPECT_TRUE(came);
    std::lock_guard lock(mutex);
    return result.value_or(T{});
}

using RecordResult = std::pair<std::shared_ptr<CKRecord>, std::optional<Error>>;

// The helpers return the service's answer, error included, instead of asserting on it, so the same
// helper serves tests that expect success and tests that expect a refusal.
class CKDatabaseTest : public kestrin::test::TestDevice {
protected:
    void SetUp() override {
        TestDevice::SetUp();
        kestrin::test::prepareMainQueue();
        database_ = CKContainer::containerWithIdentifier(kContainer)->privateCloudDatabase();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without
        // its zone.
        ASSERT_FALSE(modifyZones({CKRecordZone(kZone)}, {}));
    }
    // Undoes SetUp in reverse order, the base class last. The network goes back on first, in case
    // a test ended before it could restore the status itself.
    void TearDown() override {
        Reachability::setDeviceStatus(NetworkStatus::ReachableViaWiFi);
        kestrin::test::cleanUpMainQueue();
        TestDevice::TearDown();
    }

    // Saves and deletes zones in one request. The lists of zones that the service answers with are
    // dropped; an empty result means success.
    std::optional<Error> modifyZones(std::vector<CKRecordZone> save, std::vector<CKRecordZoneID> remove) {
        return await<std::optional<Error>>([&](auto done) {
            database_->modifyRecordZones(save, remove, [done](auto, auto, std::optional<Error> error) { done(error); });
        });
    }
    // On success the first member holds the record as the service returned it, with its new change
    // tag; on refusal it is null and the second member says why. Tests therefore check first
    // before they use it.
    RecordResult save(std::shared_ptr<CKRecord> record) {
        return await<RecordResult>([&](auto done) {
            database_->saveRecord(record, [done](std::shared_ptr<CKRecord> saved, std::optional<Error> error) {
                done({saved, error});
            });
        });
    }
    RecordResult fetchRecord(const CKRecordID& recordID) {
        return await<RecordResult>([&](auto done) {
            database_->fetchRecordWithID(recordID, [done](std::shared_ptr<CKRecord> record, std::optional<Error> error) {
                done({record, error});
            });
        });
    }
    // The callback's record ID is dropped, so an empty result means the record was deleted.
    std::optional<Error> remove(const CKRecordID& recordID) {
        return await<std::optional<Error>>([&](auto done) {
            database_->deleteRecordWithID(recordID, [done](auto, std::optional<Error> error) { done(error); });
        });
    }
    // Everything one fetch reported, in the order its blocks were called. Changed, deleted and
    // unreadable records are kept apart, so the order between the three kinds is lost.
    struct Changes {
        std::vector<std::shared_ptr<CKRecord>> changed;
        std::vector<CKRecordID> deleted;
        std::vector<CKUnreadableRecord> unreadable;
        std::optional<CKServerChangeToken> token;
        bool moreComing = false;
        std::optional<Error> error;
    };
    // Fetches one page only. When moreComing is set, the caller has to call again with the
    // returned token to get the rest; an empty token starts from the beginning of the zone.
    Changes changes(const std::optional<CKServerChangeToken>& token, CKDatabase::DesiredKeys keys = std::nullopt,
                    const CKRecordZoneID& zone = kZone) {
        return await<Changes>([&](auto done) {
            // Shared by the four blocks, each of which holds its own pointer, because the blocks
            // may still be called after this lambda has returned.
            auto collected = std::make_shared<Changes>();
            CKDatabase::ZoneChangesBlocks blocks;
            blocks.recordChanged = [collected](std::shared_ptr<CKRecord> record) { collected->changed.push_back(record); };
            blocks.recordWithIDWasDeleted = [collected](CKRecordID recordID) { collected->deleted.push_back(recordID); };
            blocks.recordWasUnreadable = [collected](CKUnreadableRecord record) {
                collected->unreadable.push_back(std::move(record));
            };
            blocks.completion = [collected, done](std::optional<CKServerChangeToken> token, bool more,
                                                  std::optional<Error> error) {
                collected->token = std::move(token);
                collected->moreComing = more;
                collected->error = std::move(error);
                // Comes last, since it is what lets await return: the token, the flag and the
                // error must already be in place when the copy is made.
                done(*collected);
            };
            database_->fetchRecordZoneChanges(zone, token, keys, blocks);
        });
    }
    // Gives a record with a fresh name and no change tag, so its first save cannot meet a stored
    // record. Nothing reaches the service until save().
    static std::shared_ptr<CKRecord> newRecord(const std::string& type = "ITEM") {
        return std::make_shared<CKRecord>(type, CKRecordID(CKRecordID::makeRecordName(), kZone));
    }
    std::filesystem::path writeFile(const std::string& name, const std::string& content) {
        const auto path = root() / name;
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before an asset can be made from the path.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    std::shared_ptr<CKDatabase> database_;
};

TEST_F(CKDatabaseTest, ARecordComesBackWithItsTypedFieldsItsAssetAsAFileOfItsOwnAndItsServerFields) {
    auto record = newRecord();
    // The quarter second has an exact binary form, as has 2.25 below, so the comparison after the
    // round trip can be exact and still notice a lost fraction.
    const Date date = Date::fromTimeIntervalSince1970(1700000000.25);
    record->setObjectForKey("text", CKRecordValue("héllo"));
    record->setObjectForKey("number", CKRecordValue(int64_t{-7}));
    record->setObjectForKey("real", CKRecordValue(2.25));
    record->setObjectForKey("date", CKRecordValue(date));
    // The zero at the front would cut the value short if it were ever handled as a C string, and
    // 255 shows up a mistaken sign.
    record->setObjectForKey("bytes", CKRecordValue(Bytes{0, 1, 255}));
    record->setObjectForKey("icon", CKRecordValue(CKAsset(writeFile("icon.png", "picture bytes"))));
    record->setObjectForKey("parent", CKRecordValue(CKReference(CKRecordID("PARENT", kZone), CKReference::Action::DeleteSelf)));
    auto [saved, error] = save(record);
    // The message is evaluated only when the assertion fails, so error is not dereferenced on
    // success, when it is empty.
    ASSERT_TRUE(saved) << error->localizedDescription();
    ASSERT_TRUE(saved->recordChangeTag());

    auto [fetched, fetchError] = fetchRecord(record->recordID());
    ASSERT_TRUE(fetched);
    EXPECT_EQ(fetched->recordType(), "ITEM");
    EXPECT_EQ(fetched->recordChangeTag(), saved->recordChangeTag());
    // The icon is left out of this list because an asset comes back with another file path; its
    // content is compared separately below.
    for (const char* key : {"text", "number", "real", "date", "bytes", "parent"}) {
        EXPECT_EQ(*fetched->objectForKey(key), *record->objectForKey(key)) << key;
    }
    const auto* asset = fetched->objectForKey("icon")->asset();
    ASSERT_TRUE(asset);
    // The fetched asset must not point at the caller's own file, which the caller is free to
    // change or delete after the save.
    EXPECT_NE(asset->fileURL(), record->objectForKey("icon")->asset()->fileURL());
    EXPECT_EQ(NSFileManager::contentsAtPath(asset->fileURL()), toBytes("picture bytes"));
    struct stat info {};
    ASSERT_EQ(::stat(asset->fileURL().c_str(), &info), 0);
    // The mask drops the file type bits of st_mode and leaves the permissions: 0600 means read and
    // write for the owner and nothing for anyone else.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(CKDatabaseTest, ChangesComeOldestFirstWithDeletionsAndDesiredKeysAndAnUnchangedZoneGivesTheSameToken) {
    auto kept = newRecord();
    kept->setObjectForKey("name", CKRecordValue("kept"));
    kept->setObjectForKey("secret", CKRecordValue("hidden"));
    auto gone = newRecord();
    ASSERT_TRUE(save(kept).first);
    ASSERT_TRUE(save(gone).first);
    // This token is taken while both records exist, so a fetch from it has just the deletion to
    // report.
    const auto start = changes(std::nullopt);
    ASSERT_EQ(start.changed.size(), 2u);
    ASSERT_FALSE(remove(gone->recordID()));

    // The desired keys narrow the fields of changed records; the deletion has to come through
    // although it has no fields at all.
    const auto later = changes(start.token, std::set<std::string>{"recordChangeTag", "name"});
    EXPECT_TRUE(later.changed.empty());
    ASSERT_EQ(later.deleted.size(), 1u);
    EXPECT_EQ(later.deleted.front(), gone->recordID());

    const auto fromStart = changes(std::nullopt, std::set<std::string>{"name"});
    ASSERT_EQ(fromStart.changed.size(), 1u);  // a fetch from the beginning has no deletions to tell
    EXPECT_TRUE(fromStart.changed.front()->objectForKey("name"));
    EXPECT_FALSE(fromStart.changed.front()->objectForKey("secret"));
    // The tag comes although only "name" was asked for, as it is one of the record's server fields
    // and not a field of its own.
    EXPECT_TRUE(fromStart.changed.front()->recordChangeTag());

    const auto unchanged = changes(later.token);
    EXPECT_TRUE(unchanged.changed.empty() && unchanged.deleted.empty());
    // Equal tokens let a caller see that nothing happened without counting records.
    EXPECT_EQ(unchanged.token, later.token);
}

// A stored record whose fields cannot be read comes as such, in its place;
// the fetch, its token and the queries go on past it.
TEST_F(CKDatabaseTest, ARecordThatCannotBeReadStopsNoFetch) {
    const auto folder = CKContainer::folderFor(kContainer);
    ASSERT_TRUE(folder);
    for (const auto& c : kestrin::test::unreadableFieldCases()) {
        SCOPED_TRACE(c.name);
        // Taken anew for each case. Records of earlier cases stay in the zone, and starting from
        // here keeps them out of the pages checked below.
        const auto before = changes(std::nullopt).token;
        auto bad = newRecord();
        bad->setObjectForKey("ident", CKRecordValue("bad"));
        auto [badSaved, badError] = save(bad);
        ASSERT_TRUE(badSaved);
        // Overwrites the fields after a normal save, so the record's ID, type and change tag stay
        // readable and can be checked in the report.
        kestrin::test::setStoredFields(*folder, bad->recordID().recordName(), c.bytes);
        auto good = newRecord();
        good->setObjectForKey("ident", CKRecordValue(std::string("good ") + c.name));
        ASSERT_TRUE(save(good).first);

        // Runs once with no key list and once with a list that names no stored field. The damage
        // must be reported both times, even when the caller has no use for the fields.
        for (const auto& keys : {CKDatabase::DesiredKeys{}, CKDatabase::DesiredKeys{{"recordChangeTag"}}}) {
            const auto page = changes(before, keys);
            ASSERT_FALSE(page.error) << page.error->localizedDescription();
            ASSERT_EQ(page.changed.size(), 1u);
            EXPECT_EQ(page.changed.front()->recordID(), good->recordID());
            ASSERT_EQ(page.unreadable.size(), 1u);
            EXPECT_EQ(page.unreadable.front().recordID, bad->recordID());
            EXPECT_EQ(page.unreadable.front().recordType, "ITEM");
            EXPECT_EQ(std::optional<std::string>(page.unreadable.front().recordChangeTag), badSaved->recordChangeTag());
            EXPECT_FALSE(page.unreadable.front().error.localizedDescription().empty());
            // The token moves past both: nothing comes again.
            const auto next = changes(page.token, keys);
            EXPECT_TRUE(next.changed.empty() && next.unreadable.empty() && !next.error);
        }
        auto found = std::make_shared<std::vector<CKRecordID>>();
        const auto queryError = await<std::optional<Error>>([&](auto done) {
            // The empty type searches over every type, and the case name in the value keeps good
            // records of earlier cases from matching. The query has to pass the bad record on its
            // way to the good one.
            database_->performQuery(CKQuery("", CKQuery::FieldEquals{"ident", std::string("good ") + c.name}), kZone,
                                    std::nullopt, [found](std::shared_ptr<CKRecord> r) { found->push_back(r->recordID()); },
                                    done);
        });
        EXPECT_FALSE(queryError);
        EXPECT_EQ(*found, std::vector<CKRecordID>{good->recordID()});

        // Fetched alone it comes without its fields; saved whole again, it is mended.
        auto [shell, shellError] = fetchRecord(bad->recordID());
        ASSERT_TRUE(shell);
        EXPECT_TRUE(shell->fields().empty());
        EXPECT_EQ(shell->recordChangeTag(), badSaved->recordChangeTag());
        // The shell carries the server's current tag, as just checked, so saving it counts as an
        // ordinary update and is not refused as stale.
        shell->setObjectForKey("ident", CKRecordValue("mended"));
        ASSERT_TRUE(save(shell).first);
        const auto mended = changes(before);
        EXPECT_TRUE(mended.unreadable.empty());
        // Both records are newer than the token. The good one comes first, because mending the bad
        // one was the later change.
        ASSERT_EQ(mended.changed.size(), 2u);
        EXPECT_EQ(mended.changed.back()->recordID(), bad->recordID());
    }
}

// A record whose kept asset file is gone comes as one that cannot be read,
// never as the record without that file; the files already handed out for
// it are not left behind.
TEST_F(CKDatabaseTest, ARecordWhoseAssetIsGoneComesAsUnreadable) {
    const auto folder = CKContainer::folderFor(kContainer);
    ASSERT_TRUE(folder);
    auto record = newRecord();
    // Two assets are needed: with assetB lost, assetA can still be read and may already have been
    // copied out when the loss is found.
    record->setObjectForKey("assetA", CKRecordValue(CKAsset(writeFile("a", "kept picture"))));
    record->setObjectForKey("assetB", CKRecordValue(CKAsset(writeFile("b", "lost picture"))));
    ASSERT_TRUE(save(record).first);
    // Searches by content, since the names the service gives its stored files are not known here.
    auto filesOf = [](const std::filesystem::path& below, const std::string& content) {
        std::vector<std::filesystem::path> found;
        // The directory iterator throws on a folder that does not exist, while for these checks a
        // missing folder simply means no files.
        if (!std::filesystem::exists(below)) return found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(below))
            if (entry.is_regular_file() && kestrin::test::fileBytes(entry.path()) == content) found.push_back(entry.path());
        return found;
    };
    const auto lost = filesOf(*folder / "Assets", "lost picture");
    // Exactly one stored copy, so removing it really takes the asset away and no second copy can
    // stand in for it.
    ASSERT_EQ(lost.size(), 1u);
    std::filesystem::remove(lost.front());

    const auto page = changes(std::nullopt);
    ASSERT_FALSE(page.error);
    EXPECT_TRUE(page.changed.empty());
    ASSERT_EQ(page.unreadable.size(), 1u);
    EXPECT_EQ(page.unreadable.front().recordID, record->recordID());
    EXPECT_EQ(page.unreadable.front().error.localizedDescription(), "The record's asset is missing from the service");
    EXPECT_TRUE(filesOf(DeviceFolder::tmp() / "CKAssets", "kept picture").empty());
}

// Damage to the service's own database is an error of its own, never an
// answer about the zone (no zone, no changes); the file stays as it is, a
// copy is kept beside it once, and once it is mended the changes come.
TEST_F(CKDatabaseTest, ADamagedDatabaseIsReportedAndKeptNeverTakenAsNoChanges) {
    const auto folder = CKContainer::folderFor(kContainer);
    ASSERT_TRUE(folder);
    const auto file = kestrin::test::serviceDatabase(*folder);
    const auto copy = std::filesystem::path(file.string() + CKDatabaseStore::kDamagedCopySuffix);
    auto record = newRecord();
    ASSERT_TRUE(save(record).first);
    for (const auto& c : kestrin::test::databaseDamageCases()) {
        SCOPED_TRACE(c.name);
        // Each case damages the file differently, so a copy left by the case before would not
        // match the bytes expected below.
        std::filesystem::remove(copy);
        // The store is closed and its log folded in before the file is read, so that the bytes in
        // intact are enough on their own to bring the record back at the end.
        database_->closeStore();
        kestrin::test::foldServiceLog(*folder);
        const std::string intact = kestrin::test::fileBytes(file);
        const std::string damaged = c.damage(intact);
        kestrin::test::writeFileBytes(file, damaged);

        // Closing the store makes the next request open the file again, as a new launch would. The
        // second round shows that meeting the same damage again changes neither the file nor its
        // copy.
        for (int launch = 0; launch < 2; ++launch) {
            database_->closeStore();
            const auto page = changes(std::nullopt);
            ASSERT_TRUE(page.error);
            EXPECT_TRUE(CKError::isServiceDamaged(page.error)) << page.error->localizedDescription();
            EXPECT_TRUE(page.changed.empty());
            // Without a token, a caller has nothing to store that would make it skip changes once
            // the file is mended.
            EXPECT_FALSE(page.token);
            EXPECT_TRUE(CKError::isServiceDamaged(fetchRecord(record->recordID()).second));
            // Compared inside EXPECT_TRUE so that a mismatch prints the short message and not two
            // whole binary files.
            EXPECT_TRUE(kestrin::test::fileBytes(file) == damaged) << "the damaged file was written to";
            EXPECT_TRUE(kestrin::test::fileBytes(copy) == damaged) << "no copy of the damaged file";
        }

        // Put back without closing the store, so the next fetch also shows that a store which has
        // just reported damage finds the mended file by itself.
        kestrin::test::writeFileBytes(file, intact);
        const auto mended = changes(std::nullopt);
        ASSERT_FALSE(mended.error) << mended.error->localizedDescription();
        ASSERT_EQ(mended.changed.size(), 1u);
        EXPECT_EQ(mended.changed.front()->recordID(), record->recordID());
    }
}

TEST_F(CKDatabaseTest, AFetchOfManyChangesComesInPages) {
    // Three more than a page holds: with pages of 100, say, 103 saves give a first page of 100
    // with more to come, then a last page of 3.
    const size_t total = CKDatabase::kChangesPerPage + 3;
    for (size_t i = 0; i < total; ++i) ASSERT_TRUE(save(newRecord()).first);
    const auto first = changes(std::nullopt);
    EXPECT_EQ(first.changed.size(), CKDatabase::kChangesPerPage);
    EXPECT_TRUE(first.moreComing);
    const auto second = changes(first.token);
    EXPECT_EQ(second.changed.size(), 3u);
    EXPECT_FALSE(second.moreComing);
}

// Saves asked back to back are written together by the service; each is
// still answered on its own, in the order asked, and an operation asked
// between them sees only the saves asked before it.
TEST_F(CKDatabaseTest, SavesAskedBackToBackAreAnsweredEachOnItsOwnAndInOrder) {
    auto existing = newRecord();
    auto [first, firstError] = save(existing);
    ASSERT_TRUE(first);
    // A copy with the same ID but a tag the service never gave out, so its save must be refused
    // while its neighbours succeed.
    auto stale = std::make_shared<CKRecord>(*existing);
    stale->setServerFields("stale", Date::now(), Date::now());
    auto before = newRecord();
    auto after = newRecord();
    const std::vector<std::shared_ptr<CKRecord>> asked = {newRecord(), stale, before, newRecord()};

    // Armed before anything is asked, so it strikes the first save, index 0, and must not spread
    // to the saves written together with it.
    CKDatabase::injectErrorForNextOperation(CKErrorNetworkFailure);
    std::mutex mutex;
    // Pairs the index of a save with its error code. An empty code means it was saved; -1 would
    // mean that neither a record nor an error came.
    std::vector<std::pair<size_t, std::optional<long>>> answers;
    std::optional<bool> fetchSawAfter;
    auto answer = [&](size_t index) {
        // The index is captured by value because the parameter is gone once answer returns, well
        // before the service calls the block.
        return [&, index](std::shared_ptr<CKRecord> saved, std::optional<Error> error) {
            std::lock_guard lock(mutex);
            answers.emplace_back(index, saved ? std::nullopt : std::optional<long>(error ? error->code : -1));
        };
    };
    // Nothing waits between these calls, unlike save(), so the requests can pile up and be written
    // together.
    for (size_t i = 0; i < asked.size(); ++i) database_->saveRecord(asked[i], answer(i));
    // Asks for a record whose save comes only on the next statement, so the right answer is that
    // it does not exist yet.
    database_->fetchRecordWithID(after->recordID(), [&](std::shared_ptr<CKRecord> record, std::optional<Error>) {
        std::lock_guard lock(mutex);
        fetchSawAfter = record != nullptr;
    });
    database_->saveRecord(after, answer(asked.size()));
    ASSERT_TRUE(settleUntil([&] {
        std::lock_guard lock(mutex);
        // Five answers are due, four from the list and one for after, plus the fetch. Once all
        // have come, the blocks write no more and the values can be read without the lock.
        return answers.size() == asked.size() + 1 && fetchSawAfter.has_value();
    }));

    // The injected failure takes the first save only; the stale tag refuses its own.
    const std::vector<std::pair<size_t, std::optional<long>>> expected = {
        {0, CKErrorNetworkFailure}, {1, CKErrorServerRecordChanged}, {2, std::nullopt}, {3, std::nullopt},
        {4, std::nullopt}};
    EXPECT_EQ(answers, expected);
    EXPECT_FALSE(*fetchSawAfter);
    EXPECT_FALSE(fetchRecord(asked[0]->recordID()).first);
    for (const auto& saved : {before, asked[3], after}) EXPECT_TRUE(fetchRecord(saved->recordID()).first);
    // The refused save shares this record's ID, so an unchanged tag shows that it wrote nothing.
    EXPECT_EQ(fetchRecord(existing->recordID()).first->recordChangeTag(), first->recordChangeTag());
}

// A table of requests that must fail, each with its expected code. They run in order on one
// database and one device, so what a case leaves behind is still there for the next.
TEST_F(CKDatabaseTest, FailuresCarryThePlatformCodes) {
    const CKRecordZoneID missingZone("missing");
    struct Case {
        const char* name;
        std::function<std::optional<Error>()> run;
        long code;
    };
    // The lambdas run only in the loop below, not while the table is built, so their changes to
    // the zone, limits and profile happen in table order.
    const std::vector<Case> cases = {
        {"unknown record", [&] { return fetchRecord(CKRecordID("NOPE", kZone)).second; }, CKErrorUnknownItem},
        {"delete of an unknown record", [&] { return remove(CKRecordID("NOPE", kZone)); }, CKErrorUnknownItem},
        {"save into a missing zone",
         [&] { return save(std::make_shared<CKRecord>("ITEM", CKRecordID("R", missingZone))).second; },
         CKErrorZoneNotFound},
        {"changes of a missing zone", [&] { return changes(std::nullopt, std::nullopt, missingZone).error; },
         CKErrorZoneNotFound},
        {"a token that is no token", [&] { return changes(CKServerChangeToken(toBytes("garbage"))).error; },
         CKErrorChangeTokenExpired},
        {"a token of an earlier life of the zone",
         [&] {
             // The zone is deleted and created again under the same ID after the token was taken,
             // so a matching zone ID is not enough to make a token valid.
             const auto token = changes(std::nullopt).token;
             modifyZones({}, {kZone});
             modifyZones({CKRecordZone(kZone)}, {});
             return changes(token).error;
         },
         CKErrorChangeTokenExpired},
        {"a token older than the kept log",
         [&] {
             // The token is genuine and its zone still exists; it is refused only because the log
             // it would continue from has been dropped.
             save(newRecord());
             const auto token = changes(std::nullopt).token;
             database_->expireChangeTokens(kZone);
             return changes(token).error;
         },
         CKErrorChangeTokenExpired},
        {"an asset over the size limit",
         [&] {
             // The file holds five bytes against a limit of four. The default limit is put back
             // before returning, so later cases are not measured against it.
             database_->setAccountLimits(std::nullopt, 4);
             auto record = newRecord();
             record->setObjectForKey("file", CKRecordValue(CKAsset(writeFile("big", "12345"))));
             const auto error = save(record).second;
             database_->setAccountLimits(std::nullopt, CKDatabaseStore::kDefaultAssetLimitBytes);
             return error;
         },
         CKErrorLimitExceeded},
        {"the account's quota",
         [&] {
             // This quota stays in force for the rest of the table. The cases after it expect
             // other codes, which must win over the quota; a new case that needs a successful save
             // belongs above this one or has to raise the quota first.
             database_->setAccountLimits(16, std::nullopt);
             return save(newRecord()).second;
         },
         CKErrorQuotaExceeded},
        {"the network switch off",
         [&] {
             // Switched back on before returning, otherwise the cases below would fail with the
             // network's code and not their own.
             Reachability::setDeviceStatus(NetworkStatus::NotReachable);
             const auto error = changes(std::nullopt).error;
             Reachability::setDeviceStatus(NetworkStatus::ReachableViaWiFi);
             return error;
         },
         CKErrorNetworkFailure},
        {"signed out",
         [&] {
             // Changes one value in a copy of the current profile, so the rest of the profile
             // stays as it was and only the account has to be restored afterwards.
             DeviceProfile profile = DeviceProfile::current();
             profile.iCloudAccountAvailable = false;
             DeviceProfile::setCurrent(profile);
             const auto error = fetchRecord(CKRecordID("R", kZone)).second;
             profile.iCloudAccountAvailable = true;
             DeviceProfile::setCurrent(profile);
             return error;
         },
         CKErrorNotAuthenticated},
        {"an injected code",
         [&] {
             CKDatabase::injectErrorForNextOperation(CKErrorNetworkUnavailable);
             return save(newRecord()).second;
         },
         CKErrorNetworkUnavailable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto error = c.run();
        // Has to stop the test on failure, as the next lines read through the optional.
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain, CKErrorDomain);
        EXPECT_EQ(error->code, c.code);
    }
}

TEST_F(CKDatabaseTest, AStaleChangeTagIsRefusedWithTheServerRecordAndLeavesItUnchanged) {
    auto record = newRecord();
    record->setObjectForKey("value", CKRecordValue("first"));
    auto [saved, error] = save(record);
    ASSERT_TRUE(saved);
    // The copy carries the tag of the first save, which is still current here. Saving it gives the
    // stored record a new tag and leaves the one in saved behind.
    auto newer = std::make_shared<CKRecord>(*saved);
    newer->setObjectForKey("value", CKRecordValue("second"));
    ASSERT_TRUE(save(newer).first);

    // The first copy's tag is stale now; so is a new record of the same name.
    auto sameName = std::make_shared<CKRecord>("ITEM", record->recordID());
    // Two ways to be out of date: an old tag, and no tag at all on a record whose name is already
    // taken.
    for (const auto& stale : {std::make_shared<CKRecord>(*saved), sameName}) {
        stale->setObjectForKey("value", CKRecordValue("lost"));
        auto [refused, staleError] = save(stale);
        EXPECT_FALSE(refused);
        ASSERT_TRUE(CKError::is(staleError, CKErrorServerRecordChanged));
        // The refusal brings the stored record with it, so a caller can merge its changes without
        // another fetch.
        const auto server = CKError::serverRecord(*staleError);
        ASSERT_TRUE(server);
        EXPECT_EQ(*server->objectForKey("value"), CKRecordValue("second"));
    }
    EXPECT_EQ(*fetchRecord(record->recordID()).first->objectForKey("value"), CKRecordValue("second"));
}

TEST_F(CKDatabaseTest, AQueryByFieldFindsMatchesInChangeOrderOverEveryTypeOrOne) {
    std::vector<std::shared_ptr<CKRecord>> saved;
    // Identifier A appears under two types and type ITEM under two identifiers, so a query that
    // ignored either condition would return a different list.
    for (const auto& [type, identifier] : std::vector<std::pair<std::string, std::string>>{
             {"ITEM", "A"}, {"CATEGORY", "A"}, {"ITEM", "B"}}) {
        auto record = newRecord(type);
        record->setObjectForKey("ident", CKRecordValue(identifier));
        saved.push_back(save(record).first);
    }
    auto query = [&](CKQuery q) {
        auto found = std::make_shared<std::vector<CKRecordID>>();
        const auto error = await<std::optional<Error>>([&](auto done) {
            database_->performQuery(q, kZone, std::nullopt,
                                    [found](std::shared_ptr<CKRecord> record) { found->push_back(record->recordID()); },
                                    done);
        });
        EXPECT_FALSE(error);
        return *found;
    };
    // An empty type matches both ITEM and CATEGORY; the next query adds the type and drops the
    // second match, and the one after that has a type but no field condition.
    EXPECT_EQ(query(CKQuery("", CKQuery::FieldEquals{"ident", "A"})),
              (std::vector<CKRecordID>{saved[0]->recordID(), saved[1]->recordID()}));
    EXPECT_EQ(query(CKQuery("ITEM", CKQuery::FieldEquals{"ident", "A"})), std::vector<CKRecordID>{saved[0]->recordID()});
    EXPECT_EQ(query(CKQuery("ITEM")), (std::vector<CKRecordID>{saved[0]->recordID(), saved[2]->recordID()}));
    // A change moves a record to the end.
    saved[0]->setObjectForKey("other", CKRecordValue(1));
    // saved[0] is the record the service returned, so it carries the current tag and this second
    // save is accepted.
    ASSERT_TRUE(save(saved[0]).first);
    EXPECT_EQ(query(CKQuery("", CKQuery::FieldEquals{"ident", "A"})),
              (std::vector<CKRecordID>{saved[1]->recordID(), saved[0]->recordID()}));
}

TEST_F(CKDatabaseTest, PushesGoToTheOtherSubscribedDevicesAndWaitForThoseNotRunning) {
    // The home folder decides which device a call speaks for, so switching it lets one process
    // play both. Each step has to set the right home before it calls the service.
    const auto deviceA = DeviceFolder::home();
    const auto deviceB = root() / "deviceB";
    auto subscribe = [&] {
        return await<std::optional<Error>>([&](auto done) {
            database_->saveSubscription(CKSubscription(kZone, "SUB"), [done](auto, std::optional<Error> error) { done(error); });
        });
    };
    ASSERT_FALSE(subscribe());
    DeviceFolder::setHome(deviceB);
    ASSERT_FALSE(subscribe());
    // The home is still that of B, so the push is meant for A alone and has to wait in A's inbox,
    // as no receiver has been started.
    ASSERT_TRUE(save(newRecord()).first);  // B writes while A is not running

    DeviceFolder::setHome(deviceA);
    std::vector<Value> received;
    auto receiver = CKPushReceiver::start(kContainer, [&](const Value& payload) { received.push_back(payload); });
    ASSERT_TRUE(receiver);
    // Checked without waiting: the receiver must hand over what was already in the inbox before
    // start returns.
    ASSERT_EQ(received.size(), 1u);  // waiting since before the start
    EXPECT_EQ(received.front()["ck"]["sid"], Value("SUB"));
    EXPECT_EQ(received.front()["ck"]["fet"]["zid"], Value(kZone.zoneName()));

    // A's own writes reach B only.
    ASSERT_TRUE(save(newRecord()).first);
    // An inbox is addressed by device identity, and B's can only be read while the home is B's.
    // The lambda runs at once, switches over, reads it and switches back, so the code after it
    // speaks for A again.
    const auto inboxB = CKPushInbox::folderOf(*CKContainer::folderFor(kContainer), [&] {
        DeviceFolder::setHome(deviceB);
        auto device = *CKDeviceIdentity::current();
        DeviceFolder::setHome(deviceA);
        return device;
    }());
    // One push and not more: B's own earlier save sent nothing to B. B has no receiver, so the
    // push is still in the folder to be taken.
    EXPECT_EQ(CKPushInbox(inboxB).take().size(), 1u);
    EXPECT_EQ(received.size(), 1u);

    // Then B writes while A runs: the watch hands it over.
    DeviceFolder::setHome(deviceB);
    ASSERT_TRUE(save(newRecord()).first);
    DeviceFolder::setHome(deviceA);
    // Two in all: the one that waited for the start and this one. Delivery while running depends
    // on the watch, so here the test has to wait.
    EXPECT_TRUE(settleUntil([&] { return received.size() == 2; }));
}

TEST_F(CKDatabaseTest, ADamagedPushIsKeptAsideAndTheOthersStillCome) {
    std::vector<Value> received;
    auto receiver = CKPushReceiver::start(kContainer, [&](const Value& payload) { received.push_back(payload); });
    ASSERT_TRUE(receiver);
    const auto inbox = CKPushInbox::folderOf(*CKContainer::folderFor(kContainer), *CKDeviceIdentity::current());
    // Written straight into the inbox under a push file's name, so the receiver picks it up as a
    // push and fails only on reading it.
    ASSERT_TRUE(NSFileManager::writeAtomically(inbox / "00000000000000000001-a.push", toBytes("not a property list")));
    // Delivered after the damaged file, into the same inbox, so it arrives only if the receiver
    // carries on past the bad one. No subscription has to be saved, because this skips the
    // database.
    ASSERT_TRUE(CKPushInbox::deliver(*CKContainer::folderFor(kContainer), *CKDeviceIdentity::current(),
                                     CKPushPayload::make(CKSubscription(kZone, "SUB"))));
    EXPECT_TRUE(settleUntil([&] { return received.size() == 1; }));
    EXPECT_TRUE(NSFileManager::fileExistsAtPath(inbox / "Damaged" / "00000000000000000001-a.push"));
}

TEST(CKPushPayloadTest, OnlyPayloadsOfTheServiceShapeAreRead) {
    const auto good = CKPushPayload::make(CKSubscription(CKRecordZoneID("z"), "S"));
    // A payload that is read back first shows that the refusals below come from the changes made
    // to it.
    EXPECT_TRUE(CKPushPayload::read(CKPushPayload::encode(good)));
    // Each of these starts as a copy of the good payload and is altered in one entry only, so that
    // entry alone can be the reason for the refusal.
    Value noSubscription = good;
    noSubscription.set("ck", Value(Value::Dictionary{}));
    Value oddAlert = good;
    oddAlert.set("aps", Value("text"));
    const std::vector<std::pair<const char*, Bytes>> refused = {
        {"no property list", toBytes("hello")},
        {"an array", CKPushPayload::encode(Value(Value::Array{Value(1)}))},
        {"no subscription", CKPushPayload::encode(noSubscription)},
        {"an alert of another kind", CKPushPayload::encode(oddAlert)},
        {"too large", Bytes(CKPushPayload::kMaxBytes + 1, 'x')},
    };
    for (const auto& [name, bytes] : refused) {
        Error error;
        EXPECT_FALSE(CKPushPayload::read(bytes, &error)) << name;
        // The reader has to fill in the error as well as return nothing, so that a caller can
        // report why a push was dropped.
        EXPECT_FALSE(error.domain.empty()) << name;
    }
}

}  // namespace
}  // namespace platform::test
