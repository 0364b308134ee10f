/*
 * Exercises the per-device key records of a store: a device's data key encrypted under a key
 * derived from a passcode, a salt and an iteration count, held both as a database record and as a
 * property list in the store's key folder. A typical test puts data keys in memory, opens a store,
 * lets Keys write or import a record, then reads it back through ContextKeyInteractionController
 * and opens it with the passcode. The keys in memory and the user defaults are reached through
 * process-wide objects, so unlocking has to come before the calls that use those keys. The last
 * test runs the whole path across two devices.
 */
#include <sqlite3.h>

#include <functional>
#include <string>
#include <vector>

#include "crypto/DataKeyFactory.h"
#include "crypto/NSMutableData+Crypto.h"
#include "platform/coredata/NSFetchRequest.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/coredata/NSPersistentStoreCoordinator.h"
#include "platform/coredata/SQLiteConnection.h"
#include "platform/coredata/SQLiteStore.h"
#include "platform/foundation/PropertyList.h"
#include "store/CATEGORY+File_Representation.h"
#include "store/CATEGORY.h"
#include "store/ContextKey+FileRepresentation.h"
#include "store/ContextKey.h"
#include "store/ContextKeyInteractionController.h"
#include "store/ContextObject+Keys.h"
#include "store/ITEM+File_Representation.h"
#include "store/ITEM.h"
#include "store/NSURL+file_information.h"
#include "store/NSURL+file_structure.h"
#include "store/Vault.h"
#include "tests/store/StoreFilesFixture.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;
using platform::Value;

// Both keys are 32 characters long and differ in the first one alone, so a test that gets the
// wrong device's key back fails on the comparison and not on a length.
constexpr const char* kRecordKeyA = "A-data-key-0123456789abcdefghijk";
constexpr const char* kRecordKeyB = "B-data-key-0123456789abcdefghijk";

// Adds to the store fixture a passcode type, a record counter and a builder for record files that
// did not come from the store under test.
class ContextKeyRecordsTest : public StoreFilesTest {
protected:
    // The base set-up runs first, then the passcode type is set, because records written by the
    // store are expected to carry kPasswordType.
    void SetUp() override {
        StoreFilesTest::SetUp();
        setMainPasswordType(kPasswordType);
    }

    // A fetch that yields no list counts as zero records. The fetched list is local, so its
    // references to the records end on return; the test that traces SQL depends on this.
    static size_t recordCount(const ContextObject& store) {
        auto keys = Keys::contextKeys(store);
        return keys ? keys->size() : 0;
    }

    // A record file as another device writes it.
    static Value recordFile(const std::string& device, const std::string& dataKey, const std::string& salt,
                            std::optional<int64_t> iterations, const std::string& passcode = kPasscode) {
        // The count used for the derivation and the count written to the file are separate: with
        // no count given, the key is derived with 10000 rounds and the file gets no iter_cnt at
        // all.
        const int derive = static_cast<int>(iterations.value_or(10000));
        // Repeats the derivation a reader has to perform: salt, rounds and passcode give the key
        // that wraps the data key. A reader using another count, such as 10000 for a key wrapped
        // with 100, gets a different wrapping key and cannot open the record.
        SecureBytes master = Vault::app()->cipher()->hmaSH1Salt(salt, derive, passcode);
        platform::Bytes encrypted = platform::toBytes(dataKey);
        // Encrypts in place, so the buffer holds the wrapped key from here on and must not be
        // stored earlier. EXPECT is used since a fatal ASSERT cannot return from a function with a
        // result.
        EXPECT_TRUE(Crypto::encryptWithBinaryKey(encrypted, master.span()));
        Value file;
        file.set("device_UUID", Value(device));
        file.set("device_type", Value("iPad"));
        file.set("enc_key", Value(encrypted));
        file.set("salt", Value(platform::toBytes(salt)));
        if (iterations) file.set("iter_cnt", Value(static_cast<long long>(*iterations)));
        return file;
    }
};

