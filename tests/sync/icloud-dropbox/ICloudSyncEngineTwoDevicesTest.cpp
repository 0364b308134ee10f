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
#include "store/ITEM+File_Representation.h"
#include "sync/icloud-dropbox/ICloudSyncEngine.h"
#include "sync/icloud-dropbox/UbiquityFileVersions.h"
#include "sync/icloud-dropbox/UbiquityMetadataQuery.h"
#include "tests/platform/ubiquity/UbiquityPeerDevice.h"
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

}  // namespace
}  // namespace kestrin::test::icloud_engine_two_devices
