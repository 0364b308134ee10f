// Items made through the factory of one vault are sealed with that vault's
// keys, written to its stores and read back through it alone, beside a second
// vault in the same process.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "crypto/CryptoHelper.h"
#include "crypto/DataKeyFactory.h"
#include "items/ItemICFactory.h"
#include "items/ItemInterationController.h"
#include "items/ItemServices.h"
#include "items/ItemStatusManager.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/coredata/NSPredicate.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/EncFileManagement.h"
#include "store/ITEM.h"
#include "store/StoreDataModel.h"
#include "store/Vault.h"
#include "tests/support/StoreFolderTest.h"
#include "tests/support/StoreStack.h"

namespace kestrin {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTitle = "Bank card";
constexpr const char* kCategoryID = "CAT-1";

// One unlocked vault on a folder of the test, with the services its items
// are made with.
struct OpenVault {
    std::shared_ptr<Vault> vault;
    std::shared_ptr<const ItemServices> services;

    fs::path userStore() const { return vault->storesFolder() / "UserKestrin.sqlite"; }

    // Opens the vault's store file afresh and enters it, started, in the
    // vault's registry (in place of the one entered before).
    std::shared_ptr<ContextObject> openStore(test::Stack& stack) const {
        if (auto open = vault->stores()->availableContextWithName(ContextManagement::kTestContextName))
            open->releaseMoc();
        stack = test::openStack(userStore(), StoreDataModel::makeUserKestrin());
        auto store = ContextObject::contextWithName(ContextManagement::kTestContextName);
        vault->stores()->registerPersistentStoreCoordinator(stack.coordinator, *store, true);
        vault->stores()->registerManagedObjectContext(stack.context, store);
        return store;
    }
};

class ItemVaultTest : public test::StoreFolderTest {
protected:
    static OpenVault openVault(const fs::path& root, const std::string& passcode) {
        OpenVault open{std::make_shared<Vault>(root), nullptr};
        EXPECT_TRUE(open.vault->createKeyFile(passcode));
        EXPECT_TRUE(open.vault->unlock(passcode));
        open.services = std::make_shared<const ItemServices>(open.vault);
        return open;
    }

    // A new item of the store's category, titled and committed through a
    // controller of the vault's factory; its identifier.
    static std::string commitItem(const OpenVault& open, const std::string& id) {
        test::Stack stack;
        auto store = open.openStore(stack);
        auto record = std::dynamic_pointer_cast<ITEM>(stack.context->insertNewObjectForEntityForName(ITEM::kEntityName));
        record->setITEM_ID(id);
        record->setCAT_NAME(std::string(kCategoryID));
        record->setSTATUS(ItemInterationController::kStatusInCreation);
        auto item = ItemICFactory(open.services).ItemInterationControllerWithItem(record);
        EXPECT_EQ(item->context(), store);
        item->setDeviceID(CryptoHelper::getDeviceID());
        platform::Error error;
        EXPECT_TRUE(item->setTitle(std::string(kTitle), &error)) << error.localizedDescription();
        EXPECT_TRUE(item->commitChangesWithChangeNotification(false, &error)) << error.localizedDescription();
        store->releaseMoc();
        return id;
    }

    // The record of that identifier in the vault's store file, read afresh.
    static std::shared_ptr<ITEM> storedRecord(const OpenVault& open, const std::string& id, test::Stack& stack) {
        open.openStore(stack);
        auto found = ContextManagement::itemInManagedObject(
            stack.context, platform::NSPredicate::predicateWithFormat("ITEM_ID == %@", {platform::Value(id)}), {});
        return found && found->size() == 1 ? found->front() : nullptr;
    }
};

TEST_F(ItemVaultTest, AnItemSavedThroughOneVaultsFactoryReadsBackThroughThatVaultOnly) {
    const DataKeyFactory::Keys processKeys = Vault::app()->dataKeys()->availableKeys();
    const OpenVault a = openVault(root() / "vault-a", "alpha-code");
    const OpenVault b = openVault(root() / "vault-b", "bravo-code");
    commitItem(a, "item-a");

    test::Stack readA, readB;
    auto record = storedRecord(a, "item-a", readA);
    ASSERT_TRUE(record);
    // Sealed with the vault's own key for this device, which the other vault does not hold.
    EXPECT_EQ(record->ENCRYPT_DEVICE(), CryptoHelper::getDeviceID());
    EXPECT_EQ(a.vault->files()->decryptDataWithDeviceRef(record->ENC_ITEM_NAME(), record->ENCRYPT_DEVICE()), kTitle);
    EXPECT_NE(b.vault->files()->decryptDataWithDeviceRef(record->ENC_ITEM_NAME(), record->ENCRYPT_DEVICE()), kTitle);

    // Read back through its vault's factory: the title, from the vault's store.
    auto mine = ItemICFactory(a.services).ItemInterationControllerWithItem(record);
    EXPECT_FALSE(mine->informationIsNotAvailable());
    EXPECT_EQ(mine->title(), kTitle);
    EXPECT_EQ(mine->status(), uint32_t(OK));

    // The other vault's factory knows neither the store nor the key.
    auto theirs = ItemICFactory(b.services).ItemInterationControllerWithItem(record);
    EXPECT_FALSE(theirs->context());
    EXPECT_TRUE(theirs->informationIsNotAvailable());
    EXPECT_FALSE(theirs->title());
    // Nor does its own store hold the item.
    EXPECT_FALSE(storedRecord(b, "item-a", readB));

    // Locking the vault the item belongs to leaves its title unread; the
    // process's keys were never touched.
    a.vault->release();
    EXPECT_FALSE(mine->isEncryptionKeyAvailable());
    EXPECT_EQ(mine->title(), "");
    EXPECT_EQ(Vault::app()->dataKeys()->availableKeys(), processKeys);
}

}  // namespace
}  // namespace kestrin
