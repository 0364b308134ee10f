#include "store/Vault.h"

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "crypto/CoreSingletons.h"
#include "crypto/CryptoHelper.h"
#include "crypto/DataKeyFactory.h"
#include "crypto/KeyFile.h"
#include "crypto/MasterKeyManagement.h"
#include "platform/coredata/NSPredicate.h"
#include "platform/foundation/NSFileManager.h"
#include "store/AuthenticationManagement.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/ContextObjectFactory.h"
#include "store/EncFileManagement.h"
#include "store/ITEM.h"
#include "store/StoreDataModel.h"
#include "store/Vault.h"
#include "store/VaultFileSystem.h"
#include "tests/support/FailingFileSystem.h"
#include "tests/support/StoreFolderTest.h"
#include "tests/support/StoreStack.h"

namespace kestrin {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTitle = "Bank card";

class VaultTest : public test::StoreFolderTest {
protected:
    static fs::path userStore(const Vault& vault) { return vault.storesFolder() / "UserKestrin.sqlite"; }

    // Saves an item whose title is sealed with the vault's key for this device.
    static void saveItem(const Vault& vault, const std::string& id) {
        auto stack = test::openStack(userStore(vault), StoreDataModel::makeUserKestrin());
        auto item = std::dynamic_pointer_cast<ITEM>(stack.context->insertNewObjectForEntityForName(ITEM::kEntityName));
        item->setITEM_ID(id);
        item->setENCRYPT_DEVICE(CryptoHelper::getDeviceID());
        item->setENC_ITEM_NAME(
            vault.files()->encryptStringForDeviceRef(std::string(kTitle), CryptoHelper::getDeviceID()));
        platform::Error error;
        ASSERT_TRUE(stack.context->save(&error)) << error.localizedDescription();
    }

    // The items of that identifier in the vault's store, read back from its file through the vault's registry.
    static std::vector<std::shared_ptr<ITEM>> itemsWithID(const Vault& vault, const std::string& id,
                                                          test::Stack& stack) {
        stack = test::openStack(userStore(vault), StoreDataModel::makeUserKestrin());
        auto found = vault.stores()->itemInManagedObject(
            stack.context, platform::NSPredicate::predicateWithFormat("ITEM_ID == %@", {platform::Value(id)}), {});
        return found ? *found : std::vector<std::shared_ptr<ITEM>>{};
    }

