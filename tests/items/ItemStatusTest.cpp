/*
 * Tests how an item's status, and the error given when it cannot be opened, follow from the keys
 * in the vault, the store it lives in and the state of the thumbnail manager. Items are written
 * straight into a store's records under a chosen device's key, and the key set is then changed, so
 * the same record is read with and without its key. The status gives the broad case, while the
 * error code tells apart cases that share a status. Thumbnail states are set on the shared manager
 * directly, with no drawing involved.
 */
#include "crypto/NSError+Encryption.h"
#include "store/ContextObjectFactory.h"
#include "store/EncFileManagement.h"
#include "store/Vault.h"
#include "tests/items/ItemsFixture.h"

namespace kestrin::test {
namespace {

constexpr const char* kForeignDevice = "FOREIGN-DEVICE-0001";
constexpr const char* kForeignKey = "fedcba9876543210FEDCBA9876543210";

class ItemStatusTest : public ItemsTest {
protected:
    // A committed item of the store, written by `device` with its key (title
    // and a "Username" value), then the vault left with this device's key only.
    std::shared_ptr<ItemInterationController> itemWrittenBy(const std::shared_ptr<ContextObject>& store,
                                                            const std::string& device, const std::string& key) {
        // The writing device's key must be present while the texts are encrypted. If that device
        // is this one, the caller passes this device's key, so both entries agree.
        unlockWithKeys({{CryptoHelper::getDeviceID(), kThisDeviceKey}, {device, key}});
        auto record = std::dynamic_pointer_cast<ITEM>(store->moc()->insertNewObjectForEntityForName(ITEM::kEntityName));
        record->setITEM_ID(CryptoHelper::getUUID());
        record->setCAT_NAME(std::string(kCategoryID));
        record->setXIB_NAME(std::string("Login"));
        record->setCONFIG_TYPENAME(std::string("WebLogin"));
        record->setSTATUS(1);
        // Has to match the device used in the two encrypt calls below, or the record would name
        // one key while its texts need another.
        record->setENCRYPT_DEVICE(device);
        record->setCREATED_DATE(platform::Date::fromTimeIntervalSince1970(1.5e9));
        auto crypt = Vault::app()->files();
        record->setENC_ITEM_NAME(crypt->encryptStringForDeviceRef(std::string("Their title"), device));
        auto value = std::dynamic_pointer_cast<FIELD_VALUE>(
            store->moc()->insertNewObjectForEntityForName(FIELD_VALUE::kEntityName));
        value->setFIELD_NAME(std::string("Username"));
        value->setTYPE(std::string("UserName"));
        value->setENC_STRING_CONTENT(crypt->encryptStringForDeviceRef(std::string("their login"), device));
        record->addFIELD_VALUESObject(value);
        save(*store);
        // This set replaces the earlier one, so a foreign key is gone from here on. A test that
        // wants to read the item must unlock again with that key.
        unlockWithKeys({{CryptoHelper::getDeviceID(), kThisDeviceKey}});
        return ItemInterationController::initWithItem(record);
    }

