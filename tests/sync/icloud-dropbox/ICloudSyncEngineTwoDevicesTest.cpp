// The iCloud Drive engine over the real cloud container of two devices:
// device A is a peer process writing into its copy of the container, device B
// this process, whose engine brings A's files into its store.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/coredata/NSFetchRequest.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/foundation/PropertyList.h"
#include "platform/ubiquity/UbiquitySyncAgent.h"
#include "store/CATEGORY+File_Representation.h"
#include "platform/coredata/NSPredicate.h"
#include "store/ITEM+File_Representation.h"
#include "store/NSURL+file_structure.h"
#include "sync/icloud-dropbox/ContainerObjectCopy.h"
#include "sync/icloud-dropbox/ICloudSyncEngine.h"
#include "sync/icloud-dropbox/UbiquityFileVersions.h"
#include "sync/icloud-dropbox/UbiquityMetadataQuery.h"
#include "tests/platform/ubiquity/UbiquityPeerDevice.h"
#include "tests/platform/ubiquity/UbiquityTestLayout.h"
#include "tests/store/StoreRegistryFixture.h"
#include "tests/support/SettleUntil.h"

namespace kestrin::test::icloud_engine_two_devices {
namespace {

namespace fs = std::filesystem;
using platform::Value;

constexpr const char* kCat = "CA7E6021-0000-4000-8000-000000000002";
constexpr const char* kItem = "17E30000-0000-4000-8000-000000000002";
constexpr const char* kDeviceA = "5E0DE51C-0000-4000-8000-0000000000AA";

class ICloudSyncEngineTwoDevicesTest : public StoreRegistryTest {
protected:
    void SetUp() override {
        StoreRegistryTest::SetUp();
        ASSERT_TRUE(startUbiquityTwoDevices(root(), network, agent, peer));
        store = openStore("iCloudCD34");
        scratch = openStore("Scratch");
        unlockWithKeys({{kDeviceA, "0123456789abcdef0123456789abcdef"}});
        engine = makeEngine([](ICloudSyncEngine::Services&) {});
    }
    std::shared_ptr<ICloudSyncEngine> makeEngine(const std::function<void(ICloudSyncEngine::Services&)>& adjust) {
        ICloudSyncEngine::Services services;
        services.containerRoot = [this]() -> std::optional<fs::path> { return agent->containerURL(); };
        services.makeQuery = [this] { return std::make_unique<UbiquityMetadataQuery>(agent); };
        services.versions = std::make_shared<UbiquityFileVersions>(agent);
        services.conflicts = ConflictsFolder(root() / "Conflicts");
        services.deviceID = "5E0DE51C-0000-4000-8000-0000000000BB";
        services.console = [](const std::string&) {};
        adjust(services);
        return std::make_shared<ICloudSyncEngine>(store, std::move(services));
    }
    void TearDown() override {
        if (engine) engine->stopSync();
        engine.reset();
        peer.reset();
        if (agent) agent->stop();
        agent.reset();
        StoreRegistryTest::TearDown();
    }

    void onA(const std::string& command, const std::string& answer) {
        peer->send(command);
        ASSERT_TRUE(peer->waitForLine(answer).has_value()) << command;
    }
    // A writes a file and waits until the service holds it.
    void writeOnA(const std::string& path, const std::string& text) {
        onA("write " + path + " " + text, "written");
        onA("uploaded " + path, "uploaded");
    }
    // A property list on one line, as the peer writes a line.
    static std::string oneLine(const Value& value) {
        const auto bytes = platform::PropertyList::write(value, platform::PropertyList::Format::XML);
        std::string text;
        for (char c : bytes)
            if (c != '\n' && c != '\t') text.push_back(c);
        return text;
    }

    size_t items() const { return ContextManagement::sharedInstance()->itemCountInContext(*store, nullptr); }
    size_t categories() const { return store->catICs().size(); }
    size_t keyRecords() const {
        return store->moc()->countForFetchRequest(platform::NSFetchRequest("ContextKey")).value_or(0);
    }

    // A's key record, a category and an item, held by the service; B's
    // agent knows them, not downloaded.
    void writeAsVaultKnownToB() {
        const std::string category = std::string("RootUserDocument/c_") + kCat;
        auto itemForm = File_Representation::toDictionary(*addItem(*scratch, kItem, kCat));
        itemForm.set("ENCRYPT_DEVICE", Value(kDeviceA));
        writeOnA(std::string("iCloudKeys/") + kDeviceA + ".plist",
                 oneLine(Value(Value::Dictionary{{"device_UUID", Value(kDeviceA)}})));
        writeOnA(category + "/category-info.plist",
                 oneLine(File_Representation::toDictionary(*addCategory(*scratch, kCat, 1))));
        const std::string info = category + "/i_" + kItem + "/item-info.plist";
        writeOnA(info, oneLine(itemForm));
        ASSERT_TRUE(settleUntil([&] {
            const auto known = agent->knownFiles();
            return known && known->count(info) && known->at(info).entry.version > 0;
        }));
    }