    static bool hasLeftovers(const fs::path& keyFile) {
        if (fs::exists(KeyFile::temporaryPath(keyFile))) return true;
        if (!fs::exists(keyFile.parent_path())) return false;
        for (const auto& entry : fs::directory_iterator(keyFile.parent_path()))
            if (platform::NSFileManager::isAtomicWriteLeftoverName(entry.path().filename().string())) return true;
        return false;
    }
};

TEST_F(VaultTest, TheAppsVaultIsTheProcesssServices) {
    auto app = Vault::app();
    EXPECT_EQ(app->stores(), ContextManagement::sharedInstance());
    EXPECT_EQ(app->dataKeys(), Vault::app()->dataKeys());
    EXPECT_EQ(app->cipher(), Vault::app()->cipher());
    EXPECT_EQ(app->files(), Vault::app()->files());
    EXPECT_EQ(app->masterKeys(), Vault::app()->masterKeys());
    EXPECT_EQ(app->fileSystem(), VaultFileSystem::device());
    EXPECT_EQ(app->keyFilePath(), DataKeyFactory::mainKeyFilePath());
}

TEST_F(VaultTest, TheAppsVaultIsMadeOnceUntilTheSharedInstancesAreReset) {
    auto app = Vault::app();
    EXPECT_EQ(Vault::app(), app) << "the same vault while the shared instances are the same";
    std::weak_ptr<ContextManagement> registry = app->stores();
    CoreSingletons::resetForTesting();
    auto fresh = Vault::app();
    EXPECT_NE(fresh, app);
    EXPECT_EQ(fresh->stores(), ContextManagement::sharedInstance());
    // The key holders, the files and the login state live as long as the
    // process: observers of the login and keys loaded stay across a reset.
    EXPECT_EQ(fresh->dataKeys(), app->dataKeys());
    EXPECT_EQ(fresh->masterKeys(), app->masterKeys());
    EXPECT_EQ(fresh->files(), app->files());
    EXPECT_EQ(fresh->authentication(), app->authentication());
    app.reset();
    fresh.reset();
    (void)Vault::app();
    EXPECT_TRUE(registry.expired()) << "the reset registry is not kept alive by the app's vault";
}

TEST_F(VaultTest, TwoVaultsLiveSideBySideEachWithItsOwnKeysAndStores) {
    const DataKeyFactory::Keys processKeys = Vault::app()->dataKeys()->availableKeys();
    Vault a(root() / "vault-a");
    Vault b(root() / "vault-b");
    ASSERT_TRUE(a.createKeyFile("alpha-code"));
    ASSERT_TRUE(b.createKeyFile("bravo-code"));
    EXPECT_NE(a.keyFilePath(), b.keyFilePath());
    // Each key file opens with its own passcode only.
    EXPECT_FALSE(a.unlock("bravo-code"));
    EXPECT_FALSE(a.isUnlocked());
    ASSERT_TRUE(a.unlock("alpha-code"));
    ASSERT_TRUE(b.unlock("bravo-code"));

    saveItem(a, "item-a");
    saveItem(b, "item-b");

    test::Stack storeA, storeB;
    auto inA = itemsWithID(a, "item-a", storeA);
    ASSERT_EQ(inA.size(), 1u);
    const auto sealed = inA.front()->ENC_ITEM_NAME();
    ASSERT_TRUE(sealed);
    EXPECT_EQ(a.files()->decryptDataWithDeviceRef(sealed, inA.front()->ENCRYPT_DEVICE()), kTitle);
    // The other vault holds another key for the same device: the value does not read back with it.
    EXPECT_NE(b.files()->decryptDataWithDeviceRef(sealed, inA.front()->ENCRYPT_DEVICE()), kTitle);
    // Nor is the item in the other vault's store, which has its own.
    EXPECT_TRUE(itemsWithID(b, "item-a", storeB).empty());
    auto inB = itemsWithID(b, "item-b", storeB);
    ASSERT_EQ(inB.size(), 1u);
    EXPECT_EQ(b.files()->decryptDataWithDeviceRef(inB.front()->ENC_ITEM_NAME(), inB.front()->ENCRYPT_DEVICE()), kTitle);

    // Locking one leaves the other open; neither touched the process's keys.
    a.release();
    EXPECT_FALSE(a.isUnlocked());
    EXPECT_FALSE(a.files()->decryptDataWithDeviceRef(sealed, inA.front()->ENCRYPT_DEVICE()));
    EXPECT_TRUE(b.isUnlocked());
    EXPECT_EQ(b.files()->decryptDataWithDeviceRef(inB.front()->ENC_ITEM_NAME(), inB.front()->ENCRYPT_DEVICE()), kTitle);
    EXPECT_EQ(Vault::app()->dataKeys()->availableKeys(), processKeys);
}

TEST_F(VaultTest, AVaultLetGoWipesItsKeys) {
    MasterKeyManagement::Key masterKey;
    DataKeyFactory::Keys dataKeys;
    {
        Vault vault(root() / "vault");
        ASSERT_TRUE(vault.createKeyFile("alpha-code"));
        ASSERT_TRUE(vault.unlock("alpha-code"));
        masterKey = vault.masterKeys()->masterKey();
        ASSERT_TRUE(masterKey && !masterKey->empty());
        dataKeys = vault.dataKeys()->availableKeys();
        ASSERT_TRUE(dataKeys);
        // An unlock over an open vault wipes the master key it replaces.
        ASSERT_TRUE(vault.unlock("alpha-code"));
        EXPECT_TRUE(
            std::all_of(masterKey->data(), masterKey->data() + masterKey->size(), [](uint8_t b) { return b == 0; }));
        masterKey = vault.masterKeys()->masterKey();
    }
    EXPECT_TRUE(
        std::all_of(masterKey->data(), masterKey->data() + masterKey->size(), [](uint8_t b) { return b == 0; }));
}

TEST_F(VaultTest, AStoreEnteredInAVaultsRegistryBelongsToThatVault) {
    Vault vault(root() / "vault");
    auto stack = test::openStack(userStore(vault), StoreDataModel::makeUserKestrin());
    auto store = ContextObject::contextWithName(ContextManagement::kTestContextName);
    ASSERT_TRUE(store);
    vault.stores()->registerManagedObjectContext(stack.context, store);
    EXPECT_EQ(store->registry(), vault.stores());
    EXPECT_EQ(store->registry()->dataKeys(), vault.dataKeys());
    EXPECT_EQ(vault.stores()->availableContextWithName(store->name()), store);
    EXPECT_FALSE(ContextManagement::sharedInstance()->availableContextWithName(store->name()));
    // Released, it leaves the registry it was entered in.
    store->releaseMoc();
    EXPECT_FALSE(vault.stores()->availableContextWithName(store->name()));
}

// The temporary keys of the cloud kinds, made at unlock for a cloud store
// being installed, are kept by each vault's registry: a cloud store made for
// one vault takes that vault's salt and key, never another vault's nor the app's.
TEST_F(VaultTest, ACloudStoreMadeForAVaultTakesThatVaultsTemporaryKeys) {
    const std::string kind = ContextObject::kCloudKitKindName;
    Vault a(root() / "vault-a");
    Vault b(root() / "vault-b");
    a.stores()->storeFactory()->generateTempMasterKeyAndSaltForContextName(kind, "alpha-code");
    const auto salt = a.stores()->storeFactory()->tempSaltForContextName(kind);
    const auto key = a.stores()->storeFactory()->tempMasterKeyForContextName(kind);
    ASSERT_TRUE(salt && key);
    EXPECT_FALSE(b.stores()->storeFactory()->tempSaltForContextName(kind));
    EXPECT_FALSE(ContextObjectFactory::sharedInstance()->tempSaltForContextName(kind));

    auto inA = ContextObject::contextWithName("CloudKitACCOUNT", a.stores());
    EXPECT_EQ(inA->salt(), salt);
    EXPECT_TRUE(inA->masterKey() == *key);
    auto inB = ContextObject::contextWithName("CloudKitACCOUNT", b.stores());
    EXPECT_NE(inB->salt(), salt);
    EXPECT_TRUE(inB->masterKey().empty());
    auto inApp = ContextObject::contextWithName("CloudKitACCOUNT");
    EXPECT_NE(inApp->salt(), salt);
    EXPECT_TRUE(inApp->masterKey().empty());
}

// A login state made on a vault's key holders answers for that vault only.
TEST_F(VaultTest, ALoginStateOnAVaultsKeyHoldersAnswersForThatVault) {
    Vault vault(root() / "vault");
    const AuthenticationManagement& login = *vault.authentication();
    ASSERT_TRUE(vault.createKeyFile("alpha-code"));
    EXPECT_FALSE(login.hasKeysInMemory());
    ASSERT_TRUE(vault.unlock("alpha-code"));
    EXPECT_TRUE(login.hasKeysInMemory());
    EXPECT_FALSE(AuthenticationManagement::isAuthenticated()) << "the process's vault stays locked";
    vault.release();
    EXPECT_FALSE(login.hasKeysInMemory());
}

// The lock's release wipes the temporary keys of every cloud kind with the
// vault's other keys, for a vault of its own and for the app's.
TEST_F(VaultTest, TheReleaseWipesTheRegistrysTemporaryCloudKeys) {
    Vault own(root() / "vault");
    const auto app = Vault::app();
    for (Vault* vault : {&own, app.get()}) {
        SCOPED_TRACE(vault == &own ? "a vault of its own" : "the app's vault");
        const auto factory = vault->stores()->storeFactory();
        factory->generateTempMasterKeyAndSaltForAllContextWithPassword("alpha-code");
        ASSERT_TRUE(factory->tempMasterKeyForContextName(ContextObject::kCloudKitKindName));
        vault->release();
        for (const char* kind :
             {ContextObject::kDropboxKindName, ContextObject::kiCloudKindName, ContextObject::kCloudKitKindName}) {
            EXPECT_FALSE(factory->tempSaltForContextName(kind)) << kind;
            EXPECT_FALSE(factory->tempMasterKeyForContextName(kind)) << kind;
        }
    }
}

// The key file is written through the vault's file system; a write that
// fails leaves the previous file whole and nothing that a later save or
// unlock would take up.
TEST_F(VaultTest, AFailedKeyFileWriteLeavesNothingALaterSavePersists) {
    {
        // The first write of a new vault fails: no key file, the next one is made whole.
        auto fileSystem = std::make_shared<test::FailingFileSystem>(1);
        Vault vault(root() / "first", fileSystem);
        platform::Error error;
        EXPECT_FALSE(vault.createKeyFile("alpha-code", &error));
        EXPECT_NE(error.code, 0);  // a new file has no previous one to keep: the fatal save error
        EXPECT_FALSE(fs::exists(vault.keyFilePath()));
        EXPECT_FALSE(hasLeftovers(vault.keyFilePath()));
        EXPECT_FALSE(vault.unlock("alpha-code"));
        ASSERT_TRUE(vault.createKeyFile("alpha-code"));
        EXPECT_TRUE(vault.unlock("alpha-code"));
        EXPECT_EQ(fileSystem->written().size(), 2u);
    }
    {
        // The second write (a key added for another device) fails: the file
        // keeps the first key only, and the key of the failed write is in no
        // later save.
        auto fileSystem = std::make_shared<test::FailingFileSystem>(2);
        Vault vault(root() / "second", fileSystem);
        ASSERT_TRUE(vault.createKeyFile("alpha-code"));
        ASSERT_TRUE(vault.unlock("alpha-code"));
        const auto masterKey = vault.masterKeys()->masterKey();
        const SecureBytes lost = vault.dataKeys()->generateRandomKey();
        platform::Error error;
        EXPECT_FALSE(vault.dataKeys()->addDataKeyForDeviceAtFileWithMasterKeyError(
            lost, "OTHER-DEVICE", vault.keyFilePath(), masterKey->span(), &error));
        EXPECT_FALSE(hasLeftovers(vault.keyFilePath()));
        auto stored = DataKeyFactory::getDataKeysFromFileAtPath(vault.keyFilePath(), masterKey->span());
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->size(), 1u);
        EXPECT_EQ(stored->count(CryptoHelper::getDeviceID()), 1u);

        const SecureBytes kept = vault.dataKeys()->generateRandomKey();
        ASSERT_TRUE(vault.dataKeys()->addDataKeyForDeviceAtFileWithMasterKeyError(
            kept, "THIRD-DEVICE", vault.keyFilePath(), masterKey->span(), &error));
        stored = DataKeyFactory::getDataKeysFromFileAtPath(vault.keyFilePath(), masterKey->span());
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->size(), 2u);
        EXPECT_EQ(stored->count("OTHER-DEVICE"), 0u);
        EXPECT_TRUE(stored->at("THIRD-DEVICE") == kept);
        EXPECT_EQ(fileSystem->written().size(), 3u);
    }
}

}  // namespace
}  // namespace kestrin