    static std::shared_ptr<ContextObject> testStore() {
        std::shared_ptr<ContextObject> opened;
        // The result stays null unless the callback has run by the time the call returns, so
        // callers check it before use.
        ContextObjectFactory::fileContextTest([&](auto store) { opened = store; });
        return opened;
    }
};

TEST_F(ItemStatusTest, AnItemOfAnUnknownDeviceAnswersTheErrorOfItsCase) {
    auto local = ItemsTest::local();
    auto test = testStore();
    ASSERT_TRUE(test);
    // The table below relies on the two stores differing in this flag, as it decides which error a
    // foreign item gets.
    ASSERT_TRUE(local->synchronized());
    ASSERT_FALSE(test->synchronized());

    struct Case {
        const char* what;
        std::shared_ptr<ContextObject> store;
        std::string device;
        bool vaultUnlocked;
        uint32_t status;
        long code;
    };
    // The first three cases share the status MissingKey and differ only in the code. This device's
    // own key missing asks for a restart, a foreign item in a synchronised store asks the user to
    // authenticate, and one in an unsynchronised store reports the device. A locked vault has a
    // status of its own.
    const std::vector<Case> cases = {
        {"this device's item, its key gone", local, CryptoHelper::getDeviceID(), true, MissingKey,
         Encryption::ZMErrorNoEncryptionKeyAvailableNeedRestart},
        {"another device's item in a synchronised store", local, kForeignDevice, true, MissingKey,
         Encryption::ZMErrorUserNeedToAuthenticate},
        {"another device's item in a store of this device", test, kForeignDevice, true, MissingKey,
         Encryption::ZMErrorNoEncryptionKeyAvailableForDevice},
        {"any item while the vault is locked", local, kForeignDevice, false, UnknownAsNotAuthenticated,
         Encryption::ZMErrorNotAuthenticatedNeedRestart},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string key = c.device == CryptoHelper::getDeviceID() ? kThisDeviceKey : kForeignKey;
        auto item = itemWrittenBy(c.store, c.device, key);
        // The helper leaves this device's key in the vault. Swapping it for the foreign one gives
        // a vault that is unlocked but lacks the key this item needs.
        if (c.device == CryptoHelper::getDeviceID()) unlockWithKeys({{kForeignDevice, kForeignKey}});
        if (!c.vaultUnlocked) Vault::app()->dataKeys()->removeDataKeyFromMemory();

        EXPECT_FALSE(item->isEncryptionKeyAvailable());
        EXPECT_EQ(item->status(), c.status);
        platform::Error error;
        EXPECT_FALSE(item->canItemBeOpen(&error));
        EXPECT_EQ(error.domain, Encryption::ZMErrorDomain);
        EXPECT_EQ(error.code, c.code);
        EXPECT_FALSE(error.userInfo[Encryption::kErrorMessageKey].stringOr().empty());
        // Here the message must name the device, so that the user can tell whose key is missing.
        if (c.code == Encryption::ZMErrorNoEncryptionKeyAvailableForDevice) {
            const std::string message = error.userInfo[Encryption::kErrorMessageKey].stringOr();
            EXPECT_NE(message.find(kForeignDevice), std::string::npos) << message;
        }

        // Its content reads as nothing, without a crash, and cannot be overwritten.
        EXPECT_EQ(item->title(), "");
        EXPECT_FALSE(item->getValueForFieldName("Username"));
        EXPECT_FALSE(item->mainLogin());
        EXPECT_FALSE(item->mainPassword());
        EXPECT_FALSE(item->contains(std::string("their")));
        EXPECT_TRUE(item->fullTextSearchWithString("their login").empty());
        // The encrypted text is compared, since it cannot be decrypted here. If it is unchanged
        // after the refused write, the record was not touched.
        const auto stored = valueRow(*item->dbItem(), "Username")->ENC_STRING_CONTENT();
        platform::Error refused;
        EXPECT_FALSE(item->setValueForFieldName(std::string("mine"), "Username", &refused));
        EXPECT_FALSE(refused.domain.empty());
        EXPECT_EQ(valueRow(*item->dbItem(), "Username")->ENC_STRING_CONTENT(), stored);
        // Follows the store alone: true for the three cases in the synchronised store, even for
        // this device's own item and the locked vault, and false for the test store.
        EXPECT_EQ(item->needUserToAuthenticate(), c.store->synchronized());
        EXPECT_EQ(item->dataAvailability(nullptr), 1);
    }
}

TEST_F(ItemStatusTest, WithTheKeyTheItemOpensAndErrorsAlreadyGivenAreKept) {
    auto item = itemWrittenBy(local(), kForeignDevice, kForeignKey);
    // The helper has taken the foreign key away again, so it is put back before reading.
    unlockWithKeys({{CryptoHelper::getDeviceID(), kThisDeviceKey}, {kForeignDevice, kForeignKey}});
    EXPECT_EQ(item->status(), OK);
    EXPECT_TRUE(item->canItemBeOpen(nullptr));
    EXPECT_EQ(item->title(), "Their title");
    EXPECT_EQ(item->getValueForFieldName("Username"), "their login");
    EXPECT_EQ(item->dataAvailability(nullptr), 0);
    // With the key present the answer is 0 without a check and 2 when the given check says no.
    // Without the key it is 1, as in the cases above.
    EXPECT_EQ(item->dataAvailability([](const ItemInterationController&) { return false; }), 2);

    // An error already in the out-parameter is kept.
    Vault::app()->dataKeys()->removeDataKeyFromMemory();
    unlockWithKeys({{CryptoHelper::getDeviceID(), kThisDeviceKey}});
    platform::Error earlier("Earlier", 9);
    EXPECT_FALSE(item->canItemBeOpen(&earlier));
    EXPECT_EQ(earlier.domain, "Earlier");
    // Still answers true for the missing key although it leaves the error alone, so the return
    // value has to be read and not the error.
    EXPECT_TRUE(item->errorMissingKey(&earlier));
    EXPECT_EQ(earlier.code, 9);
}

TEST_F(ItemStatusTest, AnItemInCreationOpensEvenWithoutItsKey) {
    auto item = newItem();
    // The item has not been committed yet, and that lets it open with no key in memory, where the
    // stored items above are refused.
    Vault::app()->dataKeys()->removeDataKeyFromMemory();
    EXPECT_TRUE(item->canItemBeOpen(nullptr));
}

TEST_F(ItemStatusTest, ThumbnailDrawingAndItsErrorsShowInTheStatus) {
    auto item = newItem();
    ASSERT_TRUE(item->commitChangesWithChangeNotification(false));
    auto manager = ItemStatusManager::sharedInstance();

    // A second controller on the same record is put in the slot, so the status has to recognise
    // the item by its record and not by the controller object.
    manager->setThumbnailItemICBeeingGenerated(ItemInterationController::initWithItem(item->dbItem()));
    EXPECT_EQ(item->status(), CacheThumbnailGenerating);
    EXPECT_FALSE(item->canItemBeDeleted());
    platform::Error error;
    EXPECT_FALSE(item->canItemBeOpen(&error));
    // Opening is refused without an error being filled in. A caller that looks only at the error
    // would take this for success.
    EXPECT_TRUE(error.domain.empty());

    // The slot is emptied before the error is registered, so that each state is seen on its own.
    manager->setThumbnailItemICBeeingGenerated(nullptr);
    manager->registerInErrorItem(true, *item->itemID());
    EXPECT_EQ(item->status(), CacheThumbnailErrorInGeneration);
    // An item with a failed drawing can be deleted but not opened, whereas one being drawn can be
    // neither.
    EXPECT_TRUE(item->canItemBeDeleted());
    EXPECT_FALSE(item->canItemBeOpen(&error));
    EXPECT_TRUE(error.domain.empty());

    manager->registerInErrorItem(false, *item->itemID());
    EXPECT_EQ(item->status(), OK);
    // Registered again to try the second way out: the call above cleared a single item, the reset
    // drops the whole register.
    manager->registerInErrorItem(true, *item->itemID());
    manager->resetItemInError();
    EXPECT_EQ(item->status(), OK);
    EXPECT_TRUE(item->canItemBeMoved());
    EXPECT_TRUE(item->canItemBeUpdated());
}

// Codes without a name give an empty text. The three tried, 0, 3 and 99, each lie right beside a
// named code.
TEST_F(ItemStatusTest, StatusNames) {
    const std::vector<std::pair<uint32_t, std::string>> names = {{1, "UnknownAsNotAuthenticated"},
                                                                 {2, "MissingKey"},
                                                                 {60, "CacheThumbnailNeedToBeGenerated"},
                                                                 {61, "CacheThumbnailGenerating"},
                                                                 {62, "CacheThumbnailErrorInGeneration"},
                                                                 {100, "OK"},
                                                                 {0, ""},
                                                                 {3, ""},
                                                                 {99, ""}};
    for (const auto& [status, name] : names) EXPECT_EQ(ItemStatusManager::descriptionForStatus(status), name) << status;
}

}  // namespace
}  // namespace kestrin::test
