#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "crypto/CoreSingletons.h"
#include "crypto/CryptoHelper.h"
#include "crypto/DataKeyFactory.h"
#include "crypto/iCloudKeyManagement.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSUserDefaults.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/EncFileManagement.h"
#include "store/ErrorManagement.h"
#include "store/Vault.h"
#include "tests/support/MainQueueFixture.h"
#include "tests/support/TestDevice.h"
#include "tests/support/TestPaths.h"

namespace kestrin::test {

// A fresh device folder whose thread is the main thread, with no store open,
// no data key in memory, no iCloud container and no recorded error report.
class StoreFilesTest : public TestDevice {
protected:
    static constexpr const char* kPasscode = "2468";
    static constexpr const char* kPasswordType = "FourDigitController";

    void SetUp() override {
        TestDevice::SetUp();
        prepareMainQueue();
        resetStoreState();
    }
    void TearDown() override {
        platform::NSFileManager::setFaultBeforeRename(nullptr);
        platform::NSFileManager::setFaultBeforeMove(nullptr);
        resetStoreState();
        cleanUpMainQueue();
        TestDevice::TearDown();
    }

    static void resetStoreState() {
        CoreSingletons::resetForTesting();
        Vault::app()->dataKeys()->removeDataKeyFromMemory();
        iCloudKeyManagement::sharedInstance()->setICloudPath(std::nullopt, {});
        ErrorManagement::setPresenter(nullptr);
        ErrorManagement::clearRecordedReports();
        Vault::app()->files()->resetNamesGiven();
    }

    // Moves the process to another device folder (a second simulated device).
    void switchToDevice(const std::string& name) {
        platform::DeviceFolder::setHome(root() / name);
        resetDeviceSharedState();
        resetStoreState();
    }

    // Unlocks the vault with exactly these data keys.
    static void unlockWithKeys(const std::map<std::string, std::string>& keys) {
        auto map = std::make_shared<DataKeyFactory::KeyMap>();
        for (const auto& [device, key] : keys) map->emplace(device, SecureBytes::fromString(key));
        Vault::app()->dataKeys()->setAvailableKeys(map);
    }

    static void setMainPasswordType(const std::string& type) {
        platform::NSUserDefaults::standardUserDefaults()->setObject(platform::Value(type), "PASSWORD_TYPE");
    }

    // The vault master key of a test device: PBKDF2 of the passcode.
    static SecureBytes vaultMasterKey(const std::string& passcode, const std::string& salt) {
        return Vault::app()->cipher()->hmaSH1Salt(salt, 10000, passcode);
    }

    // A store of that name with its folders made and its database open and
    // registered; its master key is derived from the passcode.
    static std::shared_ptr<ContextObject> openStore(const std::string& name, const std::string& passcode = kPasscode) {
        auto store = ContextObject::contextWithName(name);
        store->regenerateAllContextPath();
        bool opened = false;
        ContextManagement::sharedInstance()->managedObjectContextForType(
            store, [&](bool ok, std::shared_ptr<platform::NSManagedObjectContext>) { opened = ok; });
        EXPECT_TRUE(opened) << name;
        store->loadContextMasterKeyInMemoryWithUserPassword(passcode);
        return store;
    }

    static size_t reportsWithContext(const std::string& context) {
        size_t count = 0;
        for (const auto& report : ErrorManagement::recordedReports())
            if (report.context == context) ++count;
        return count;
    }

    static std::filesystem::path fixtures() { return kestrin::test::testFixturesFolder() / "store"; }

    static void writeFile(const std::filesystem::path& path, const std::string& content) {
        std::filesystem::create_directories(path.parent_path());
        ASSERT_TRUE(platform::NSFileManager::writeAtomically(path, platform::toBytes(content)));
    }
    static std::string readFile(const std::filesystem::path& path) {
        auto bytes = platform::NSFileManager::contentsAtPath(path);
        return bytes ? platform::toString(*bytes) : std::string("<missing>");
    }
};

}  // namespace kestrin::test
