/*
 * Puts the process-wide stores, vault and item singletons into a known unlocked state for each
 * test, and supplies shortcuts to build and inspect items. SetUp runs the base fixture, opens and
 * unlocks, then adds the category that categoryIC and newItem use by default. The store accessors
 * ask the shared ContextManagement on each call, so the helpers need the stores to be open.
 * newItem joins a category of the local store with a template of the configuration store. TearDown
 * clears the shared state again so that it does not reach the next test.
 */
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "crypto/CryptoHelper.h"
#include "crypto/DataKeyFactory.h"
#include "crypto/MasterKeyManagement.h"
#include "items/CategoryInteractionController.h"
#include "items/FieldInteractionController.h"
#include "items/ItemInterationController.h"
#include "items/ItemStatusManager.h"
#include "items/templates/ITEM+previewIC.h"
#include "items/templates/PreviewFactory.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/foundation/DeviceProfile.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSUserDefaults.h"
#include "store/CATEGORY.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/FIELD_VALUE.h"
#include "store/ITEM.h"
#include "store/ITEM_FIELD.h"
#include "store/ItemFileChangeDelegate.h"
#include "store/Vault.h"
#include "tests/store/StoreRegistryFixture.h"

namespace kestrin::test {

// A fresh device with the stores open as at launch (the configuration store
// seeded from the shipped database), the vault unlocked with a data key for
// this device, the device's packs offered, and one category in the local store.
class ItemsTest : public StoreRegistryTest {
protected:
    // Template identifiers of the seed.
    static constexpr const char* kWebLoginTemplate = "607829D8-6B70-45E2-9E25-6C4CFEC31114";
    static constexpr const char* kEmailTemplate = "1CD538CD-90F0-4451-9D01-61C27AF3AA19";
    static constexpr const char* kCreditCardTemplate = "61C518DA-807D-485C-9D30-F9D098F65C5C";
    static constexpr const char* kNoteTemplate = "6684CE90-585C-43B5-B6FD-C28F6F84B4EE";
    static constexpr const char* kThisDeviceKey = "0123456789abcdef0123456789ABCDEF";
    static constexpr const char* kCategoryID = "CAT-1";

    void SetUp() override {
        StoreRegistryTest::SetUp();
        openUnlockedVault();
        addCategory(*local(), kCategoryID, 1.0);
        save(*local());
    }
    // The stores opened from the device's files as at launch, and the vault unlocked.
    static void openUnlockedVault() {
        resetItemState();
        offerPacks({"International"});
        setMainPasswordType(kPasswordType);
        ContextManagement::sharedInstance()->startAllDB();
        // Has to follow startAllDB, because local() is one of the stores opened there.
        local()->loadContextMasterKeyInMemoryWithUserPassword(kPasscode);
        // Unlocked: a master key and this device's data key in memory.
        Vault::app()->masterKeys()->setMasterKey(vaultMasterKey(kPasscode, "salt"));
        // Data keys are given by device identifier. A test can call this again with an empty map
        // to make stored documents unreadable while the stores stay open.
        unlockWithKeys({{CryptoHelper::getDeviceID(), kThisDeviceKey}});
    }
    void TearDown() override {
        Vault::app()->masterKeys()->unloadMasterKeyFromMemory();
        resetItemState();
        // Undoes setIdiom: the current profile is process-wide and would otherwise carry over into
        // later tests.
        platform::DeviceProfile::setCurrent(platform::DeviceProfile{});
        StoreRegistryTest::TearDown();
    }

    // Runs both before the stores open and at teardown, so a test starts without the singletons,
    // status sources or file delegate of an earlier one, even one from another fixture.
    static void resetItemState() {
        ItemStatusManager::resetSharedInstance();
        PreviewFactory::resetSharedInstance();
        ItemInterationController::setICloudStatusSource(nullptr);
        ItemInterationController::setDropboxStatusSource(nullptr);
        ItemFileChangeDelegate::setShared(nullptr);
    }

    static void offerPacks(const std::vector<std::string>& packs) {
        platform::Value::Array list;
        for (const auto& pack : packs) list.emplace_back(pack);
        platform::NSUserDefaults::standardUserDefaults()->setObject(platform::Value(list),
                                                                    previewIC::kLocalizationsKey);
    }

    static std::shared_ptr<ContextObject> local() {
        return ContextManagement::sharedInstance()->availableDefaultContext();
    }
    static std::shared_ptr<ContextObject> config() {
        return ContextManagement::sharedInstance()->availableConfigContext();
    }