// Follows one record through its first write, a repeat with identical values and a changed
// description. The file, the database record and the defaults are each checked, since one write
// has to leave all three in agreement.
TEST_F(ContextKeyRecordsTest, ARecordIsWrittenOnceAndRewrittenOnlyWhenItChanges) {
    unlockWithKeys({{"DEV-A", kRecordKeyA}});
    auto store = openStore("Keys");
    Keys::addKeyInContextWithDataKey(store, SecureBytes::fromString(kRecordKeyA), "DEV-A", "iPhone", "Phone of A", "iPhone");

    const fs::path file = store->dataKeyDirectory() / "DEV-A.plist";
    ASSERT_TRUE(file_information::fileExist(file));
    auto saved = platform::PropertyList::readFile(file);
    ASSERT_TRUE(saved);
    EXPECT_EQ((*saved)["device_UUID"].stringOr(), "DEV-A");
    EXPECT_EQ((*saved)["iter_cnt"].integerOr(), 10000);
    EXPECT_EQ((*saved)["device_description"].stringOr(), "Phone of A");
    EXPECT_FALSE(saved->contains("passwordType"));  // the file never carries it
    // The file carries the store's own salt; together with iter_cnt it is what another device
    // needs, besides the passcode, to derive the wrapping key.
    EXPECT_EQ(*(*saved)["salt"].data(), *store->salt());
    EXPECT_FALSE(store->moc()->hasChanges());  // committed
    // The salt is persisted, so the store derives the same key next time.
    EXPECT_EQ(*platform::NSUserDefaults::standardUserDefaults()->objectForKey("FileContextKeyssalt").data(),
              *store->salt());

    auto record = ContextKeyInteractionController::contextKeyForDeviceID("DEV-A", *store);
    ASSERT_TRUE(record);
    // The passcode type lives in the database record although the file leaves it out, so a record
    // built from a file starts without one.
    EXPECT_EQ(record->passwordType(), kPasswordType);
    auto recovered = FileRepresentation::dataKeyWithPassword(*record, std::string(kPasscode), kPasswordType);
    ASSERT_TRUE(recovered);
    EXPECT_EQ(recovered->toString(), kRecordKeyA);
    // A wrong passcode gives an empty result, not a wrong key.
    EXPECT_FALSE(FileRepresentation::dataKeyWithPassword(*record, std::string("0000"), kPasswordType));

    // The same key again: nothing is written.
    fs::remove(file);
    // The deleted file acts as the probe: had this call written the record, the file would be
    // back.
    Keys::addKeyInContextWithDataKey(store, SecureBytes::fromString(kRecordKeyA), "DEV-A", "iPhone", "Phone of A", "iPhone");
    EXPECT_FALSE(file_information::fileExist(file));
    EXPECT_EQ(recordCount(*store), 1u);
    // A change of description rewrites it.
    Keys::addKeyInContextWithDataKey(store, SecureBytes::fromString(kRecordKeyA), "DEV-A", "iPhone", "Renamed", "iPhone");
    EXPECT_TRUE(file_information::fileExist(file));
}

