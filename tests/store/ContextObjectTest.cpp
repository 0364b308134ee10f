/*
 * Checks single stores and the factory that opens them: names and paths, salts and master keys,
 * seeding, statistics and erasure. ContextObject::contextWithName gives a store object without
 * opening its database, while the factory calls also configure it, open it and make it available
 * from the registry. A master key is derived from the store's salt and the user's password, and
 * the salt survives between store objects once it is persisted in the user defaults. Because of
 * that, the tests often create a second object of the same name to see what was really kept.
 */
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include "store/ContextObject+Keys.h"
#include "store/NSURL+file_structure.h"
#include "store/Vault.h"
#include "tests/store/StoreRegistryFixture.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

using ContextObjectTest = StoreRegistryTest;

// "My Store" loses its space and gains a prefix, giving FileContextMyStore, and that form is used
// for the folder and the defaults key alike. Changing the rule would cut existing stores off from
// their files and salts.
TEST_F(ContextObjectTest, NameWithSpacesIsCompactedEverywhereButTheDisplayName) {
    auto store = ContextObject::contextWithName("My Store");
    EXPECT_EQ(store->name(), "FileContextMyStore");
    EXPECT_EQ(store->displayName(), "My Store");
    EXPECT_EQ(store->directoryPath().filename(), "FileContextMyStore");
    EXPECT_EQ(store->directoryPath().parent_path().filename(), "UserContext");
    EXPECT_EQ(store->contextInfoPath(), store->directoryPath() / "contextInformation.nosync" / "context-info.plist");
    store->persistContextSalt();
    // The key is the compacted name followed directly by "salt", with no separator.
    EXPECT_TRUE(platform::NSUserDefaults::standardUserDefaults()->hasStoredValue("FileContextMyStoresalt"));
    // Nothing is made on disk by the set-up itself.
    EXPECT_FALSE(fs::exists(store->directoryPath()));
}

// Follows the order in which a salt is looked up: the persisted one, then the temporary one of the
// store's kind, then a random one.
TEST_F(ContextObjectTest, SaltComesFromTheDefaultsThenTheKindsTemporarySaltThenChance) {
    setMainPasswordType(kPasswordType);
    auto first = ContextObject::contextWithName("Default");
    // Neither object has persisted its salt, so two stores of one name still get different salts,
    // and the same passcode gives them different keys.
    auto second = ContextObject::contextWithName("Default");
    ASSERT_TRUE(first->salt() && second->salt());
    EXPECT_NE(*first->salt(), *second->salt());
    first->loadContextMasterKeyInMemoryWithUserPassword(std::string(kPasscode));
    second->loadContextMasterKeyInMemoryWithUserPassword(std::string(kPasscode));
    EXPECT_FALSE(first->masterKey() == second->masterKey());

    // A cloud store made while unlocked takes its kind's temporary pair.
    auto factory = ContextObjectFactory::sharedInstance();
    factory->generateTempMasterKeyAndSaltForAllContextWithPassword(kPasscode);
    auto cloud = ContextObject::contextWithName("CloudKitABC");
    // The temporary pair is filed under the kind, so the account part is dropped for the lookup:
    // FileContextCloudKitABC uses the entry of FileContextCloudKit.
    EXPECT_EQ(cloud->salt(), factory->tempSaltForContextName("FileContextCloudKit"));
    // The key is there without any load call, because the pair was derived while the passcode was
    // at hand.
    ASSERT_FALSE(cloud->masterKey().empty());
    EXPECT_TRUE(cloud->masterKey() == *factory->tempMasterKeyForContextName("FileContextCloudKit"));

    // A persisted salt always wins.
    cloud->setSalt(platform::toBytes("persisted-salt"));
    cloud->persistContextSalt();
    auto again = ContextObject::contextWithName("CloudKitABC");
    EXPECT_EQ(again->salt(), platform::toBytes("persisted-salt"));
    // The temporary key belongs to the temporary salt. Handing it to a store with a persisted salt
    // would pair it with a key that does not match, so the key stays empty until it is loaded with
    // the passcode.
    EXPECT_TRUE(again->masterKey().empty());
}