    std::shared_ptr<std::atomic<bool>> network;
    std::shared_ptr<platform::UbiquitySyncAgent> agent;
    std::unique_ptr<PeerProcess> peer;
    std::shared_ptr<ContextObject> store;
    std::shared_ptr<ContextObject> scratch;
    std::shared_ptr<ICloudSyncEngine> engine;
};

TEST_F(ICloudSyncEngineTwoDevicesTest, WhatAWritesReachesBsStoreAndWhatARemovesLeavesIt) {
    const std::string category = std::string("RootUserDocument/c_") + kCat;
    const std::string item = category + "/i_" + kItem;
    auto itemForm = File_Representation::toDictionary(*addItem(*scratch, kItem, kCat));
    itemForm.set("ENCRYPT_DEVICE", Value(kDeviceA));
    itemForm.set("HAS_CUSTOM_BACKGROUND", Value(true));
    writeOnA(std::string("iCloudKeys/") + kDeviceA + ".plist",
             oneLine(Value(Value::Dictionary{{"device_UUID", Value(kDeviceA)}})));
    writeOnA(category + "/category-info.plist", oneLine(File_Representation::toDictionary(*addCategory(*scratch, kCat, 1))));
    writeOnA(category + "/categoryIcon", "icon of the category");
    writeOnA(item + "/item-info.plist", oneLine(itemForm));

    bool started = false;
    engine->startSync(nullptr, [&](bool ok) { started = ok; });
    ASSERT_TRUE(settleUntil([&] { return started && categories() == 1; }));
    EXPECT_TRUE(fs::exists(store->directoryPath() / "contextKeys" / (std::string(kDeviceA) + ".plist")));
    EXPECT_TRUE(fs::exists(store->directoryPath() / category / "categoryIcon"));
    // The item's icon is not written yet: the item waits for it.
    EXPECT_EQ(items(), 0u);
    writeOnA(item + "/icon", "icon of the item");
    ASSERT_TRUE(settleUntil([&] { return items() == 1; }));

    // The item folder removed on A leaves B, then the whole category.
    onA("remove " + item + "/item-info.plist", "removed");
    onA("remove " + item + "/icon", "removed");
    ASSERT_TRUE(settleUntil([&] { return items() == 0; }));
    EXPECT_EQ(categories(), 1u);
    onA("remove " + category + "/category-info.plist", "removed");
    onA("remove " + category + "/categoryIcon", "removed");
    ASSERT_TRUE(settleUntil([&] { return categories() == 0; }));
    EXPECT_FALSE(fs::exists(store->directoryPath() / category));
}

// Restoring on B: the first start ends only when what the gathering found
// is downloaded and in B's database, so that the join screen finds A's key.
TEST_F(ICloudSyncEngineTwoDevicesTest, BsFirstStartEndsOnceAsFilesAreInItsStore) {
    writeAsVaultKnownToB();
    std::optional<bool> started;
    size_t keysAtEnd = 0, categoriesAtEnd = 0, itemsAtEnd = 0;
    engine->startSync(nullptr, [&](bool ok) {
        started = ok;
        keysAtEnd = keyRecords();
        categoriesAtEnd = categories();
        itemsAtEnd = items();
    });
    ASSERT_TRUE(settleUntil([&] { return started.has_value(); }));
    EXPECT_TRUE(*started);
    EXPECT_EQ(engine->startFailure(), ICloudSyncEngine::StartFailure::None);
    EXPECT_EQ(keysAtEnd, 1u);
    EXPECT_EQ(categoriesAtEnd, 1u);
    EXPECT_EQ(itemsAtEnd, 1u);
}

// The files cannot come: the start ends with NO and says why, never hangs.
TEST_F(ICloudSyncEngineTwoDevicesTest, BsFirstStartEndsNoWhenItsDownloadsCannotCome) {
    writeAsVaultKnownToB();
    network->store(false);
    struct Case {
        const char* name;
        bool engineKnowsTheNetwork;
        ICloudSyncEngine::StartFailure failure;
    };
    const Case cases[] = {
        {"the network is known to be off", true, ICloudSyncEngine::StartFailure::NetworkUnavailable},
        {"the downloads never arrive", false, ICloudSyncEngine::StartFailure::DownloadsIncomplete},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine->stopSync();
        engine = makeEngine([&](ICloudSyncEngine::Services& services) {
            if (c.engineKnowsTheNetwork) services.networkAvailable = [network = network] { return network->load(); };
            services.downloadWaitSeconds = 0.5;
        });
        std::optional<bool> started;
        engine->startSync(nullptr, [&](bool ok) { started = ok; });
        ASSERT_TRUE(settleUntil([&] { return started.has_value(); }));
        EXPECT_FALSE(*started);
        EXPECT_EQ(engine->startFailure(), c.failure);
        EXPECT_EQ(keyRecords(), 0u);
        EXPECT_EQ(categories(), 0u);
    }
}


// Two devices of one account in this process, each with its copy of the
// container, its store and its engine, launched and closed in turns as a
// person would: nothing of one device is running while the other works.
class ICloudSyncEngineTwoEnginesTest : public StoreRegistryTest {
protected:
    struct Device {
        std::string name;
        std::string deviceID;
        std::shared_ptr<std::atomic<bool>> network = std::make_shared<std::atomic<bool>>(true);
        std::shared_ptr<platform::UbiquitySyncAgent> agent;
        std::shared_ptr<ContextObject> store;
        std::shared_ptr<ICloudSyncEngine> engine;
    };