// Writing the same record again is skipped while nothing changed; each kind
// of change in between makes the next write read and fix the record again.
TEST_F(ContextKeyRecordsTest, ARepeatedWriteIsSkippedOnlyUntilSomethingChanges) {
    unlockWithKeys({{"DEV-A", kRecordKeyA}});
    auto store = openStore("Keys");
    const fs::path file = store->dataKeyDirectory() / "DEV-A.plist";
    // Uses the same arguments on each call, so whatever a case alters, the second write has one
    // known state to return to.
    auto write = [&] {
        Keys::addKeyInContextWithDataKey(store, SecureBytes::fromString(kRecordKeyA), "DEV-A", "iPhone", "Phone of A",
                                         "iPhone");
    };
    // Fetches anew on each call, because one case deletes the record and a kept pointer would then
    // refer to the deleted one.
    auto record = [&] { return ContextKeyInteractionController::contextKeyForDeviceID("DEV-A", *store); };
    struct Case {
        const char* change;
        std::function<void()> make;
        // Whether the record file is written again (the record changed).
        bool rewritten;
    };
    // The cases share one store and run in this order. The changed master key comes last because
    // the passcode no longer derives it, so a later case could not recover its data key with
    // kPasscode.
    const std::vector<Case> cases = {
        {"nothing", [] {}, false},
        {"the salt taken out of the defaults", [&] { store->removeContextSaltFromUserDefaults(); }, false},
        {"the record changed without a save", [&] { record()->setdevice_description(std::string("Other")); },
         true},
        {"the record edited and saved",
         [&] {
             record()->setdevice_description(std::string("Other"));
             // A failed ASSERT inside a lambda leaves the lambda only; the checks in the loop
             // below still run.
             ASSERT_TRUE(store->moc()->save());
         },
         true},
        {"the record overwritten from another device's file",
         [&] { Keys::updateKeyInContextWithKeyInfo(store, recordFile("DEV-A", kRecordKeyB, "SALT", 20000), "DEV-A"); },
         true},
        {"the record deleted and saved",
         [&] {
             store->moc()->deleteObject(record());
             ASSERT_TRUE(store->moc()->save());
         },
         true},
        {"another store master key",
         [&] { store->setMasterKey(Vault::app()->cipher()->hmaSH1Salt("OTHER-SALT", 10, "1357")); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        // This first write brings the record back to the known state, so a case does not inherit
        // what the previous one left.
        write();
        ASSERT_TRUE(record());
        // Removing the file makes its presence after the second write proof of that write. It may
        // already be gone: after the "nothing" case no file was written, and the next round's
        // first write is skipped too. fs::remove then returns false without throwing.
        fs::remove(file);
        c.make();
        write();
        EXPECT_EQ(file_information::fileExist(file), c.rewritten);
        EXPECT_EQ(recordCount(*store), 1u);
        auto now = record();
        ASSERT_TRUE(now);
        EXPECT_EQ(now->device_description(), "Phone of A");
        // Covers the unsaved edit as well: the write must leave nothing pending in the context,
        // even when the change was made outside it.
        EXPECT_FALSE(store->moc()->hasChanges());
        // The salt is in the defaults whatever happened in between.
        const auto salt = platform::NSUserDefaults::standardUserDefaults()->objectForKey("FileContextKeyssalt");
        ASSERT_TRUE(salt.data());
        EXPECT_EQ(*salt.data(), *store->salt());
        auto recovered = FileRepresentation::dataKeyWithPassword(*now, std::string(kPasscode), kPasswordType);
        // With the replaced master key the record is wrapped under a key that kPasscode does not
        // produce, so only the other cases can check the recovered data key.
        if (std::string(c.change) != "another store master key") {
            ASSERT_TRUE(recovered);
            EXPECT_EQ(recovered->toString(), kRecordKeyA);
        }
    }
}

// Making many items in a row writes the same record each time while nobody
// else holds it: the repeated writes read no table, only the store's stamp
// (from the file's header, or a pragma while a write is under way).
TEST_F(ContextKeyRecordsTest, ARepeatedWriteReadsNothingWhenNoOneElseHoldsTheRecord) {
    unlockWithKeys({{"DEV-A", kRecordKeyA}});
    auto store = openStore("Keys");
    auto write = [&] {
        Keys::addKeyInContextWithDataKey(store, SecureBytes::fromString(kRecordKeyA), "DEV-A", "iPhone", "Phone of A",
                                         "iPhone");
    };
    write();
    ASSERT_EQ(recordCount(*store), 1u);  // the fetched records are let go here
    // The trace is set on the store's own connection, since SQLite reports statements per
    // connection and a second handle would see none of these.
    sqlite3* db = store->moc()->persistentStoreCoordinator()->store()->connection().handle();
    struct Seen {
        std::vector<std::string> reads;
    } seen;
    // The callback has to be a lambda without captures to convert to a C function pointer, so the
    // list of statements travels through the context argument. For SQLITE_TRACE_STMT the last
    // argument is the SQL text.
    sqlite3_trace_v2(
        db, SQLITE_TRACE_STMT,
        [](unsigned, void* context, void*, void* sql) {
            auto* into = static_cast<Seen*>(context);
            const std::string text = static_cast<const char*>(sql);
            if (text.rfind("PRAGMA", 0) != 0) into->reads.push_back(text);
            return 0;
        },
        &seen);
    for (int i = 0; i < 3; ++i) write();
    // Tracing ends before the count below, whose own fetch would otherwise be recorded, and before
    // the list that the callback points to goes out of scope.
    sqlite3_trace_v2(db, 0, nullptr, nullptr);
    // front() is evaluated only when the expectation fails, that is, when the list has at least
    // one entry.
    EXPECT_TRUE(seen.reads.empty()) << seen.reads.front();
    EXPECT_EQ(recordCount(*store), 1u);
}

// Each call lacks one thing: the first the data key, the second the device identifier, the third
// the store's master key. The third passes a good key and device, so the unloaded master key is
// the sole reason for refusing it.
TEST_F(ContextKeyRecordsTest, NoRecordWithoutKeyDeviceOrStoreMasterKey) {
    auto store = openStore("Keys");
    Keys::addKeyInContextWithDataKey(store, SecureBytes(), "DEV-A", "t", "d", "u");
    Keys::addKeyInContextWithDataKey(store, SecureBytes::fromString(kRecordKeyA), "", "t", "d", "u");
    store->unloadContextMasterKeyFromMemory();
    Keys::addKeyInContextWithDataKey(store, SecureBytes::fromString(kRecordKeyA), "DEV-A", "t", "d", "u");
    EXPECT_EQ(recordCount(*store), 0u);
    EXPECT_FALSE(file_information::fileExist(store->dataKeyDirectory() / "DEV-A.plist"));
}

TEST_F(ContextKeyRecordsTest, IterationCountsFromAFileAreCheckedAndAMissingOneFollowsThePasscodeType) {
    auto store = openStore("Keys");
    const std::string salt = "SALT-TEXT-FOR-RECORDS";
    // Written with 100 iterations (the TriPin count) and no count in the file.
    Value noCount = recordFile("DEV-TRIPIN", kRecordKeyB, salt, 100);
    noCount.erase("iter_cnt");
    Value huge = recordFile("DEV-HUGE", kRecordKeyB, salt, 10000);
    // 2000000000 still fits in a 32-bit int, whose maximum is 2147483647, so the value has to be
    // turned down by a range check and not by a failed conversion.
    huge.set("iter_cnt", Value(static_cast<long long>(2000000000)));
    Value zero = recordFile("DEV-ZERO", kRecordKeyB, salt, 10000);
    zero.set("iter_cnt", Value(0));
    for (const auto& [name, value] :
         std::vector<std::pair<std::string, Value>>{{"DEV-TRIPIN", noCount}, {"DEV-HUGE", huge}, {"DEV-ZERO", zero}})
        ASSERT_TRUE(file_structure::writeDictToFile(store->dataKeyDirectory() / (name + ".plist"), value));
    // The import takes the device name from the file name and does not fail on a bad count: all
    // three files become records, with the count left unset.
    Keys::addMissingContextKeyFilesIntoDBWithCompletion(*store, nullptr);
    ASSERT_EQ(recordCount(*store), 3u);

    for (const char* device : {"DEV-TRIPIN", "DEV-HUGE", "DEV-ZERO"}) {
        auto record = ContextKeyInteractionController::contextKeyForDeviceID(device, *store);
        ASSERT_TRUE(record) << device;
        EXPECT_EQ(record->iter_cnt(), std::nullopt) << device;  // never 0, never an attacker's count
        EXPECT_EQ(record->passwordType(), std::nullopt) << device;
    }
    auto tripin = ContextKeyInteractionController::contextKeyForDeviceID("DEV-TRIPIN", *store);
    // Same record, same passcode, two types: this type stands for 100 rounds and opens it, whereas
    // kPasswordType stands for 10000 and derives another key.
    EXPECT_TRUE(FileRepresentation::dataKeyWithPassword(*tripin, std::string(kPasscode), "Dad-UveViewController"));
    EXPECT_FALSE(FileRepresentation::dataKeyWithPassword(*tripin, std::string(kPasscode), kPasswordType));
    // The record's own passcode type decides when it names one.
    tripin->setpasswordType(std::string("Dad-UveViewController"));
    EXPECT_TRUE(FileRepresentation::dataKeyWithPassword(*tripin, std::string(kPasscode), kPasswordType));
    // The out-of-range counts fall back to the type's count, which wrote them here.
    auto zeroRecord = ContextKeyInteractionController::contextKeyForDeviceID("DEV-ZERO", *store);
    EXPECT_TRUE(FileRepresentation::dataKeyWithPassword(*zeroRecord, std::string(kPasscode), kPasswordType));
}

// Imports a folder holding one usable new file among several that must not count. The result is
// two records: the existing DEV-A and the new DEV-B.
TEST_F(ContextKeyRecordsTest, RecordFilesAreReadByFileNameAndNeverOverwriteARecord) {
    unlockWithKeys({{"DEV-A", kRecordKeyA}});
    auto store = openStore("Keys");
    Keys::addKeyInContextWithDataKey(store, SecureBytes::fromString(kRecordKeyA), "DEV-A", "iPhone", "A", "iPhone");
    const std::string salt = "OTHER-SALT";
    // A file that claims another device's identity inside; one that overwrites A.
    Value spoof = recordFile("DEV-A", kRecordKeyB, salt, 10000);
    // The content names DEV-A but the file is called DEV-B. Going by the content would touch A's
    // record and leave B without one.
    ASSERT_TRUE(file_structure::writeDictToFile(store->dataKeyDirectory() / "DEV-B.plist", spoof));
    writeFile(store->dataKeyDirectory() / "garbage.plist", "not a property list");
    writeFile(store->dataKeyDirectory() / "notes.txt", "ignored");
    // The content is a valid record, so its name alone, which does not end in .plist, keeps it
    // out.
    ASSERT_TRUE(file_structure::writeDictToFile(store->dataKeyDirectory() / "DEV-C.plist.tmp-123", spoof));

    Keys::addMissingContextKeyFilesIntoDBWithCompletion(*store, nullptr);
    EXPECT_EQ(recordCount(*store), 2u);
    auto b = ContextKeyInteractionController::contextKeyForDeviceID("DEV-B", *store);
    ASSERT_TRUE(b);
    EXPECT_EQ(*b->salt(), platform::toBytes(salt));
    auto a = ContextKeyInteractionController::contextKeyForDeviceID("DEV-A", *store);
    // The other file opens with the same passcode but to key B, so comparing the key itself, and
    // not just that something opens, shows that A's record was left alone.
    EXPECT_EQ(FileRepresentation::dataKeyWithPassword(*a, std::string(kPasscode), kPasswordType)->toString(), kRecordKeyA);
}

// The call only queues the work. The count is therefore zero right after it, and the record
// appears once the queue has been allowed to run.
TEST_F(ContextKeyRecordsTest, AChangedRecordFileIsAppliedOnTheContextsQueue) {
    auto store = openStore("Keys");
    const fs::path file = store->dataKeyDirectory() / "DEV-R.plist";
    Value remote = recordFile("DEV-R", kRecordKeyB, "REMOTE-SALT", 10000);
    // A time far from the present shows that the record takes its date from the file and is not
    // stamped on arrival.
    remote.set("lastUpdated", Value(platform::Date::fromTimeIntervalSince1970(1600000000)));
    ASSERT_TRUE(file_structure::writeDictToFile(file, remote));
    Keys::addKeyInContextWithURL(store, file);
    EXPECT_EQ(recordCount(*store), 0u);  // not yet: queued
    ASSERT_TRUE(settleUntil([&] { return recordCount(*store) == 1u; }));
    auto record = ContextKeyInteractionController::contextKeyForDeviceID("DEV-R", *store);
    EXPECT_EQ(record->lastUpdated(), platform::Date::fromTimeIntervalSince1970(1600000000));
    EXPECT_EQ(record->iter_cnt(), 10000);
    // The queued work has to save as well as insert, as nothing else in this test does so.
    EXPECT_FALSE(store->moc()->hasChanges());
}

// Passing no data key asks for a copy of a record from another open store. Two stores hold one for
// DEV-A, so a copy per source would give two records in the third.
TEST_F(ContextKeyRecordsTest, ARecordIsCopiedFromAnotherStoreOnlyWhenMissing) {
    unlockWithKeys({{"DEV-A", kRecordKeyA}});
    auto first = openStore("First");
    auto second = openStore("Second");
    auto third = openStore("Third");
    Keys::addKeyInContextWithDataKey(first, SecureBytes::fromString(kRecordKeyA), "DEV-A", "t", "d", "u");
    Keys::addKeyInContextWithDataKey(second, SecureBytes::fromString(kRecordKeyA), "DEV-A", "t", "d", "u");

    Keys::addKeyInContextWithDataKey(third, std::nullopt, "DEV-A");
    EXPECT_EQ(recordCount(*third), 1u);  // one copy, though two stores have a record
    Keys::copyKeyFileFromOtherContextsIfItExistsForDeviceID(third, "DEV-A");
    EXPECT_EQ(recordCount(*third), 1u);
    EXPECT_TRUE(third->moc()->hasChanges());  // reaches the database with the next save
    // The copy goes into the context alone; unlike a write with a data key, it leaves no record
    // file behind.
    EXPECT_FALSE(file_information::fileExist(third->dataKeyDirectory() / "DEV-A.plist"));

    // No open store has a record for this device, so there is nothing to copy and the call adds no
    // empty record.
    Keys::addKeyInContextWithDataKey(third, std::nullopt, "DEV-NOBODY");
    EXPECT_EQ(recordCount(*third), 1u);
}

// The import reports failure yet still writes the central key file, so that file must contain
// DEV-B's key and nothing for DEV-A.
TEST_F(ContextKeyRecordsTest, ImportingWithAWrongPasscodeAddsNothingButSavesTheKeyFile) {
    unlockWithKeys({{"DEV-B", kRecordKeyB}});
    auto store = openStore("Keys");
    ASSERT_TRUE(file_structure::writeDictToFile(store->dataKeyDirectory() / "DEV-A.plist",
                                                recordFile("DEV-A", kRecordKeyA, "S", 10000)));
    Keys::addMissingContextKeyFilesIntoDBWithCompletion(*store, nullptr);
    const SecureBytes vault = vaultMasterKey(kPasscode, "device-B");

    // Starts empty so that a completion that is not called fails the check below too: an empty
    // optional is not equal to false. The check follows directly, so the completion has to run
    // before the import returns.
    std::optional<bool> ok;
    std::vector<std::shared_ptr<ContextKey>> matching;
    Keys::importContextKeysMatchingPassword(store, "9999", kPasswordType, vault.span(),
                                            [&](bool success, auto records) {
                                                ok = success;
                                                matching = std::move(records);
                                            });
    EXPECT_EQ(ok, false);
    EXPECT_TRUE(matching.empty());
    EXPECT_EQ(Vault::app()->dataKeys()->getDataKeyForDevice("DEV-A"), std::nullopt);
    auto saved =
        DataKeyFactory::getDataKeysFromFileAtPath(EncFileManagement::fileAppKeys(), vault.span());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->size(), 1u);  // the file holds the keys in memory
}

// Opening the record and saving the key file have to succeed together. When the save fails, the
// newly opened key for DEV-A is not kept, while DEV-B's key, which was there before, stays.
TEST_F(ContextKeyRecordsTest, AnImportWhoseKeyFileCannotBeSavedKeepsNoKeyInMemory) {
    unlockWithKeys({{"DEV-B", kRecordKeyB}});
    auto store = openStore("Keys");
    ASSERT_TRUE(file_structure::writeDictToFile(store->dataKeyDirectory() / "DEV-A.plist",
                                                recordFile("DEV-A", kRecordKeyA, "S", 10000)));
    Keys::addMissingContextKeyFilesIntoDBWithCompletion(*store, nullptr);
    // No vault master key: the passcode opens the record, the file cannot be written.
    std::optional<bool> ok;
    Keys::importContextKeysMatchingPassword(store, kPasscode, kPasswordType, {},
                                            [&](bool success, auto records) {
                                                ok = success;
                                                EXPECT_TRUE(records.empty());
                                            });
    EXPECT_EQ(ok, false);
    EXPECT_FALSE(Vault::app()->dataKeys()->hasDataKeyForDevice("DEV-A"));
    EXPECT_EQ(Vault::app()->dataKeys()->getDataKeyForDevice("DEV-B")->toString(), kRecordKeyB);
}

// The record for DEV-A opens to key B while memory holds key A for that device. The import still
// counts as a success, and the key in memory wins, so data already encrypted under it stays
// readable.
TEST_F(ContextKeyRecordsTest, ImportingKeepsAKeyAlreadyInMemory) {
    unlockWithKeys({{"DEV-A", kRecordKeyA}});
    auto store = openStore("Keys");
    ASSERT_TRUE(file_structure::writeDictToFile(store->dataKeyDirectory() / "DEV-A.plist",
                                                recordFile("DEV-A", kRecordKeyB, "S", 10000)));
    Keys::addMissingContextKeyFilesIntoDBWithCompletion(*store, nullptr);
    std::optional<bool> ok;
    Keys::importContextKeysMatchingPassword(store, kPasscode, kPasswordType, vaultMasterKey(kPasscode, "x").span(),
                                            [&](bool success, auto) { ok = success; });
    EXPECT_EQ(ok, true);
    EXPECT_EQ(Vault::app()->dataKeys()->getDataKeyForDevice("DEV-A")->toString(), kRecordKeyA);
}

// Without a salt the wrapping key cannot be derived in the usual way, so it comes from
// iCloudKeyManagement, using the passcode and its type. A wrong passcode and an absent one both
// give an empty result.
TEST_F(ContextKeyRecordsTest, ARecordWithoutSaltOpensWithTheLegacyICloudKey) {
    const std::string passcode = kPasscode;
    std::string legacyMaster =
        iCloudKeyManagement::sharedInstance()->generateiCloudMasterKeyWithPassword(passcode, kPasswordType);
    platform::Bytes encrypted = platform::toBytes(kRecordKeyA);
    ASSERT_TRUE(Crypto::DEPRECATED_encryptWithKey(encrypted, legacyMaster));
    Value legacy;
    // enc_key is the one entry: the absence of a salt is what selects the older derivation.
    legacy.set("enc_key", Value(encrypted));
    EXPECT_EQ(Keys::dataKeyForKeyInfo(legacy, passcode, kPasswordType)->toString(), kRecordKeyA);
    EXPECT_FALSE(Keys::dataKeyForKeyInfo(legacy, std::string("1111"), kPasswordType));
    EXPECT_FALSE(Keys::dataKeyForKeyInfo(legacy, std::nullopt, kPasswordType));
}

// Checks the flag that lets unchanged records go unwritten: a setter raises it for a new value,
// and commitContextKey writes the file and clears it.
TEST_F(ContextKeyRecordsTest, SettersMarkAChangeOnlyForADifferentValue) {
    auto store = openStore("Keys");
    auto controller = ContextKeyInteractionController::createContextKeyInContext(store);
    ASSERT_TRUE(controller);
    controller->setDeviceID(std::string("D"));
    EXPECT_TRUE(controller->changeOccurred());
    controller->commitContextKey();
    EXPECT_FALSE(controller->changeOccurred());
    EXPECT_TRUE(file_information::fileExist(controller->keyURL()));
    controller->setDeviceID(std::string("D"));
    controller->setIterationCount(int64_t(10000));
    EXPECT_TRUE(controller->changeOccurred());  // a stored nothing always differs
    controller->commitContextKey();
    // The value was stored by the commit just above, so this time the setter finds it equal and
    // the flag stays down.
    controller->setIterationCount(int64_t(10000));
    EXPECT_FALSE(controller->changeOccurred());
    EXPECT_EQ(controller->keyURL(), store->dataKeyDirectory() / "D.plist");
    controller->deleteKeyFile();
    EXPECT_FALSE(file_information::fileExist(controller->keyURL()));
    // The owner store is found from the record's context.
    auto again = ContextKeyInteractionController::contextKeyInteractionControllerWithContextKey(
        controller->contextKey(), *store->registry());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->contextObject(), store);
    // A device identifier never leaves the key folder.
    controller->setDeviceID(std::string("../../escape"));
    // parent_path works on the text of the path: had the identifier been joined as it stands, the
    // parent would end in "../.." and differ from the key folder.
    EXPECT_EQ(controller->keyURL().parent_path(), store->dataKeyDirectory());
}