// The salt is made on first use, and four different calls can be that first use. Whichever comes
// first, the later ones have to see the same value, or the key in memory would not fit the salt
// that is persisted.
TEST_F(ContextObjectTest, AFreshSaltIsMadeOnceWhicheverWayItIsFirstRead) {
    setMainPasswordType(kPasswordType);
    // Each entry's name is also the store's name, so a salt persisted at the end of one round is
    // not found by the next.
    const std::vector<std::pair<std::string, std::function<void(ContextObject&)>>> firstReads{
        {"Read", [](ContextObject& store) { store.salt(); }},
        {"Persisted", [](ContextObject& store) { EXPECT_TRUE(store.persistContextSalt()); }},
        {"Checked", [](ContextObject& store) { EXPECT_FALSE(store.isContextSaltPersisted()); }},
        {"Keyed", [](ContextObject& store) { store.loadContextMasterKeyInMemoryWithUserPassword(kPasscode); }},
    };
    for (const auto& [name, firstRead] : firstReads) {
        SCOPED_TRACE(name);
        auto store = ContextObject::contextWithName(name);
        firstRead(*store);
        ASSERT_TRUE(store->salt());
        // Copied out, so that the later reads are compared with the first value and not with
        // themselves.
        const platform::Bytes made = *store->salt();
        // A UUID's text, the same whenever it is read again.
        EXPECT_EQ(made.size(), 36u);
        EXPECT_EQ(store->salt(), made);
        // Had the load made a salt of its own, this key would differ from the one worked out from
        // the copied salt.
        store->loadContextMasterKeyInMemoryWithUserPassword(std::string(kPasscode));
        EXPECT_TRUE(store->masterKey() ==
                    Vault::app()->cipher()->hmaSH1Salt(platform::toString(made), 10000, kPasscode));
        // Once persisted, the next opening of the store reads that salt.
        ASSERT_TRUE(store->persistContextSalt());
        EXPECT_TRUE(store->isContextSaltPersisted());
        // A new object of the same name has nothing in memory, so an equal salt can only have come
        // from the defaults.
        EXPECT_EQ(ContextObject::contextWithName(name)->salt(), made);
    }
}

TEST_F(ContextObjectTest, MasterKeyLoadUnloadAndUpdate) {
    setMainPasswordType(kPasswordType);
    auto store = ContextObject::contextWithName("Default");
    // A fixed salt makes the key predictable, so it can be worked out separately with the same
    // cipher call and compared.
    store->setSalt(platform::toBytes("SALT"));
    store->loadContextMasterKeyInMemoryWithUserPassword(std::string(kPasscode));
    const SecureBytes expected = Vault::app()->cipher()->hmaSH1Salt("SALT", 10000, kPasscode);
    EXPECT_TRUE(store->masterKey() == expected);

    // The salt stays as it is and the password alone changes, so the new key equals a derivation
    // from "SALT" and "1357".
    store->updateMasterKeyForPassword(std::string("1357"));
    EXPECT_TRUE(store->masterKey() == Vault::app()->cipher()->hmaSH1Salt("SALT", 10000, "1357"));

    // A missing password clears the key, whereas a missing salt, tested next, leaves the old key
    // standing. Callers cannot treat the two cases alike.
    store->loadContextMasterKeyInMemoryWithUserPassword(std::nullopt);
    EXPECT_TRUE(store->masterKey().empty());

    // Without salt a load leaves the previous key in place.
    store->setMasterKey(SecureBytes::fromString("previous"));
    store->setSalt(std::nullopt);
    store->loadContextMasterKeyInMemoryWithUserPassword(std::string(kPasscode));
    EXPECT_EQ(store->masterKey().toString(), "previous");
    store->unloadContextMasterKeyFromMemory();
    EXPECT_TRUE(store->masterKey().empty());
    // Unloading twice is harmless, so callers need not check first whether a key is loaded.
    store->unloadContextMasterKeyFromMemory();
    EXPECT_TRUE(store->masterKey().empty());
}