    void SetUp() override {
        StoreRegistryTest::SetUp();
        a.name = "device-a";
        a.deviceID = kDeviceA;
        b.name = "device-b";
        b.deviceID = "5E0DE51C-0000-4000-8000-0000000000BB";
        a.store = openStore("iCloudA1");
        b.store = openStore("iCloudB1");
        unlockWithKeys({{kDeviceA, "0123456789abcdef0123456789abcdef"}});
    }
    void TearDown() override {
        close(a);
        close(b);
        StoreRegistryTest::TearDown();
    }

    // The agent starts with the app; the engine once the vault is unlocked.
    void launchAgent(Device& device) {
        platform::Error error;
        device.agent =
            platform::UbiquitySyncAgent::start(ubiquityConfiguration(root() / device.name, root() / "cloud", device.network), &error);
        ASSERT_TRUE(device.agent) << error.localizedDescription();
    }
    void launchEngine(Device& device) {
        ICloudSyncEngine::Services services;
        auto agent = device.agent;
        services.containerRoot = [agent]() -> std::optional<fs::path> { return agent->containerURL(); };
        services.makeQuery = [agent] { return std::make_unique<UbiquityMetadataQuery>(agent); };
        services.versions = std::make_shared<UbiquityFileVersions>(agent);
        services.conflicts = ConflictsFolder(root() / device.name / "Conflicts");
        services.deviceID = device.deviceID;
        services.console = [](const std::string&) {};
        device.engine = std::make_shared<ICloudSyncEngine>(device.store, std::move(services));
        std::optional<bool> started;
        device.engine->startSync(nullptr, [&](bool ok) { started = ok; });
        ASSERT_TRUE(settleUntil([&] { return started.has_value(); }));
        ASSERT_TRUE(*started);
    }
    // The agent's last pass sends what waits to go up.
    static void close(Device& device) {
        if (device.engine) device.engine->stopSync();
        device.engine.reset();
        if (device.agent) device.agent->stop();
        device.agent.reset();
    }

    static std::string itemPath(const std::string& id) { return std::string("RootUserDocument/c_") + kCat + "/i_" + id; }
    static fs::path storeFolder(const Device& device, const std::string& relative) {
        return device.store->directoryPath() / relative;
    }
    // What the store's commit hands the engine for a changed object.
    static void send(Device& device, const std::string& relative, bool isCategory) {
        ICloudSyncEngine::LocalChange change;
        const fs::path folder = storeFolder(device, relative);
        change.localRootObjectURL = folder;
        change.updateRemoteFileSystem = [folder, isCategory](const std::optional<fs::path>& root) {
            return isCategory ? ContainerObjectCopy::copyCategory(folder, root) : ContainerObjectCopy::copyItem(folder, root);
        };
        device.engine->pushObjectToiCloud(change);
    }
    void createCategory(Device& device) {
        auto category = addCategory(*device.store, kCat, 1);
        save(*device.store);
        const std::string relative = std::string("RootUserDocument/c_") + kCat;
        fs::create_directories(storeFolder(device, relative));
        ASSERT_TRUE(file_structure::writeDictToFile(storeFolder(device, relative) / "category-info.plist",
                                                    File_Representation::toDictionary(*category)));
        send(device, relative, true);
    }
    void createItem(Device& device, const std::string& id) {
        auto item = addItem(*device.store, id, kCat);
        item->setENCRYPT_DEVICE(device.deviceID);
        save(*device.store);
        fs::create_directories(storeFolder(device, itemPath(id)));
        ASSERT_TRUE(file_structure::writeDictToFile(storeFolder(device, itemPath(id)) / "item-info.plist",
                                                    File_Representation::toDictionary(*item)));
        send(device, itemPath(id), false);
    }
    // As the item model deletes an item: its files go, then the deleted
    // object is handed to the engine before the store saves.
    void deleteItem(Device& device, const std::string& id) {
        auto found = ContextManagement::sharedInstance()->itemInManagedObject(
            device.store->moc(), platform::NSPredicate::predicateWithFormat("ITEM_ID==%@", {Value(id)}), {});
        ASSERT_TRUE(found && found->size() == 1);
        fs::remove_all(storeFolder(device, itemPath(id)));
        device.store->moc()->deleteObject(found->front());
        ICloudSyncEngine::LocalChange change;
        change.localRootObjectURL = storeFolder(device, itemPath(id));
        change.isDeleted = true;
        device.engine->pushObjectToiCloud(change);
        save(*device.store);
    }

