/*
 * Checks the steps that bring older data up to date: rewriting a legacy key file, resealing items,
 * moving cached folders and making the stored smart view. Typically a test puts the device in a
 * pending state, runs the step through UpgradeManager, then asks again whether it is needed and
 * inspects what is left. The pending state lives outside the manager: in the key file itself, in a
 * flag of a store's information file, in the cache folders or in the user defaults. A key-file or
 * item upgrade that fails must stay pending, so that a later attempt can finish it.
 */
#include "items/ItemEncryptionUpgrade.h"
#include "shell/UpgradeManager.h"

#include <sys/stat.h>

#include <cerrno>

#include <gtest/gtest.h>

#include "crypto/KeyFileUpgrade.h"
#include "crypto/PasswordTypes.h"
#include "items/ItemICFactory.h"
#include "store/CATEGORY.h"
#include "store/ContextManagement.h"
#include "store/ContextObjectFactory.h"
#include "store/Vault.h"
#include "tests/items/ItemCommitFixture.h"
#include "tests/store/LegacyKeyFileFixture.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

class UpgradeManagerTest : public LegacyKeyFileTest {
protected:
    // Sets the type that belongs to the main passcode. A key file opens only with the right pair
    // of passcode and type, so a test calls this before it upgrades the main file.
    static void useMainType(const std::string& type) {
        platform::NSUserDefaults::standardUserDefaults()->setObject(platform::Value(type),
                                                                    PasswordTypes::kPasswordTypeKey);
    }
    // Names only, without descending into subfolders. A directory iterator gives no fixed order,
    // so the names are sorted to make the result repeatable.
    static std::vector<std::string> folderEntries(const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(UpgradeManagerTest, OneRuleNamesTheKeyFileOfAStore) {
    auto main = registry()->availableDefaultContext();
    auto decoy = registry()->availableFakeContext();
    EXPECT_EQ(UpgradeManager::keyFileForContext(main.get()), EncFileManagement::fileAppKeys());
    EXPECT_EQ(UpgradeManager::keyFileForContext(decoy.get()), EncFileManagement::fileAppFakeKeys());
    EXPECT_EQ(UpgradeManager::keyFileForContext(nullptr), EncFileManagement::fileAppKeys());
    // With no store named, the registry's state chooses: the main file while it is false, the
    // decoy file while it is true.
    registry()->setFakeSafeState(true);
    EXPECT_EQ(UpgradeManager::keyFileForContext(nullptr), EncFileManagement::fileAppFakeKeys());
    // The store named decides, whatever the state.
    EXPECT_EQ(UpgradeManager::keyFileForContext(main.get()), EncFileManagement::fileAppKeys());
    registry()->setFakeSafeState(false);
}

TEST_F(UpgradeManagerTest, ALegacyKeyFileIsRewrittenOnlyWithTheGoodPasscode) {
    useMainType(PasswordTypes::kFourDigit);
    auto main = registry()->availableDefaultContext();
    const fs::path keys = EncFileManagement::fileAppKeys();
    // Missing: pending, and nothing to read means nothing written.
    EXPECT_TRUE(UpgradeManager::needUpgradeCryptoToVersion3ForContext(main.get()));
    // The passcode is well formed here, so the refusal comes from the missing file alone.
    EXPECT_FALSE(UpgradeManager::upgradeCryptoManagementToVersion3ForContext(main.get(), std::string("1357")));
    EXPECT_FALSE(fs::exists(keys));

    writeLegacyKeyFile(keys, "1357");
    // The exact bytes are kept, so that even a partial write by a refused upgrade shows in the
    // comparisons below.
    const auto before = fileContent(keys);
    // Three ways to be wrong: one digit off, empty, and no passcode at all. Each must fail, leave
    // the file byte for byte as it was and keep the upgrade pending, so the user can try again.
    for (const std::optional<std::string>& wrong : {std::optional<std::string>("1358"),
                                                    std::optional<std::string>(""), std::optional<std::string>()}) {
        EXPECT_FALSE(UpgradeManager::upgradeCryptoManagementToVersion3ForContext(main.get(), wrong));
        EXPECT_EQ(fileContent(keys), before);
        EXPECT_TRUE(UpgradeManager::needUpgradeCryptoToVersion3ForContext(main.get()));
    }

    // A rewrite stopped before its rename (as by a crash) leaves the legacy file whole.
    platform::NSFileManager::setFaultBeforeRename([](const fs::path&) { return EIO; });
    // The passcode is the right one this time, so the injected EIO is the only cause of the
    // failure.
    EXPECT_FALSE(UpgradeManager::upgradeCryptoManagementToVersion3ForContext(main.get(), std::string("1357")));
    platform::NSFileManager::setFaultBeforeRename(nullptr);
    EXPECT_EQ(fileContent(keys), before);
    EXPECT_TRUE(UpgradeManager::needUpgradeCryptoToVersion3ForContext(main.get()));

    // Same file and passcode as in the stopped attempt: a failed rewrite does not spoil the next
    // one.
    ASSERT_TRUE(UpgradeManager::upgradeCryptoManagementToVersion3ForContext(main.get(), std::string("1357")));
    EXPECT_FALSE(UpgradeManager::needUpgradeCryptoToVersion3ForContext(main.get()));
    // The rewrite changes how the data key is stored, not the key: the same value must come out,
    // or data sealed with it would be lost.
    EXPECT_EQ(readWith(keys, "1357", PasswordTypes::kFourDigit), kDataKey);
    struct stat info {};
    ASSERT_EQ(::stat(keys.c_str(), &info), 0);
    // The mask drops the file-type bits of st_mode and keeps the permissions: 0600 is read and
    // write for the owner, nothing for group and others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The copy kept for a failed rewrite is gone.
    for (const auto& name : folderEntries(keys.parent_path())) EXPECT_EQ(name.find("~temp"), std::string::npos) << name;
}

TEST_F(UpgradeManagerTest, TheDecoyKeyFileIsUpgradedWithTheDecoyType) {
    useMainType(PasswordTypes::kFourDigit);
    // The decoy gets another type than the main passcode on purpose. With equal types, an upgrade
    // that used the main type by mistake would pass unnoticed.
    PasswordClass::fakePassword()->setFakeSafePasswordCodeType(std::string(PasswordTypes::kTriPin));
    writeLegacyKeyFile(EncFileManagement::fileAppKeys(), "1357");
    writeLegacyKeyFile(EncFileManagement::fileAppFakeKeys(), "8642");
    const auto mainBefore = fileContent(EncFileManagement::fileAppKeys());

    auto decoy = registry()->availableFakeContext();
    ASSERT_TRUE(UpgradeManager::upgradeCryptoManagementToVersion3ForContext(decoy.get(), std::string("8642")));
    EXPECT_EQ(readWith(EncFileManagement::fileAppFakeKeys(), "8642", PasswordTypes::kTriPin), kDataKey);
    // The counterpart of the check above: the right passcode with the main type must not open the
    // file, which proves that the type takes part in the protection.
    EXPECT_FALSE(readWith(EncFileManagement::fileAppFakeKeys(), "8642", PasswordTypes::kFourDigit));
    EXPECT_EQ(fileContent(EncFileManagement::fileAppKeys()), mainBefore);  // the main key file is not touched
}

TEST_F(UpgradeManagerTest, UpgradeFlagsFollowTheInformationFile) {
    auto store = registry()->availableDefaultContext();
    fs::remove(store->contextInfoPath());
    // The flag has three states: absent means no upgrade is due, false means pending, true means
    // done. A store without an information file therefore has nothing to do.
    EXPECT_FALSE(UpgradeManager::needUpgradeForKey(ItemEncryptionUpgrade::kCryptoV3UpgradeKey, *store));  // absent

    platform::Value properties(platform::Value::Dictionary{});
    // An unrelated property, to show that marking the upgrade done edits the stored list instead
    // of replacing it.
    properties.set("other", platform::Value("kept"));
    properties.set(ItemEncryptionUpgrade::kCryptoV3UpgradeKey, platform::Value(false));
    ASSERT_TRUE(UpgradeManager::savePropertyOfContext(*store, properties));
    EXPECT_TRUE(UpgradeManager::needUpgradeForKey(ItemEncryptionUpgrade::kCryptoV3UpgradeKey, *store));
    ASSERT_TRUE(UpgradeManager::setUpgradeDoneForKey(ItemEncryptionUpgrade::kCryptoV3UpgradeKey, *store));
    EXPECT_FALSE(UpgradeManager::needUpgradeForKey(ItemEncryptionUpgrade::kCryptoV3UpgradeKey, *store));
    EXPECT_EQ(UpgradeManager::propertyOfContext(*store)["other"].stringOr(), "kept");

    // A damaged file is kept aside, never overwritten.
    std::ofstream(store->contextInfoPath(), std::ios::trunc) << "not a property list";
    // Succeeds although the old content cannot be parsed: a new list with the flag is written, and
    // the unreadable bytes go to the file beside it.
    ASSERT_TRUE(UpgradeManager::setUpgradeDoneForKey(ItemEncryptionUpgrade::kCryptoV3UpgradeKey, *store));
    fs::path aside = store->contextInfoPath();
    // Appends to the file name itself; the / operator would look for a file inside a folder of
    // that name.
    aside += ".damaged";
    EXPECT_EQ(fileContent(aside), "not a property list");
    EXPECT_TRUE(UpgradeManager::propertyOfContext(*store)[ItemEncryptionUpgrade::kCryptoV3UpgradeKey].boolOr(false));
}

TEST_F(UpgradeManagerTest, TheCacheMoveLeavesSnapshotsAndNeverReplaces) {
    const fs::path own = EncFileManagement::DEPRECATED_dirCache();
    const fs::path shared = *EncFileManagement::dirCache();
    EXPECT_FALSE(UpgradeManager::needToMoveCachedFilesToSharedContainer());
    // One folder for each case: FileContextDefault and thumbs can move, Snapshots must stay, and
    // taken already exists at the destination. Each file holds its folder's name, so its origin
    // can be recognised.
    for (const char* name : {"FileContextDefault", "Snapshots", "thumbs", "taken"}) {
        fs::create_directories(own / name);
        std::ofstream(own / name / "file") << name;
    }
    // As at launch, before the stores start: the shared cache has no store folder yet.
    fs::remove_all(shared / "FileContextDefault");
    fs::create_directories(shared / "taken");
    // Differs from the content of the file in the app's own cache, so a replacement would be
    // visible.
    std::ofstream(shared / "taken" / "file") << "already there";
    ASSERT_TRUE(UpgradeManager::needToMoveCachedFilesToSharedContainer());

    // Four folders less Snapshots and taken gives 2; the count covers folders really moved, not
    // folders looked at.
    EXPECT_EQ(UpgradeManager::moveCacheFilesToSharedContainer(), 2u);
    EXPECT_TRUE(fs::exists(shared / "FileContextDefault" / "file"));
    EXPECT_TRUE(fs::exists(shared / "thumbs" / "file"));
    EXPECT_TRUE(fs::exists(own / "Snapshots" / "file"));
    EXPECT_FALSE(fs::exists(shared / "Snapshots"));
    EXPECT_EQ(fileContent(shared / "taken" / "file"), "already there");
    // The folder that could not move keeps its file, so nothing is lost. It does not count as work
    // left either: the next check says no move is needed, though taken and Snapshots are still
    // here.
    EXPECT_TRUE(fs::exists(own / "taken" / "file"));
    // A second launch moves nothing.
    EXPECT_FALSE(UpgradeManager::needToMoveCachedFilesToSharedContainer());
}

// Items sealed with the old form of the data key (a key with a zero byte).
class ItemEncryptionUpgradeRulesTest : public ItemCommitTest {
protected:
    // 3 + 1 + 28 = 32 bytes, the size of an AES-256 key. The zero byte is added as a character of
    // its own, because a string built from a plain literal would end there.
    const std::string key = std::string("ABC") + '\0' + "DEFGHIJKLMNOPQRSTUVWXYZ01234";
    // The same key cut at its first zero byte and filled up with zeros: 3 + 29 = 32 bytes.
    const std::string oldForm = std::string("ABC") + std::string(29, '\0');

    // Reads the stored properties first and changes only the flag, so the store's other properties
    // survive. An explicit false is needed, since a missing flag counts as nothing to do.
    void markPending() const {
        platform::Value properties = UpgradeManager::propertyOfContext(*local());
        properties.set(ItemEncryptionUpgrade::kCryptoV3UpgradeKey, platform::Value(false));
        ASSERT_TRUE(UpgradeManager::savePropertyOfContext(*local(), properties));
    }
    // The item is sealed with the key in memory at that moment, so the caller unlocks with the
    // wanted form first. EXPECT is used because ASSERT works only in functions that return void.
    std::shared_ptr<ItemInterationController> makeSealedItem() {
        auto ic = newItem();
        EXPECT_TRUE(ic->setTitle("Old item"));
        EXPECT_TRUE(ic->commitChangesWithChangeNotification(false));
        return ic;
    }
};

TEST_F(ItemEncryptionUpgradeRulesTest, AnAbsentFlagMeansNothingToDoAndAnEmptyStoreIsMarkedDone) {
    fs::remove(local()->contextInfoPath());
    EXPECT_FALSE(UpgradeManager::needUpgradeItemEncryptionToVersion3ForContext(*local()));
    markPending();
    ASSERT_TRUE(UpgradeManager::needUpgradeItemEncryptionToVersion3ForContext(*local()));
    // No item: done at once, also while locked.
    Vault::app()->dataKeys()->removeDataKeyFromMemory();
    EXPECT_TRUE(UpgradeManager::upgradeItemEncryptionToVersion3ForContext(local()));
    EXPECT_FALSE(UpgradeManager::needUpgradeItemEncryptionToVersion3ForContext(*local()));
}

TEST_F(ItemEncryptionUpgradeRulesTest, AnItemWhoseKeyIsMissingWaitsForALaterStart) {
    // Only the cut-off form is in memory while the item is made, which gives an item as old data
    // holds it.
    unlockWithKeys({{CryptoHelper::getDeviceID(), oldForm}});
    auto item = makeSealedItem();
    markPending();

    Vault::app()->dataKeys()->removeDataKeyFromMemory();
    // The item cannot be opened without a key, so the step reports failure and leaves the flag at
    // false instead of marking the store done.
    EXPECT_FALSE(UpgradeManager::upgradeItemEncryptionToVersion3ForContext(local()));
    EXPECT_TRUE(UpgradeManager::needUpgradeItemEncryptionToVersion3ForContext(*local()));

    // The same device now has its whole key, not the form the item was sealed with; the upgrade
    // must still cope with the item.
    unlockWithKeys({{CryptoHelper::getDeviceID(), key}});
    EXPECT_TRUE(UpgradeManager::upgradeItemEncryptionToVersion3ForContext(local()));
    EXPECT_FALSE(UpgradeManager::needUpgradeItemEncryptionToVersion3ForContext(*local()));
    // A second controller on the same database item, so the title is not asked of the controller
    // that set it.
    auto reread = ItemICFactory().ItemInterationControllerWithItem(item->dbItem());
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->title(), "Old item");
}

// The smart-views store runs the upgrade each time it is opened or answered,
// before the caller's completion; the stored "All" view is made once.
class SmartViewsUpgradeTest : public ItemCommitTest {};

TEST_F(SmartViewsUpgradeTest, TheSmartViewsUpgradeRunsWhenTheStoreOpensAndOnlyOnce) {
    auto defaults = platform::NSUserDefaults::standardUserDefaults();
    // Makes the upgrade due; the step is expected to turn this default to true.
    defaults->setBool(false, UpgradeManager::kSmartViewsUpgradeKey);
    ContextObjectFactory::setSmartViewsOpeningStep(
        [] { UpgradeManager::upgradeHardCodedSmartViewsToDynamicSmartViewsIfNecessary(); });
    auto allViews = [] {
        size_t count = 0;
        for (const auto& view : ContextManagement::sharedInstance()->getAllSmartViews())
            if (view->categoryId().value_or("") == "ALLCARDS") ++count;
        return count;
    };
    ASSERT_EQ(allViews(), 0u);
    for (int opening = 0; opening < 2; ++opening) {
        // 99 cannot be a real count here. It is set anew for each opening and stays if the
        // completion does not run or gets no store.
        size_t seenByCompletion = 99;
        // The count is taken inside the completion, which shows what the caller sees at that
        // moment. The local is captured by reference and checked right after, so the completion
        // has to run before this call returns.
        ContextObjectFactory::fileContextSmartViews(
            [&](const std::shared_ptr<ContextObject>& store) { seenByCompletion = store ? allViews() : 99; });
        // 0 would mean that the step ran too late, 2 on the second opening that it ran twice.
        EXPECT_EQ(seenByCompletion, 1u) << "opening " << opening;
    }
    EXPECT_TRUE(defaults->boolForKey(UpgradeManager::kSmartViewsUpgradeKey));
    // The step is set on the factory, not on the fixture, so it is taken out again before other
    // tests open the store.
    ContextObjectFactory::setSmartViewsOpeningStep(nullptr);
}

}  // namespace
}  // namespace kestrin::test