TEST_F(ContextObjectTest, DisconnectedSharedStoreShowsAsLocalWithoutBadges) {
    ContextObjectFactory::fileContextDropboxWithAccountID("ACCOUNT1", nullptr);
    auto store = ContextManagement::sharedInstance()->availableFileContextDropboxWithAccountID("ACCOUNT1");
    ASSERT_TRUE(store);
    EXPECT_EQ(store->displayName(), platform::NSLocalizedString("Local"));
    EXPECT_EQ(store->syncTagName(), std::nullopt);
    EXPECT_EQ(store->iconCharacter(), std::nullopt);
    EXPECT_EQ(store->pageControllerIconName(), "PageControlDot");
    // The same object changes its name, tag and icons with no reopening, so these values follow
    // the connection flag and not just the kind of store.
    store->setIsConnectedToRemoteServer(true);
    EXPECT_EQ(store->displayName(), "Dropbox");
    EXPECT_EQ(store->syncTagName(), "DropboxSyncTag");
    EXPECT_EQ(store->iconCharacter(), "\uF164");
    EXPECT_EQ(store->pageControllerIconName(), "PageControlDropBox");
    EXPECT_TRUE(store->isInFirstUse());
}

// Asking for the root folder's path is enough to create the folder, so even a check that reads the
// path has that effect. The ImportBackup store is the exception and leaves the disk untouched.
TEST_F(ContextObjectTest, RootFolderIsMadeOnDemandExceptForTheRestoredBackup) {
    auto restore = ContextObject::contextWithName("ImportBackup");
    EXPECT_FALSE(fs::exists(restore->contextRootDirectoryPath()));
    auto local = ContextObject::contextWithName("Default");
    EXPECT_TRUE(fs::is_directory(local->contextRootDirectoryPath()));
}

TEST_F(ContextObjectTest, StatisticsCountItemsAndSize) {
    auto store = openStore("Default");
    addCategory(*store, "C1");
    addItem(*store, "I1", "C1");
    addItem(*store, "I2", "C1");
    save(*store);
    // Categories are left out of the count: one category and two items give 2, and the first
    // statistics line reads "2 items".
    EXPECT_EQ(store->itemCount(), 2);
    auto lines = store->contextStatisticInfo();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["title"].stringOr(), "2 items");
    EXPECT_GT(store->contextSize(), 0);
    // The position of the lines is part of what is checked: items at index 0, size at index 1.
    EXPECT_NE(lines[1]["title"].stringOr().find("Size: "), std::string::npos);
}

TEST_F(ContextObjectTest, DefaultCategoriesSeedOnlyAnEmptyStore) {
    auto store = openStore("Default");
    const int created = store->initDefaultCategory();
    const auto files = platform::NSFileManager::contentsOfDirectoryAtPath(
        platform::NSBundle::mainBundle().resourcePath() / "defaultCategories");
    ASSERT_TRUE(files);
    // The expected number comes from the bundle's defaultCategories folder, one category per file,
    // so adding a file there needs no change here.
    EXPECT_EQ(created, static_cast<int>(files->size()));
    auto categories = store->catICs();
    ASSERT_EQ(categories.size(), files->size());
    for (const auto& category : categories) {
        ASSERT_TRUE(category->categoryId());
        EXPECT_EQ(category->categoryId()->size(), 36u);
        // Each is in the tree too, so other devices and backups see it.
        EXPECT_TRUE(fs::exists(*file_structure::URLForCategoryInfo(*category->categoryId(), *store)));
    }
    // The first call filled the store, so the second finds it no longer empty and creates nothing.
    EXPECT_EQ(store->initDefaultCategory(), 0);

    // A tree that already holds a category folder is not seeded, even with an empty database.
    auto other = openStore("Fake");
    // A folder whose name starts with "c_" counts as an existing category. Seeding on the strength
    // of the empty database alone would put default categories beside those the tree already
    // holds.
    fs::create_directories(other->contextRootDirectoryPath() / "c_SOMETHING");
    EXPECT_EQ(other->initDefaultCategory(), 0);
    EXPECT_TRUE(other->catICs().empty());
}

TEST_F(ContextObjectTest, EraseRemovesFilesAndSalt) {
    auto store = openStore("Default");
    store->persistContextSalt();
    // Something inside the cache folder makes sure that removal copes with a folder that is not
    // empty.
    fs::create_directories(*store->cacheDirectoryPath() / "leftover");
    std::optional<bool> result;
    store->removeAllContextFilesDataWithCompletion([&](bool ok) { result = ok; });
    EXPECT_EQ(result, true);
    EXPECT_FALSE(fs::exists(store->directoryPath()));
    EXPECT_FALSE(fs::exists(*store->cacheDirectoryPath()));
    EXPECT_FALSE(platform::NSUserDefaults::standardUserDefaults()->hasStoredValue("FileContextDefaultsalt"));
    // The store leaves the registry as well, so a later lookup cannot return an object whose files
    // are gone.
    EXPECT_EQ(ContextManagement::sharedInstance()->availableDefaultContext(), nullptr);
}