    static bool storeHas(const Device& device, const std::string& id) {
        return ContextManagement::sharedInstance()->itemCountInContext(
                   *device.store, platform::NSPredicate::predicateWithFormat("ITEM_ID==%@", {Value(id)})) == 1;
    }
    static size_t items(const Device& device) {
        return ContextManagement::sharedInstance()->itemCountInContext(*device.store, nullptr);
    }
    // The service holds the item's dictionary (uploaded, not removed).
    static bool serviceHolds(const Device& device, const std::string& id) {
        const auto known = device.agent->knownFiles();
        const auto found = known->find(itemPath(id) + "/item-info.plist");
        return found != known->end() && found->second.entry.version > 0;
    }
    // The agent has been through `count` more passes, each of which sends
    // what the device's copy changed and learns what the service did.
    static bool passesGoBy(const Device& device, uint64_t count) {
        const uint64_t until = device.agent->completedPasses() + count;
        return settleUntil([&] { return device.agent->completedPasses() >= until; });
    }

    Device a;
    Device b;
};

// A adds two items and closes; B joins, deletes one of them and closes; A
// launches and loses it; each launches again: it stays gone everywhere.
TEST_F(ICloudSyncEngineTwoEnginesTest, AnItemDeletedOnTheJoinedDeviceLeavesTheOtherAndStaysGoneThroughRelaunches) {
    constexpr const char* kKept = "17E30000-0000-4000-8000-0000000000A1";
    constexpr const char* kDeleted = "17E30000-0000-4000-8000-0000000000A2";
    launchAgent(a);
    launchEngine(a);
    createCategory(a);
    createItem(a, kKept);
    createItem(a, kDeleted);
    close(a);

    launchAgent(b);
    ASSERT_TRUE(settleUntil([&] { return serviceHolds(b, kKept) && serviceHolds(b, kDeleted); }));
    launchEngine(b);
    ASSERT_TRUE(storeHas(b, kKept));
    ASSERT_TRUE(storeHas(b, kDeleted));
    deleteItem(b, kDeleted);
    // The deletion is checked once the service has it.
    ASSERT_TRUE(settleUntil([&] { return !serviceHolds(b, kDeleted); }));
    close(b);

    // A's copy of the container loses the item before its engine starts.
    launchAgent(a);
    ASSERT_TRUE(settleUntil([&] {
        return !serviceHolds(a, kDeleted) && !fs::exists(a.agent->containerURL() / itemPath(kDeleted) / "item-info.plist");
    }));
    launchEngine(a);
    ASSERT_TRUE(settleUntil([&] { return !storeHas(a, kDeleted); }));
    EXPECT_FALSE(fs::exists(storeFolder(a, itemPath(kDeleted))));
    ASSERT_TRUE(passesGoBy(a, 3));
    close(a);

    for (Device* device : {&b, &a}) {
        SCOPED_TRACE(device->name);
        launchAgent(*device);
        launchEngine(*device);
        ASSERT_TRUE(passesGoBy(*device, 3));
        EXPECT_TRUE(storeHas(*device, kKept));
        EXPECT_FALSE(storeHas(*device, kDeleted));
        EXPECT_EQ(items(*device), 1u);
        EXPECT_FALSE(serviceHolds(*device, kDeleted));
        EXPECT_FALSE(fs::exists(device->agent->containerURL() / itemPath(kDeleted) / "item-info.plist"));
        close(*device);
    }
}

}  // namespace
}  // namespace kestrin::test::icloud_engine_two_devices