// Two devices, one passcode: the second reads the first one's items through
// the key record the first left in the shared store tree.
TEST_F(ContextKeyRecordsTest, ASecondDeviceWithTheSamePasscodeReadsTheFirstOnesItems) {
    const std::string passcode = kPasscode;
    const std::string catID = "CAT-SHARED", itemID = "ITEM-SHARED";
    auto files = Vault::app()->files();

    // Device A writes an item, its document and its key record.
    switchToDevice("deviceA");
    setMainPasswordType(kPasswordType);
    unlockWithKeys({{"DEV-A", kRecordKeyA}});
    auto storeA = openStore("CloudKitSHARED", passcode);
    auto category = std::dynamic_pointer_cast<CATEGORY>(storeA->moc()->insertNewObjectForEntityForName("CATEGORY"));
    category->setcategoryId(catID);
    category->setNAME(std::string("Shared"));
    category->setENCRYPT_DEVICE(std::string("DEV-A"));
    auto item = std::dynamic_pointer_cast<ITEM>(storeA->moc()->insertNewObjectForEntityForName("ITEM"));
    item->setITEM_ID(itemID);
    item->setCAT_NAME(catID);
    item->setENCRYPT_DEVICE(std::string("DEV-A"));
    item->setENC_ITEM_NAME(files->encryptStringForDeviceRef("Written on A", "DEV-A"));
    storeA->writeDictionnary(File_Representation::toDictionary(*category),
                             *file_structure::URLForCategoryInfo(catID, *storeA), nullptr);
    // The number selects which of the item's files is meant: here 1 is the form with its fields
    // and 3 the document. B uses the same numbers to find them again.
    storeA->writeDictionnary(File_Representation::toDictionary(*item),
                             *file_structure::URLForItem(itemID, catID, 1, *storeA), nullptr);
    platform::Bytes document = platform::toBytes("A's document");
    ASSERT_TRUE(file_structure::encryptAndWrite(*file_structure::URLForItem(itemID, catID, 3, *storeA), document,
                                                std::string("DEV-A"), *Vault::app()->dataKeys()));
    // Has to run before the tree is copied, as the record file it leaves in contextKeys is B's
    // only way to key A.
    Keys::updateAllContextKeysFromAppCentralKeyFile(storeA);
    ASSERT_TRUE(files->saveDBInContext(storeA->moc()));
    const fs::path sharedTree = storeA->directoryPath();

    // Device B: its own key only, another folder; the tree arrives as a synchronised copy.
    switchToDevice("deviceB");
    setMainPasswordType(kPasswordType);
    unlockWithKeys({{"DEV-B", kRecordKeyB}});
    // Obtained first without opening it, because the folder path is needed for the copy and the
    // files have to be in place when the store opens.
    auto storeB = ContextObject::contextWithName("CloudKitSHARED");
    EXPECT_NE(storeB->directoryPath(), sharedTree);
    fs::create_directories(storeB->directoryPath());
    // Only the documents and the record files are copied, not A's database, so B's record has to
    // come from a file.
    fs::copy(sharedTree / "RootUserDocument", storeB->directoryPath() / "RootUserDocument",
             fs::copy_options::recursive);
    fs::copy(sharedTree / "contextKeys", storeB->directoryPath() / "contextKeys", fs::copy_options::recursive);
    storeB = openStore("CloudKitSHARED", passcode);
    EXPECT_EQ(recordCount(*storeB), 1u);  // completed from the record file when opened

    auto form = file_structure::readDictCoordinated(*file_structure::URLForItem(itemID, catID, 1, *storeB), false);
    ASSERT_TRUE(form);
    // The form keeps the name encrypted, so the item can be created on B before B is able to read
    // it.
    auto copy = File_Representation::createITEMFromDictionary(*form, storeB->moc(), catID, itemID);
    ASSERT_TRUE(copy);
    // Before joining: unreadable, a plain no.
    EXPECT_EQ(files->decryptDataWithDeviceRef(copy->ENC_ITEM_NAME(), copy->ENCRYPT_DEVICE()), std::nullopt);

    const SecureBytes vaultB = vaultMasterKey(passcode, "DEV-B");
    std::optional<bool> joined;
    // The shared passcode opens A's record; key A then joins key B in memory and in B's key file,
    // which is encrypted under B's own vault master key.
    Keys::importContextKeysMatchingPassword(storeB, passcode, kPasswordType, vaultB.span(),
                                            [&](bool ok, auto) { joined = ok; });
    ASSERT_EQ(joined, true);
    EXPECT_EQ(files->decryptDataWithDeviceRef(copy->ENC_ITEM_NAME(), copy->ENCRYPT_DEVICE()), "Written on A");
    EXPECT_EQ(file_structure::unecryptedDataWithDeviceID(*file_structure::URLForItem(itemID, catID, 3, *storeB),
                                                         copy->ENCRYPT_DEVICE(), *Vault::app()->dataKeys()),
              platform::toBytes("A's document"));

    // The key file of B now opens both devices' items after a restart.
    Vault::app()->dataKeys()->removeDataKeyFromMemory();
    ASSERT_TRUE(Vault::app()->dataKeys()->loadDataKeyAtPath(EncFileManagement::fileAppKeys(), vaultB.span()));
    EXPECT_EQ(files->decryptDataWithDeviceRef(copy->ENC_ITEM_NAME(), std::string("DEV-A")), "Written on A");
    // Saving the imported key must add to the file, not replace B's own key.
    EXPECT_TRUE(Vault::app()->dataKeys()->getDataKeyForDevice("DEV-B"));
}

}  // namespace
}  // namespace kestrin::test
