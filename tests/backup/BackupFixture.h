/*
 * Gives backup and restore tests a small, filled vault and turns the asynchronous operations into
 * blocking calls that return an `Outcome`. SetUp starts the databases, unlocks the vault and then
 * fills both stores, writing the same categories and items to the database and to the file tree.
 * `backup` and `restore` start the operation, wait until the completion sets `done` and then drain
 * the main queue. The vault, the size measurer and the key file are shared state, so SetUp and
 * TearDown reset what a test may have changed.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "backup/BackupArchiveWriter.h"
#include "backup/ImportExportUtil.h"
#include "crypto/CryptoHelper.h"
#include "crypto/CryptoSettings.h"
#include "crypto/DataKeyFactory.h"
#include "crypto/MasterKeyManagement.h"
#include "platform/foundation/PropertyList.h"
#include "store/CATEGORY+File_Representation.h"
#include "store/ContextManagement.h"
#include "store/ContextObjectFactory.h"
#include "store/EncFileManagement.h"
#include "store/ITEM+File_Representation.h"
#include "store/NSURL+file_structure.h"
#include "store/Vault.h"
#include "store/ZMFileType.h"
#include "tests/store/ArchiveTestSupport.h"
#include "tests/store/StoreRegistryFixture.h"
#include "tests/store/ZipPasswordTestSupport.h"
#include "tests/support/MainQueueFixture.h"

namespace kestrin::test {

// A vault of two stores on an unlocked device: the default store with the
// categories A (two items) and B (one item), a second store "Second" with C
// (one item); each store has a key record. The key file holds this device's
// key and another device's, under the master key of the passcode.
class BackupTest : public StoreRegistryTest {
protected:
    // The IDs start with different letters, so sorted listings come out as A, B, C. Those letters
    // also give the case-insensitive exclusion test something to change.
    static constexpr const char* kCatA = "AAAAAAAA-0000-4000-8000-000000000001";
    static constexpr const char* kCatB = "BBBBBBBB-0000-4000-8000-000000000002";
    static constexpr const char* kCatC = "CCCCCCCC-0000-4000-8000-000000000003";
    static constexpr const char* kThisKey = "0123456789abcdef0123456789ABCDEF";
    static constexpr const char* kOtherDevice = "OTHER-DEVICE";
    static constexpr const char* kOtherKey = "ffffeeeeddddccccbbbbaaaa99998888";
    // Seals the keys inside a user backup. The archive around them opens with
    // `CryptoSettings::archivePassword()`, which is a different secret.
    static constexpr const char* kBackupPassword = "correct horse";

    // The order matters: `local()` needs the databases started, and `unlock` must have run before
    // anything that depends on the vault's keys.
    void SetUp() override {
        StoreRegistryTest::SetUp();
        // The measurer is static and outlives a test, so it is cleared on the way in as well as on
        // the way out. Null restores the default measuring.
        BackupArchiveWriter::setSizeMeasurer(nullptr);
        setMainPasswordType(kPasswordType);
        ContextManagement::sharedInstance()->startAllDB();
        unlock(masterKeyOf(kPasscode, 10000));
        second = openStore("Second");
        fill(*local(), {{kCatA, 2}, {kCatB, 1}}, "L");
        fill(*second, {{kCatC, 1}}, "S");
        // The two stores hold records for different devices, so a backup that skipped one store
        // would show a single name under contextKeys.
        writeFile(local()->dataKeyDirectory() / (CryptoHelper::getDeviceID() + ".plist"), "record of this device");
        writeFile(second->dataKeyDirectory() / (std::string(kOtherDevice) + ".plist"), "record of the other");
    }
    void TearDown() override {
        BackupArchiveWriter::setSizeMeasurer(nullptr);
        // The master key lives in the shared vault object. Dropping it here keeps the next test
        // from starting out unlocked.
        Vault::app()->masterKeys()->unloadMasterKeyFromMemory();
        StoreRegistryTest::TearDown();
    }

    static std::shared_ptr<ContextObject> local() {
        return ContextManagement::sharedInstance()->availableDefaultContext();
    }

    // The device ID is the salt, so one passcode gives different master keys on different devices.
    // The round count must match the one used when a passcode is tried later: 10000 for the
    // ordinary passcode here, 100 in the test with the candidate list.
    static SecureBytes masterKeyOf(const std::string& passcode, int rounds) {
        return Vault::app()->cipher()->hmaSH1Salt(CryptoHelper::getDeviceID(), rounds, passcode);
    }

    // The key file under this master key, the keys in memory, the vault unlocked.
    static void unlock(const SecureBytes& masterKey,
                       std::map<std::string, std::string> keys = {{CryptoHelper::getDeviceID(), kThisKey},
                                                                  {kOtherDevice, kOtherKey}}) {
        // This comes first because `writeKeyFile` seals the keys under whichever master key is in
        // memory at that moment.
        Vault::app()->masterKeys()->setMasterKey(masterKey);
        writeKeyFile(keys);
        unlockWithKeys(keys);
    }

    // Replaces the key file but not the keys in memory, so a test can make the file differ from
    // what the running vault holds. Needs a master key in memory. A failed ASSERT leaves this
    // helper only; the calling test continues.
    static void writeKeyFile(const std::map<std::string, std::string>& keys) {
        DataKeyFactory::KeyMap map;
        for (const auto& [device, key] : keys) map.emplace(device, SecureBytes::fromString(key));
        platform::Error error;
        ASSERT_TRUE(Vault::app()->dataKeys()->saveDataKeys(
            map, Vault::app()->masterKeys()->masterKey()->span(), EncFileManagement::fileAppKeys(), &error))
            << error.localizedDescription();
    }

    // The clear keys of the app key file under the master key in memory.
    static std::map<std::string, std::string> keyFileKeys() {
        std::map<std::string, std::string> result;
        const auto keys = DataKeyFactory::getDataKeysFromFileAtPath(
            EncFileManagement::fileAppKeys(), Vault::app()->masterKeys()->masterKey()->span());
        // A file that cannot be opened gives an empty map, so a test sees a failed comparison and
        // not a crash. The master key itself must be loaded before the call.
        if (keys)
            for (const auto& [device, key] : *keys) result[device] = key.toString();
        return result;
    }

    // Categories with their item counts, in the database and in the tree.
    static void fill(ContextObject& store, const std::vector<std::pair<std::string, int>>& categories,
                     const std::string& prefix) {
        // Runs on across categories, so item IDs stay unique within a store, while the prefix
        // separates the stores. With "L", A gets L0000001 and L0000002, and B gets L0000003.
        int serial = 0;
        for (const auto& [id, items] : categories) {
            auto category = addCategory(store, id, static_cast<double>(serial));
            std::vector<std::shared_ptr<ITEM>> made;
            for (int i = 0; i < items; ++i) {
                char itemID[40];
                // A letter and seven digits fill the first eight places of the ID. The full text
                // has 36 characters, which fits the buffer with its terminator.
                std::snprintf(itemID, sizeof itemID, "%s%07d-0000-4000-8000-000000000000", prefix.c_str(), ++serial);
                made.push_back(addItem(store, itemID, id));
            }
            // The forms below are written from the very objects saved here, so the database and
            // the file tree describe the same content.
            save(store);
            writeForm(store, File_Representation::toDictionary(*category),
                      *file_structure::URLForCategoryInfo(id, store));
            for (const auto& item : made)
                writeForm(store, File_Representation::toDictionary(*item),
                          *file_structure::URLForItem(*item->ITEM_ID(), id, FileTypeItemInfo, store));
        }
    }

    static void writeForm(ContextObject& store, const platform::Value& form, const std::filesystem::path& url) {
        // Read as soon as the call returns, so this helper relies on the completion running before
        // then.
        bool ok = false;
        store.writeDictionnary(form, url, [&](bool done) { ok = done; });
        ASSERT_TRUE(ok) << url;
    }

    // `done` is separate from `ok` because a failure also ends the wait. `text` holds a path or a
    // message, depending on the result, and `progress` keeps the reported fractions in order.
    struct Outcome {
        bool done = false;
        bool ok = false;
        std::optional<std::string> text;
        std::vector<double> progress;
    };

    static Outcome backup(const std::optional<std::string>& password, const std::vector<std::string>& excluded = {}) {
        Outcome outcome;
        // The callbacks write into the local `outcome`, which is why the function waits for
        // completion before returning. The cancel callback answers false throughout.
        ImportExportUtil::createCrossPlateformBackupWithUserPassword(
            password, excluded, [] { return false; }, [&](double f) { outcome.progress.push_back(f); },
            [&](bool ok, std::optional<std::string> text) {
                outcome.done = true;
                outcome.ok = ok;
                outcome.text = std::move(text);
            });
        EXPECT_TRUE(settleUntil([&] { return outcome.done; }));
        // Callbacks still queued behind the completion run here, while `outcome` exists to receive
        // them.
        drainMainQueue();
        return outcome;
    }

    static std::shared_ptr<ContextObject> importStore() {
        // Filled during the call below; nothing waits for it, so the store has to be handed over
        // synchronously.
        std::shared_ptr<ContextObject> store;
        ContextObjectFactory::fileContextImportBackup([&](std::shared_ptr<ContextObject> opened) { store = opened; });
        EXPECT_TRUE(store);
        return store;
    }

    // A null `mergeInto` stands for the default store. The import store is fetched again on each
    // call, so flags a test set on it beforehand take effect only because the same store object
    // comes back.
    static Outcome restore(const std::filesystem::path& archive, const std::string& password,
                           std::shared_ptr<ContextObject> mergeInto = nullptr,
                           std::function<bool()> cancel = [] { return false; }) {
        Outcome outcome;
        ImportExportUtil::restoreBackupFromPath(
            archive, importStore(), password, mergeInto ? mergeInto : local(), cancel,
            [&](double f) { outcome.progress.push_back(f); },
            [&](bool ok, std::optional<std::string> text) {
                outcome.done = true;
                outcome.ok = ok;
                outcome.text = std::move(text);
            });
        EXPECT_TRUE(settleUntil([&] { return outcome.done; }));
        drainMainQueue();
        return outcome;
    }

    static size_t categoriesIn(const ContextObject& store) {
        return ContextManagement::sharedInstance()->categoryCountInContext(store, nullptr);
    }
    static size_t itemsIn(const ContextObject& store) {
        return ContextManagement::sharedInstance()->itemCountInContext(store, nullptr);
    }

    // Lists direct children only. A directory iterator gives no particular order, hence the sort.
    // A missing folder throws, so callers check existence separately when absence is possible.
    static std::vector<std::string> entriesOf(const std::filesystem::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Kept from SetUp because tests write into it directly; the default store is looked up through
    // `local()` instead.
    std::shared_ptr<ContextObject> second;
};

}  // namespace kestrin::test