// Disconnection is asked for before anything is deleted. When it fails, the database, the salt and
// the kind's own information stay, so the store can still be opened and unlocked.
TEST_F(ContextObjectTest, EraseWhoseDisconnectionFailsKeepsEverything) {
    registerKind(ContextObjectFactory::kCloudKit);
    std::shared_ptr<ContextObject> store;
    ContextObjectFactory::fileContextCloudKitWithAccountID("ACC", [&](auto opened) { store = opened; });
    ASSERT_TRUE(store);
    store->setIsConnectedToRemoteServer(true);
    store->persistContextSalt();
    log->disconnectAnswer = false;
    std::optional<bool> result;
    store->removeAllContextFilesDataWithCompletion([&](bool ok) { result = ok; });
    EXPECT_EQ(result, false);
    EXPECT_TRUE(fs::exists(store->dataBasePath()));
    EXPECT_TRUE(platform::NSUserDefaults::standardUserDefaults()->hasStoredValue(store->name() + "salt"));
    EXPECT_FALSE(log->called("removeSpecificInformation"));
    // The flag drops although the disconnection answered false, so it cannot tell a caller whether
    // the erasure worked; the completion's result does.
    EXPECT_FALSE(store->isConnectedToRemoteServer());
}

// ---- Factory ----

using ContextObjectFactoryTest = StoreRegistryTest;

TEST_F(ContextObjectFactoryTest, OpeningTwiceAnswersTheSameStoreWithoutConfiguringAgain) {
    std::shared_ptr<ContextObject> first, second;
    ContextObjectFactory::fileContextDefault([&](auto store) { first = store; });
    ASSERT_TRUE(first);
    // The new name acts as a marker: if the second opening configured the store again or built
    // another object, the name would not survive.
    first->setDisplayName("Renamed");
    int configured = 0;
    // The configuration callback belongs to the first opening. For a store that is already open it
    // is skipped, and just the completion runs.
    ContextObjectFactory::fileContextWithName(
        "Default", [&](ContextObject&) { ++configured; }, [&](auto store) { second = store; });
    EXPECT_EQ(first, second);
    EXPECT_EQ(configured, 0);
    EXPECT_EQ(second->displayName(), "Renamed");
}

// The beginning of the short name selects a registered kind, which then supplies the class.
// iCloudXYZ is the telling case: no kind is registered for that prefix in this test, so it opens
// as an ordinary store, just as Config does.
TEST_F(ContextObjectFactoryTest, TheShortNameChoosesTheClass) {
    registerKind(ContextObjectFactory::kDropbox);
    registerKind(ContextObjectFactory::kCloudKit);
    struct Case {
        std::string shortName;
        bool recording;
    };
    for (const auto& c :
         {Case{"DropboxXYZ", true}, Case{"CloudKitXYZ", true}, Case{"iCloudXYZ", false}, Case{"Config", false}}) {
        std::shared_ptr<ContextObject> store;
        ContextObjectFactory::fileContextWithName(
            c.shortName, [](ContextObject&) {}, [&](auto opened) { store = opened; });
        ASSERT_TRUE(store) << c.shortName;
        EXPECT_EQ(store->name(), "FileContext" + c.shortName);
        EXPECT_EQ(std::dynamic_pointer_cast<RecordingContextObject>(store) != nullptr, c.recording) << c.shortName;
    }
}

