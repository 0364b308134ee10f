/*
 * Covers the key records that devices keep as property lists in the iCloudKeys folder of a
 * container. Records are written by pushInAtURL, either from an older store during the upgrade or
 * through the manager's queued operations, and answers come back on the main queue, so the tests
 * pump that queue while they wait. The transfer tests add the cipher and key services of the
 * vault: data keys are sealed with a key derived from a passcode, listed again with the same
 * passcode and merged into the local key file. The container path is shared state in
 * iCloudKeyManagement and is set before a manager is used.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <map>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "crypto/CryptoHelper.h"
#include "crypto/DataKeyFactory.h"
#include "crypto/MasterKeyManagement.h"
#include "crypto/NSMutableData+Crypto.h"
#include "platform/foundation/PropertyList.h"
#include "store/ContextManagement+Upgrade_iCloud2.h"
#include "store/EncFileManagement.h"
#include "store/KEYS.h"
#include "platform/graphics/UIImage.h"
#include "store/Vault.h"
#include "sync/icloud-dropbox/iCloudSynchronisationManager.h"
#include "tests/store/StoreRegistryFixture.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;
using platform::Value;
using Manager = iCloudSynchronisationManager;

class iCloudSynchronisationManagerTest : public StoreRegistryTest {
protected:
    void SetUp() override {
        StoreRegistryTest::SetUp();
        container = root() / "cloud-container";
        fs::create_directories(container);
        // The container path lives in the shared key management object and not in the manager.
        // Tests that need no container set it to nullopt later, and the same manager sees the
        // change.
        iCloudKeyManagement::sharedInstance()->setICloudPath(container.string(), {});
        manager = std::make_unique<Manager>([] { return EncFileManagement::diriCloudKey(); });
    }
    void TearDown() override {
        // Queued operations must end before the manager they belong to is released.
        manager->workingFileQueue().waitUntilAllOperationsAreFinished();
        manager.reset();
        StoreRegistryTest::TearDown();
    }

    // Inserts a record of the older format into the store. It is not saved here; the caller saves
    // once after adding all of them.
    static void addKeyRecord(ContextObject& store, const std::string& device, const std::string& key, double updated) {
        auto record = std::dynamic_pointer_cast<KEYS>(store.moc()->insertNewObjectForEntityForName(KEYS::kEntityName));
        record->setdevice_UUID(device);
        record->setdevice_type(std::string("iPad"));
        record->setdevice_description(std::string("Office tablet"));
        record->setdevice_userInterfaceIdiom(std::string("iPad"));
        record->setenc_key(platform::toBytes(key));
        record->setlastUpdated(platform::Date::fromTimeIntervalSince1970(updated));
    }

    fs::path recordPath(const std::string& device) const { return container / "iCloudKeys" / (device + ".plist"); }
    // Empty when the file is missing or cannot be read as a property list.
    std::optional<Value> record(const std::string& device) const {
        return platform::PropertyList::readFile(recordPath(device));
    }

    // The answer of a read for the key detail, once it came on the main queue.
    struct Answer {
        bool called = false;
        bool found = false;
        std::optional<Value> record;
        bool onMainThread = false;
    };
    // Blocks the test but keeps the main queue running until the callback has come. The thread is
    // noted first, so the answer can tell whether it was delivered on it.
    Answer read(const std::string& device) {
        Answer answer;
        const auto main = std::this_thread::get_id();
        manager->getEncryptedKeyObjectFromiCloudForDeviceID(device, [&](bool found, std::optional<Value> record) {
            answer = {true, found, std::move(record), std::this_thread::get_id() == main};
        });
        EXPECT_TRUE(settleUntil([&] { return answer.called; }));
        return answer;
    }

    fs::path container;
    std::unique_ptr<Manager> manager;
};

TEST_F(iCloudSynchronisationManagerTest, TheUpgradeWritesTheOlderKeyRecordsOnceIntoICloudKeys) {
    auto store = openStore("iCloudLEGACY");
    addKeyRecord(*store, "DEVICE-OLD", "sealed old key", 1.5e9);
    addKeyRecord(*store, "DEVICE-NEW", "sealed new key", 1.6e9);
    // As a plain file name this would lead out of iCloudKeys to ESCAPE.plist in the container
    // itself, which is the place checked below.
    addKeyRecord(*store, "../ESCAPE", "sealed hostile key", 1.4e9);
    save(*store);

    Upgrade_iCloud2::extractKeyFromContext(*store, &Manager::pushInAtURL);
    for (const char* device : {"DEVICE-OLD", "DEVICE-NEW"}) {
        SCOPED_TRACE(device);
        auto written = record(device);
        ASSERT_TRUE(written);
        EXPECT_EQ((*written)["device_UUID"].stringOr(), device);
        EXPECT_EQ((*written)["device_type"].stringOr(), "iPad");
        EXPECT_EQ((*written)["device_description"].stringOr(), "Office tablet");
        EXPECT_EQ((*written)["device_userInterfaceIdiom"].stringOr(), "iPad");
        // The date is that of the writing and not the 1.5e9 or 1.6e9 of the store's record, hence
        // the comparison with now. It has no fraction of a second, as the dates in an XML property
        // list hold whole seconds.
        const auto* updated = (*written)["lastUpdated"].date();
        ASSERT_TRUE(updated);
        const double seconds = updated->timeIntervalSince1970();
        EXPECT_EQ(seconds, std::trunc(seconds));
        EXPECT_LE(std::abs(updated->timeIntervalSinceNow()), 60.0);
    }
    EXPECT_EQ((*record("DEVICE-NEW"))["enc_key"], Value(platform::toBytes("sealed new key")));
    // The hostile identifier wrote nothing anywhere.
    EXPECT_FALSE(fs::exists(container / "ESCAPE.plist"));
    std::vector<std::string> records;
    // Names beginning with a dot are left out of the comparison, as they are not key records.
    for (const auto& entry : fs::directory_iterator(container / "iCloudKeys"))
        if (entry.path().filename().string()[0] != '.') records.push_back(entry.path().filename().string());
    std::sort(records.begin(), records.end());
    EXPECT_EQ(records, (std::vector<std::string>{"DEVICE-NEW.plist", "DEVICE-OLD.plist"}));

    // A second run finds the records there and leaves them alone.
    const auto before = fs::last_write_time(recordPath("DEVICE-OLD"));
    Upgrade_iCloud2::extractKeyFromContext(*store, &Manager::pushInAtURL);
    EXPECT_EQ(fs::last_write_time(recordPath("DEVICE-OLD")), before);
}

TEST_F(iCloudSynchronisationManagerTest, ARecordIsRewrittenOnlyWhenAValueChanged) {
    const fs::path url = recordPath("DEV");
    fs::create_directories(url.parent_path());
    const auto old = platform::Date::fromTimeIntervalSince1970(1.5e9);
    const auto key = platform::toBytes("sealed key");
    // Puts back the same starting record before each case, so one case does not build on the
    // result of another. The identifier inside differs on purpose from the DEV in the file name.
    auto existing = [&](const std::string& identifier) {
        Value stored;
        stored.set("device_UUID", Value(identifier));
        stored.set("device_type", Value("iPhone"));
        stored.set("device_description", Value("Anna's phone"));
        stored.set("device_userInterfaceIdiom", Value("iPhone"));
        stored.set("enc_key", Value(key));
        stored.set("lastUpdated", Value(old));
        ASSERT_TRUE(platform::NSFileManager::writeAtomically(
            url, platform::PropertyList::write(stored, platform::PropertyList::Format::XML)));
    };
    struct Case {
        const char* what;
        platform::Bytes key;
        std::string description;
        bool rewritten;
    };
    // The second key has the same length as the first and differs in its last byte only, so
    // comparing lengths would not notice it. The description case keeps the key and changes the
    // text alone.
    const Case cases[] = {
        {"the same values", key, "Anna's phone", false},
        {"a key differing only in its bytes", platform::toBytes("sealed kez"), "Anna's phone", true},
        {"another description", key, "Anna's new phone", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        existing("IDENTIFIER-INSIDE");
        // The result tells whether the file was written. DEV is passed as the identifier, but a
        // readable record keeps the one it has.
        EXPECT_EQ(Manager::pushInAtURL(url, c.key, "DEV", "iPhone", c.description, "iPhone"), c.rewritten);
        auto now = platform::PropertyList::readFile(url);
        ASSERT_TRUE(now);
        // The identifier inside an existing record is never rewritten.
        EXPECT_EQ((*now)["device_UUID"].stringOr(), "IDENTIFIER-INSIDE");
        EXPECT_EQ((*now)["enc_key"], Value(c.key));
        EXPECT_EQ((*now)["device_description"].stringOr(), c.description);
        ASSERT_TRUE((*now)["lastUpdated"].date());
        // A rewrite moves the date away from 1.5e9, while an untouched record keeps it. The date
        // therefore changes exactly when the function returned true.
        EXPECT_EQ(*(*now)["lastUpdated"].date() != old, c.rewritten);
    }
    // No identifier: nothing written.
    fs::remove(url);
    // The url is valid and the file is gone, so the empty identifier is the only reason to refuse.
    EXPECT_FALSE(Manager::pushInAtURL(url, key, "", "iPhone", "Anna's phone", "iPhone"));
    EXPECT_FALSE(fs::exists(url));
}

TEST_F(iCloudSynchronisationManagerTest, AnUnreadableRecordIsKeptAsideBeforeANewOneIsWritten) {
    const fs::path url = recordPath("DEV");
    writeFile(url, "not a property list");
    // With nothing readable in place the identifier is taken from the argument, unlike the rewrite
    // of a good record. The old bytes are moved to the name with .damaged added, so they are not
    // lost.
    EXPECT_TRUE(Manager::pushInAtURL(url, platform::toBytes("sealed key"), "DEV", "iPhone", "Phone", "iPhone"));
    EXPECT_EQ(readFile(url.string() + ".damaged"), "not a property list");
    auto written = platform::PropertyList::readFile(url);
    ASSERT_TRUE(written);
    EXPECT_EQ((*written)["device_UUID"].stringOr(), "DEV");
}

TEST_F(iCloudSynchronisationManagerTest, TheKeyDetailReadsTheRecordOnTheMainQueue) {
    ASSERT_TRUE(Manager::pushInAtURL(*manager->URLForKeyIniCloudForDeviceID("DEV"), platform::toBytes("sealed key"),
                                     "DEV", "iPad", "Office tablet", "iPad"));
    const Answer found = read("DEV");
    EXPECT_TRUE(found.found);
    EXPECT_TRUE(found.onMainThread);
    ASSERT_TRUE(found.record);
    EXPECT_EQ((*found.record)["device_description"].stringOr(), "Office tablet");
    EXPECT_EQ((*found.record)["device_type"].stringOr(), "iPad");
    EXPECT_TRUE((*found.record)["lastUpdated"].date());
    // The direct call returns the same record as the queued read, without a callback.
    EXPECT_EQ(manager->keyInformationForDevice("DEV"), found.record);

    // An unknown device, an identifier that leaves the folder and an empty one all end as not
    // found. The callback still comes, and on the main queue, so a caller waiting for it is not
    // left hanging.
    for (const char* device : {"NOBODY", "../DEV", ""}) {
        SCOPED_TRACE(device);
        const Answer missing = read(device);
        EXPECT_FALSE(missing.found);
        EXPECT_FALSE(missing.record);
        EXPECT_TRUE(missing.onMainThread);
    }
    // Without a container there is nothing to read.
    iCloudKeyManagement::sharedInstance()->setICloudPath(std::nullopt, {});
    EXPECT_FALSE(read("DEV").found);
}

TEST_F(iCloudSynchronisationManagerTest, TheQueueIsNamedAndCanBePaused) {
    EXPECT_EQ(manager->workingFileQueue().name(), "iCloudFileAccess");
    EXPECT_EQ(manager->workingFileQueue().maxConcurrentOperationCount(), 100);
    EXPECT_EQ(Manager::deviceIDForKeyURL(container / "iCloudKeys" / "DEV.plist"), "DEV");
    // Paused before the block is added, otherwise the block could already have run by the time the
    // count is read.
    manager->pauseOperationInFileAccessQueue();
    // Atomic because the block may run on another thread than the test.
    std::atomic<bool> ran{false};
    manager->addOperationBlockInFileAccessQueue([&] { ran = true; });
    EXPECT_EQ(manager->workingFileQueue().operationCount(), 1);
    EXPECT_FALSE(ran);
    // The queue has to be restarted before the wait, since a paused queue would never finish its
    // operation.
    manager->restartOperationInFileAccessQueue();
    manager->workingFileQueue().waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(ran);
}

// The cipher library registers its clean-up at exit on its first use. Used
// first here, at start, that clean-up runs after the dispatch pool has joined
// its workers, so that each worker's error queue (left by a decryption with a
// wrong key) is released with its thread.
[[maybe_unused]] const bool kCipherLibraryStarted = [] {
    platform::Bytes probe = platform::toBytes("first use");
    return Crypto::DEPRECATED_encryptWithKey(probe, "at start");
}();

// The key transfer of the older synchronisation, with this device's services.
class iCloudKeyTransferTest : public iCloudSynchronisationManagerTest {
protected:
    // Goes into the derivation of the master key and into the import alike. Both sides must use
    // the same type, or the same passcode would lead to a different key.
    static constexpr const char* kType = "FourDigitController";

    void SetUp() override {
        // The base fixture sets the container path and builds a manager without services; that
        // manager is replaced below by one that has them.
        iCloudSynchronisationManagerTest::SetUp();
        // The services are those of the vault itself, so a test can check through the vault what
        // the manager has stored or sealed.
        Manager::KeyServices services{Vault::app()->cipher(),
                                      Vault::app()->dataKeys(),
                                      Vault::app()->masterKeys(),
                                      EncFileManagement::fileAppKeys(),
                                      "iPad",
                                      "Office tablet",
                                      "iPad"};
        manager = std::make_unique<Manager>([] { return EncFileManagement::diriCloudKey(); }, services);
    }

    // Turns an operation with a completion into a plain result. The optional tells a reported
    // failure from no answer yet, and false is returned when no answer came.
    bool await(const std::function<void(Manager::ResultCompletion)>& start) {
        std::optional<bool> result;
        start([&](bool ok) { result = ok; });
        EXPECT_TRUE(settleUntil([&] { return result.has_value(); }));
        return result.value_or(false);
    }

    static std::string masterKey(const std::string& passcode) {
        return iCloudKeyManagement::sharedInstance()->generateiCloudMasterKeyWithPassword(passcode, kType);
    }
};

TEST_F(iCloudKeyTransferTest, KeysWrittenForDevicesAreImportedWithTheirPasscodeOnly) {
    const auto keyA = SecureBytes::fromString("icloud-device-key-0123456789AAAA");
    const auto keyB = SecureBytes::fromString("icloud-device-key-0123456789BBBB");
    std::map<std::string, SecureBytes> keys;
    // The map gets copies, as keyA and keyB are needed again to compare with what the import
    // stored.
    keys.emplace("DEV-A", SecureBytes(keyA.span()));
    keys.emplace("DEV-B", SecureBytes(keyB.span()));
    EXPECT_TRUE(await([&](auto done) { manager->synchAllKeys(keys, masterKey("1234"), done); }));
    // Sealed under another passcode than the first two, so DEV-C has a record in the container
    // that 1234 does not open.
    EXPECT_TRUE(await([&](auto done) {
        manager->pushIniCLoudContextDataKey(SecureBytes::fromString("icloud-device-key-0123456789CCCC"), "DEV-C",
                                            masterKey("9999"), done);
    }));
    // Written with this device's description, the key sealed, never in clear.
    auto written = record("DEV-A");
    ASSERT_TRUE(written);
    EXPECT_EQ((*written)["device_description"].stringOr(), "Office tablet");
    EXPECT_EQ((*written)["device_userInterfaceIdiom"].stringOr(), "iPad");
    EXPECT_NE((*written)["enc_key"], Value(platform::Bytes(keyA.span().begin(), keyA.span().end())));

    std::optional<std::vector<Value>> found;
    manager->importKeyFromiCloudWithPassword("1234", kType, [&](bool ok, std::vector<Value> records) {
        EXPECT_EQ(ok, !records.empty());
        found = std::move(records);
    });
    ASSERT_TRUE(settleUntil([&] { return found.has_value(); }));
    // Three records exist, but only the two that open with 1234 are offered, in the order of their
    // device identifiers.
    ASSERT_EQ(found->size(), 2u);
    EXPECT_EQ((*found)[0]["device_UUID"].stringOr(), "DEV-A");
    EXPECT_EQ((*found)[1]["device_UUID"].stringOr(), "DEV-B");

    // The vault, unlocked with its own key file, takes the keys the passcode opens.
    const auto vaultKey = vaultMasterKey("1234", "vault salt");
    Vault::app()->masterKeys()->setMasterKey(SecureBytes(vaultKey.span()));
    DataKeyFactory::KeyMap own;
    // A key that was there before the import. It must survive, which shows that the import adds to
    // the file and does not replace it.
    own.emplace("THIS-DEVICE", SecureBytes::fromString("this-device-key-0123456789ABCDEF"));
    EncFileManagement::dirKeys();
    platform::Error error;
    ASSERT_TRUE(Vault::app()->dataKeys()->saveDataKeys(own, vaultKey.span(), EncFileManagement::fileAppKeys(),
                                                              &error));
    std::vector<Value> offered = *found;
    // The listing has already left DEV-C out, so it is added by hand to reach the check that the
    // import makes for itself.
    offered.push_back(*record("DEV-C"));
    manager->importKeysFromKeyInfos(offered, "1234", kType);
    // Read back from the file with the vault's key, so the test sees what was really written and
    // not what the vault holds in memory.
    const auto stored =
        DataKeyFactory::getDataKeysFromFileAtPath(EncFileManagement::fileAppKeys(), vaultKey.span());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->count("THIS-DEVICE"), 1u);
    // Asserted before the lookup below, because at throws for a missing entry and would end the
    // test without a clear message.
    ASSERT_EQ(stored->count("DEV-A"), 1u);
    EXPECT_EQ(stored->at("DEV-A"), keyA);
    EXPECT_EQ(stored->at("DEV-B"), keyB);
    EXPECT_EQ(stored->count("DEV-C"), 0u);
    // Each matching report adds one. Of the three records offered only DEV-C is refused, and one
    // bad record does not keep the other two from being stored.
    size_t refused = 0;
    for (const auto& report : ErrorManagement::recordedReports())
        refused += report.message == "password Is Not Good For key";
    EXPECT_EQ(refused, 1u);

    // No container: the listing fails and nothing is found.
    iCloudKeyManagement::sharedInstance()->setICloudPath(std::nullopt, {});
    // Cleared so that the wait below is for the new answer; the two earlier records would end it
    // at once.
    found.reset();
    manager->importKeyFromiCloudWithPassword("1234", kType, [&](bool ok, std::vector<Value> records) {
        EXPECT_FALSE(ok);
        found = std::move(records);
    });
    ASSERT_TRUE(settleUntil([&] { return found.has_value(); }));
    EXPECT_TRUE(found->empty());
}

TEST_F(iCloudKeyTransferTest, AKeyIsReencryptedOnlyWithTheRightOldKey) {
    EXPECT_TRUE(
        await([&](auto done) { manager->DEPRECATED_pushIniCLoudContextKey("device key text", "DEV", "old", done); }));
    // A copy of the sealed bytes, taken before the failed attempt, to prove that a wrong old key
    // leaves the record as it was.
    const auto sealed = (*record("DEV"))["enc_key"];
    EXPECT_FALSE(await([&](auto done) { manager->changeDataKeyEncryptionForDeviceID("DEV", "wrong", "new", done); }));
    EXPECT_EQ((*record("DEV"))["enc_key"], sealed);

    // The old key still works after the failed attempt. The text is opened with it, sealed again
    // with the new key and written to the same record.
    EXPECT_TRUE(await([&](auto done) { manager->changeDataKeyEncryptionForDeviceID("DEV", "old", "new", done); }));
    const auto rewritten = record("DEV");
    ASSERT_TRUE(rewritten);
    const auto* resealed = (*rewritten)["enc_key"].data();
    ASSERT_TRUE(resealed);
    // Decrypting with the new key gives the original text, so the change replaced the seal and
    // left the content alone.
    EXPECT_EQ(Vault::app()->cipher()->decryptDataToString(*resealed, "new"), "device key text");
}

TEST(iCloudDeviceImageTest, FourIdiomsHaveAPicture) {
    EXPECT_EQ(Manager::imageNameForDevice("iPad"), "IconSectionCategory_iPad-dark.png");
    EXPECT_EQ(Manager::imageNameForDevice("iPhone"), "IconSectionCategory_iPhone-dark.png");
    EXPECT_EQ(Manager::imageNameForDevice("Mac"), "IconSectionCategory_Mac-dark.png");
    EXPECT_EQ(Manager::imageNameForDevice("Android"), "IconSectionCategory_Android-dark.png");
    // The names are matched exactly, upper and lower case included: iPad has a picture and ipad
    // has none. A device without a picture name gives a null image.
    for (const char* other : {"ipad", "Watch", ""}) EXPECT_EQ(Manager::imageNameForDevice(other), std::nullopt);
    EXPECT_EQ(Manager::imageForDevice("Watch"), nullptr);
}

}  // namespace
}  // namespace kestrin::test
