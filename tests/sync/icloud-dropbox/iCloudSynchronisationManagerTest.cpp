#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/PropertyList.h"
#include "store/ContextManagement+Upgrade_iCloud2.h"
#include "store/EncFileManagement.h"
#include "store/KEYS.h"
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
        iCloudKeyManagement::sharedInstance()->setICloudPath(container.string(), {});
        manager = std::make_unique<Manager>([] { return EncFileManagement::diriCloudKey(); });
    }
    void TearDown() override {
        manager->workingFileQueue().waitUntilAllOperationsAreFinished();
        manager.reset();
        StoreRegistryTest::TearDown();
    }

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
    const Case cases[] = {
        {"the same values", key, "Anna's phone", false},
        {"a key differing only in its bytes", platform::toBytes("sealed kez"), "Anna's phone", true},
        {"another description", key, "Anna's new phone", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        existing("IDENTIFIER-INSIDE");
        EXPECT_EQ(Manager::pushInAtURL(url, c.key, "DEV", "iPhone", c.description, "iPhone"), c.rewritten);
        auto now = platform::PropertyList::readFile(url);
        ASSERT_TRUE(now);
        // The identifier inside an existing record is never rewritten.
        EXPECT_EQ((*now)["device_UUID"].stringOr(), "IDENTIFIER-INSIDE");
        EXPECT_EQ((*now)["enc_key"], Value(c.key));
        EXPECT_EQ((*now)["device_description"].stringOr(), c.description);
        ASSERT_TRUE((*now)["lastUpdated"].date());
        EXPECT_EQ(*(*now)["lastUpdated"].date() != old, c.rewritten);
    }
    // No identifier: nothing written.
    fs::remove(url);
    EXPECT_FALSE(Manager::pushInAtURL(url, key, "", "iPhone", "Anna's phone", "iPhone"));
    EXPECT_FALSE(fs::exists(url));
}

TEST_F(iCloudSynchronisationManagerTest, AnUnreadableRecordIsKeptAsideBeforeANewOneIsWritten) {
    const fs::path url = recordPath("DEV");
    writeFile(url, "not a property list");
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
    EXPECT_EQ(manager->keyInformationForDevice("DEV"), found.record);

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
    manager->pauseOperationInFileAccessQueue();
    std::atomic<bool> ran{false};
    manager->addOperationBlockInFileAccessQueue([&] { ran = true; });
    EXPECT_EQ(manager->workingFileQueue().operationCount(), 1);
    EXPECT_FALSE(ran);
    manager->restartOperationInFileAccessQueue();
    manager->workingFileQueue().waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace kestrin::test