// Opens five stores, with no completion to call, and then reads each configuration back through
// the registry.
TEST_F(ContextObjectFactoryTest, KindsAreConfiguredAsTheirUseNeeds) {
    ContextObjectFactory::fileContextConfig(nullptr);
    ContextObjectFactory::fileContextDefault(nullptr);
    ContextObjectFactory::fileContextFake(nullptr);
    ContextObjectFactory::fileContextTest(nullptr);
    ContextObjectFactory::fileContextExportBackup(nullptr);
    auto registry = ContextManagement::sharedInstance();
    auto config = registry->availableConfigContext();
    ASSERT_TRUE(config);
    EXPECT_EQ(config->dataBasePath().filename(), "KestrinHD.sqlite");
    EXPECT_EQ(config->dataBasePath().parent_path().filename(), "ConfigData");
    // With no salt a master key cannot be derived, so loading keys passes this store by.
    EXPECT_FALSE(config->salt());
    EXPECT_FALSE(config->synchronized());
    // The factory sets the device identifier as the salt of the default and the decoy store. A
    // bare contextWithName("Default") does not do this and gets a random salt instead.
    const auto deviceID = platform::toBytes(CryptoHelper::getDeviceID());
    EXPECT_EQ(registry->availableDefaultContext()->salt(), deviceID);
    EXPECT_EQ(registry->availableFakeContext()->salt(), deviceID);
    EXPECT_EQ(registry->availableFakeContext()->displayName(), "Decoy Safe");
    auto test = registry->availableContextWithName("FileContextTest");
    ASSERT_TRUE(test);
    EXPECT_EQ(test->dataKeyUniqueFile(), test->dataKeyDirectory() / "testkeys");
    EXPECT_FALSE(test->synchronized());
    auto exported = registry->availableContextWithName("FileContextExportBackup");
    ASSERT_TRUE(exported);
    EXPECT_EQ(exported->dataKeyUniqueFile()->filename(), "keys");
    // The key file lies directly in the container of the exported backup, under the name "keys".
    EXPECT_EQ(exported->dataKeyDirectory(), exported->containerDirectoryPath());
    EXPECT_FALSE(exported->salt());
}

TEST_F(ContextObjectFactoryTest, ADatabaseThatCannotOpenMarksTheStoreFailed) {
    // This object is never opened; it merely tells where the factory will look for the database,
    // so the obstacle can be placed there first.
    auto shell = ContextObject::contextWithName("Default");
    // A folder where the database file should be: SQLite cannot open it.
    fs::create_directories(shell->dataBasePath());
    // Null is both the starting value of opened and the answer for a failure, so a separate flag
    // is needed to show that the completion ran.
    bool called = false;
    std::shared_ptr<ContextObject> opened;
    ContextObjectFactory::fileContextDefault([&](auto store) {
        called = true;
        opened = store;
    });
    EXPECT_TRUE(called);
    EXPECT_EQ(opened, nullptr);
    auto registry = ContextManagement::sharedInstance();
    EXPECT_EQ(registry->availableDefaultContext(), nullptr);
    EXPECT_FALSE(registry->isStartedForType(*shell));
    EXPECT_TRUE(registry->userAvailableFileContext().empty());
    // Exactly one report: the failure must neither go unreported nor be reported again by a second
    // layer.
    EXPECT_EQ(reportsWithContext(ContextManagement::kOpenDBErrorContext), 1u);
}

// A second generation with another password changes nothing while a pair exists: salt and key
// still match "1111" after the call with "2222". To move to a new password, the old pairs have to
// be removed first.
TEST_F(ContextObjectFactoryTest, TemporaryKeysAreMadeOnceUntilForgotten) {
    setMainPasswordType(kPasswordType);
    auto factory = ContextObjectFactory::sharedInstance();
    factory->generateTempMasterKeyAndSaltForAllContextWithPassword("1111");
    const auto salt = factory->tempSaltForContextName("FileContextiCloud");
    const auto key = factory->tempMasterKeyForContextName("FileContextiCloud");
    ASSERT_TRUE(salt && key);
    EXPECT_TRUE(*key == Vault::app()->cipher()->hmaSH1Salt(platform::toString(*salt), 10000, "1111"));
    factory->generateTempMasterKeyAndSaltForAllContextWithPassword("2222");
    EXPECT_EQ(factory->tempSaltForContextName("FileContextiCloud"), salt);
    EXPECT_TRUE(*factory->tempMasterKeyForContextName("FileContextiCloud") == *key);
    // Removes the salt and key of this one kind; the Dropbox pair stays until everything is
    // cleared.
    factory->removeTempMasterKeyAndSaltForContextName("FileContextiCloud");
    EXPECT_FALSE(factory->tempSaltForContextName("FileContextiCloud"));
    EXPECT_TRUE(factory->tempSaltForContextName("FileContextDropbox"));
    factory->removeAllTempMasterKeyAndSalt();
    EXPECT_FALSE(factory->tempMasterKeyForContextName("FileContextCloudKit"));
}

}  // namespace
}  // namespace kestrin::test