    static std::shared_ptr<CategoryInteractionController> categoryIC(const std::string& id = kCategoryID,
                                                                     std::shared_ptr<ContextObject> store = nullptr) {
        // A null store means the local one; pass another store to find a category that lives
        // there.
        if (!store) store = local();
        auto categories = ContextManagement::sharedInstance()->categoryInContextFile(
            *store, platform::NSPredicate::predicateWithFormat("categoryId == %@", {platform::Value(id)}));
        // No result and an empty result both give nullptr, which callers must check. With several
        // matches the first row is taken.
        if (!categories || categories->empty()) return nullptr;
        return CategoryInteractionController::CategoryInteractionControllerWithCat(categories->front());
    }

    static std::shared_ptr<ITEM> configItem(const std::string& itemID) {
        return ContextManagement::sharedInstance()->itemInContextWithItemID(*config(), itemID);
    }

    static std::shared_ptr<ItemInterationController> templateIC(const std::string& itemID = kWebLoginTemplate) {
        return ItemInterationController::initWithItem(configItem(itemID));
    }

    // A new item of the local category made from a template (not committed).
    static std::shared_ptr<ItemInterationController> newItem(const std::string& templateID = kWebLoginTemplate) {
        return ItemInterationController::createNewItemInterationControllerIntoCatIC(categoryIC(),
                                                                                    templateIC(templateID));
    }

    // Gives a template's type the website fields too, as the richer types have.
    static void addWebsiteFields(const std::string& templateID) {
        auto defaultItem = templateIC(templateID)->DefaultConfigItem();
        // A failed ASSERT returns from this helper only; the calling test carries on without the
        // added fields.
        ASSERT_TRUE(defaultItem);
        int64_t order = 97;
        for (const char* name : {"addWebsiteUrl", "addWebsiteLogin", "addWebsitePassword"}) {
            auto field = std::dynamic_pointer_cast<ITEM_FIELD>(
                config()->moc()->insertNewObjectForEntityForName(ITEM_FIELD::kEntityName));
            field->setFIELD_NAME(std::string(name));
            // Reads the order before the next line advances it: addWebsiteUrl gets 97 and
            // addWebsiteLogin 98, both "String", and addWebsitePassword gets 99 and so "Password".
            // Changing the starting number or the list of names moves the password type.
            field->setFIELD_TYPE(std::string(order == 99 ? "Password" : "String"));
            field->setORDER(order++);
            defaultItem->addFIELD_RELObject(field);
        }
    }

    // Gives the first row with the name, or nullptr when there is none. An item can hold several
    // rows of one name, so use rowsNamed to check that a row is unique.
    static std::shared_ptr<FIELD_VALUE> valueRow(const ITEM& item, const std::string& name) {
        for (const auto& row : item.FIELD_VALUES())
            if (row->FIELD_NAME() == name) return row;
        return nullptr;
    }

    static size_t rowsNamed(const ITEM& item, const std::string& name) {
        size_t count = 0;
        for (const auto& row : item.FIELD_VALUES()) count += row->FIELD_NAME() == name;
        return count;
    }

    // Starts from a default profile, so any other setting made earlier is dropped along with the
    // old idiom.
    static void setIdiom(platform::DeviceProfile::Idiom idiom) {
        platform::DeviceProfile profile;
        profile.idiom = idiom;
        platform::DeviceProfile::setCurrent(profile);
    }

    // The key-value announcements a controller makes, in order ("key" once per
    // did-change; will-changes are checked to come right before).
    struct KeyRecorder {
        std::vector<std::string> keys;
        std::vector<std::shared_ptr<platform::NotificationObserver>> tokens;
        bool priorsMatched = true;
        // The key whose will-change has arrived but whose did-change has not. One left over at the
        // end does not clear priorsMatched, so a test that cares must look here too.
        std::optional<std::string> pending;

        // The callbacks capture this recorder's address, so it must not be copied or moved after
        // this call and must outlive the announcements. All followed objects share the one pending
        // slot.
        void follow(PropertyObservable& object, const std::vector<std::string>& names) {
            for (const auto& name : names)
                tokens.push_back(object.addObserverForKey(name, [this](const std::string& key, bool prior) {
                    if (prior) {
                        // A second will-change before the first is completed counts as a mismatch,
                        // so nested changes (will a, will b, did b, did a) clear priorsMatched.
                        if (pending) priorsMatched = false;
                        pending = key;
                    } else {
                        // An empty pending differs from every key, so a did-change with no
                        // will-change before it is caught here as well. The key is still recorded.
                        if (pending != key) priorsMatched = false;
                        pending.reset();
                        keys.push_back(key);
                    }
                }));
        }
    };
};

}  // namespace kestrin::test
