#include <cmath>
#include <set>

#include "crypto/NSError+Encryption.h"
#include "items/ItemErrors.h"
#include "store/ContextKeyInteractionController.h"
#include "store/TYPE.h"
#include "store/Vault.h"
#include "tests/items/ItemsFixture.h"

namespace kestrin::test {
namespace {

using ItemInterationControllerTest = ItemsTest;

constexpr const char* kTitle = "Kestrel Bank of Zurich";
constexpr const char* kUsername = "alice.wonderland@example.org";
constexpr const char* kPassword = "Tr0ub4dor&3-horse-battery";
constexpr const char* kURL = "https://bank.example.org/login";
constexpr const char* kCustomValue = "Memorable answer: Ravioli";

bool fileHolds(const std::filesystem::path& path, const std::string& text) {
    auto bytes = platform::NSFileManager::contentsAtPath(path);
    if (!bytes) return false;
    return std::string(bytes->begin(), bytes->end()).find(text) != std::string::npos;
}

TEST_F(ItemInterationControllerTest, AWebLoginIsCreatedFilledCommittedAndReadBackDecryptedAfterReopeningTheStore) {
    auto item = newItem();
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->isItemInCreationState());
    EXPECT_TRUE(item->isBasedUponAWebTemplate());
    EXPECT_EQ(item->deviceID(), CryptoHelper::getDeviceID());

    platform::Error error;
    EXPECT_TRUE(item->setTitle(std::string(kTitle), &error));
    EXPECT_TRUE(item->setValueForFieldName(std::string(kUsername), "Username", &error));
    EXPECT_TRUE(item->setValueForFieldName(std::string(kPassword), "Password", &error));
    EXPECT_TRUE(item->setValueForFieldName(std::string(kURL), "Url", &error));
    EXPECT_TRUE(item->setValueForFieldName(std::string(kCustomValue), "custom_Memorable", &error));
    EXPECT_TRUE(error.domain.empty()) << error.localizedDescription();

    EXPECT_EQ(item->title(), kTitle);
    EXPECT_EQ(item->getValueForFieldName("Username"), kUsername);
    EXPECT_EQ(item->mainLogin(), kUsername);
    EXPECT_EQ(item->mainPassword(), kPassword);
    EXPECT_EQ(item->mainURL(), kURL);
    ASSERT_EQ(item->customFieldInteractionControllers().size(), 1u);
    EXPECT_EQ(item->customFieldInteractionControllers()[0]->value(), kCustomValue);
    EXPECT_EQ(item->customFieldInteractionControllers()[0]->localizedFieldName(), "Memorable");

    ASSERT_TRUE(item->commitChangesWithChangeNotification(false, &error)) << error.localizedDescription();
    EXPECT_FALSE(item->isItemInCreationState());
    EXPECT_FALSE(item->hasBeenUpdated());
    const std::string itemID = *item->itemID();
    const auto databasePath = local()->dataBasePath();
    item.reset();

    // Reopen every store from disk: the values come back decrypted.
    ContextManagement::resetSharedInstance();
    ContextManagement::sharedInstance()->startAllDB();
    auto reopened = ItemInterationController::initWithItem(
        ContextManagement::sharedInstance()->itemInContextWithItemID(*local(), itemID));
    ASSERT_TRUE(reopened->dbItem());
    EXPECT_EQ(reopened->title(), kTitle);
    EXPECT_EQ(reopened->getValueForFieldName("Username"), kUsername);
    EXPECT_EQ(reopened->getValueForFieldName("Password"), kPassword);
    EXPECT_EQ(reopened->getValueForFieldName("Url"), kURL);
    ASSERT_EQ(reopened->customFieldInteractionControllers().size(), 1u);
    EXPECT_EQ(reopened->customFieldInteractionControllers()[0]->value(), kCustomValue);
    EXPECT_EQ(reopened->categoryID(), kCategoryID);
    EXPECT_EQ(reopened->status(), OK);

    // The web-form value of the page's "password" input carries the same secret.
    auto webPassword = reopened->getWebFieldInteractionControllerForFieldName("Password");
    ASSERT_TRUE(webPassword);
    EXPECT_EQ(webPassword->value(), kPassword);

    // On disk only ciphertext: no clear title or value anywhere in the database.
    ASSERT_TRUE(std::filesystem::exists(databasePath));
    for (const char* secret : {kTitle, kUsername, kPassword, kURL, kCustomValue, "Ravioli", "troub"})
        EXPECT_FALSE(fileHolds(databasePath, secret)) << secret;
    auto stored = reopened->dbItem();
    for (const auto& row : stored->FIELD_VALUES()) {
        if (auto content = row->ENC_STRING_CONTENT()) {
            EXPECT_EQ(content->size() % 16, 0u) << row->FIELD_NAME().value_or("");
        }
    }
}

TEST_F(ItemInterationControllerTest, CreationCopiesTheTemplateAndPlacesTheItemJustPastTheCategorysHighestOrder) {
    auto existing = newItem(kNoteTemplate);
    ASSERT_TRUE(existing);
    existing->setOrder(3.7);
    ASSERT_TRUE(existing->commitChangesWithChangeNotification(false));

    auto email = newItem(kEmailTemplate);
    ASSERT_TRUE(email);
    auto record = email->dbItem();
    auto templateItem = configItem(kEmailTemplate);
    EXPECT_EQ(record->ITEM_ID(), record->itemIdAtCreation());
    EXPECT_EQ(record->ITEM_ID()->size(), 36u);
    EXPECT_EQ(record->TEMPLATE_ITEMNAME(), kEmailTemplate);
    EXPECT_EQ(record->CONFIG_TYPENAME(), "EmailAccount");
    EXPECT_EQ(record->XIB_NAME(), templateItem->XIB_NAME());
    EXPECT_EQ(record->defaultIcon(), templateItem->defaultIcon());
    EXPECT_EQ(record->CAT_NAME(), kCategoryID);
    EXPECT_EQ(record->STATUS(), 0);
    EXPECT_TRUE(record->CREATED_DATE());
    EXPECT_EQ(email->getBackgroundImageFile(), "CardBackground_WT_EmailAccount.jpg");
    // A generic template ("0-GENERIC") leaves the title empty; its prefilled
    // values are copied, encrypted for this device.
    EXPECT_EQ(email->title().value_or(""), "");
    EXPECT_EQ(email->getValueForFieldName("Incoming Port"), "993");
    EXPECT_EQ(email->getValueForFieldName("Outgoing Port"), "587");
    EXPECT_EQ(record->ENCRYPT_DEVICE(), CryptoHelper::getDeviceID());
    // The configuration store was only read.
    EXPECT_FALSE(config()->moc()->hasChanges());

    // Between 1.01 and 2.00 past the highest order (3), in hundredths; the three orders agree.
    const double order = email->order();
    EXPECT_GT(order, 4.0);
    EXPECT_LE(order, 5.0);
    EXPECT_NEAR(order * 100.0, std::round(order * 100.0), 1e-6);
    EXPECT_EQ(email->allOrder(), order);
    EXPECT_EQ(email->favoriteOrder(), order);

    // A second item made before any commit still lands past the first one's category maximum.
    auto next = newItem(kNoteTemplate);
    EXPECT_GT(next->order(), std::floor(order) + 1.0);

    // A specific template gives its own title.
    configItem(kCreditCardTemplate)->setPREVIEW_SECTION(std::string("1-SPECIFIC"));
    EXPECT_EQ(newItem(kCreditCardTemplate)->title(), "Credit Card");
}

TEST_F(ItemInterationControllerTest, CreationWithoutTheDataKeyMakesNothingAndWithoutCategoryIsReported) {
    Vault::app()->dataKeys()->setAvailableKeys(std::make_shared<DataKeyFactory::KeyMap>());
    const size_t before = ContextManagement::sharedInstance()->itemCountInContext(*local(), nullptr);
    EXPECT_FALSE(newItem());
    // The record inserted for it is gone again: nothing half-made can be saved.
    EXPECT_EQ(ContextManagement::sharedInstance()->itemCountInContext(*local(), nullptr), before);
    EXPECT_FALSE(local()->moc()->hasChanges());

    EXPECT_FALSE(ItemInterationController::createNewItemInterationControllerIntoCatIC(nullptr, templateIC()));
    ASSERT_FALSE(ErrorManagement::recordedReports().empty());
    EXPECT_EQ(ErrorManagement::recordedReports().back().message, "categoryIC cannot be null at itemcreation time");
}

TEST_F(ItemInterationControllerTest, WithEncryptionOffForTheSizeTheItemIsStoredClear) {
    platform::NSUserDefaults::standardUserDefaults()->setObject(platform::Value(1), "SettingEncryptionSizeLimit");
    auto item = ItemInterationController::createNewItemInterationControllerIntoCatICUsingTemplateWithFileSize(
        categoryIC(), templateIC(), 2 * 1024 * 1024);
    ASSERT_TRUE(item);
    EXPECT_FALSE(item->dbItem()->ENCRYPT_DEVICE());
    EXPECT_FALSE(item->isProtectedByEncryption());
    EXPECT_TRUE(item->isEncryptionKeyAvailable());
    EXPECT_TRUE(item->setValueForFieldName(std::string("clear text"), "Username"));
    EXPECT_EQ(platform::toString(*valueRow(*item->dbItem(), "Username")->ENC_STRING_CONTENT()), "clear text");
}

// The key record a new item's creation saves first can be made ahead of a
// run of creations: saved at once, and only for items whose files are
// encrypted; a category without store makes nothing.
TEST_F(ItemInterationControllerTest, TheKeyRecordOfNewItemsIsSavedAheadOnlyForEncryptedFiles) {
    const auto record = local()->dataKeyDirectory() / (CryptoHelper::getDeviceID() + ".plist");
    ASSERT_FALSE(std::filesystem::exists(record)) << "the fixture's store has no record of this device yet";
    ItemInterationController::makeKeyRecordForNewItemsIntoCatIC(nullptr, 0);

    platform::NSUserDefaults::standardUserDefaults()->setObject(platform::Value(1), "SettingEncryptionSizeLimit");
    ItemInterationController::makeKeyRecordForNewItemsIntoCatIC(categoryIC(), 2 * 1024 * 1024);
    EXPECT_FALSE(std::filesystem::exists(record)) << "files of that size stay clear";

    ItemInterationController::makeKeyRecordForNewItemsIntoCatIC(categoryIC(), 0);
    EXPECT_TRUE(std::filesystem::exists(record));
    EXPECT_FALSE(local()->moc()->hasChanges()) << "saved at once";
    EXPECT_TRUE(ContextKeyInteractionController::contextKeyForDeviceID(CryptoHelper::getDeviceID(), *local()));
    // An item made afterwards is made as before.
    auto item = newItem();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->deviceID(), CryptoHelper::getDeviceID());
}

TEST_F(ItemInterationControllerTest, AnEditThatCannotBeEncryptedIsRefusedAndTheStoredValueStays) {
    auto item = newItem();
    ASSERT_TRUE(item->setValueForFieldName(std::string("first secret"), "Password"));
    ASSERT_TRUE(item->setTitle(std::string("Kept title")));
    const auto storedValue = valueRow(*item->dbItem(), "Password")->ENC_STRING_CONTENT();
    const auto storedTitle = item->dbItem()->ENC_ITEM_NAME();

    // The vault locks during the edit.
    Vault::app()->dataKeys()->removeDataKeyFromMemory();
    platform::Error error;
    EXPECT_FALSE(item->setValueForFieldName(std::string("second secret"), "Password", &error));
    EXPECT_EQ(error.domain, ItemErrors::kDomain);
    EXPECT_EQ(error.code, ItemErrors::kValueNotEncrypted);
    EXPECT_EQ(valueRow(*item->dbItem(), "Password")->ENC_STRING_CONTENT(), storedValue);

    error = {};
    auto field = item->getFieldInteractionControllerForFieldName("Password");
    EXPECT_FALSE(item->setValueForFieldIC(std::string("third secret"), *field, &error));
    EXPECT_EQ(error.code, ItemErrors::kValueNotEncrypted);
    EXPECT_EQ(valueRow(*item->dbItem(), "Password")->ENC_STRING_CONTENT(), storedValue);

    error = {};
    EXPECT_FALSE(item->setTitle(std::string("New title"), &error));
    EXPECT_EQ(error.code, ItemErrors::kValueNotEncrypted);
    EXPECT_EQ(item->dbItem()->ENC_ITEM_NAME(), storedTitle);

    // Unlocked again: the kept values read back.
    unlockWithKeys({{CryptoHelper::getDeviceID(), kThisDeviceKey}});
    EXPECT_EQ(item->getValueForFieldName("Password"), "first secret");
    EXPECT_EQ(item->title(), "Kept title");

    // The empty text still clears a value, with or without the key.
    Vault::app()->dataKeys()->removeDataKeyFromMemory();
    EXPECT_TRUE(item->setValueForFieldName(std::string(), "Password"));
    EXPECT_FALSE(valueRow(*item->dbItem(), "Password")->ENC_STRING_CONTENT());
}

TEST_F(ItemInterationControllerTest, IdentityIsCopiedOnFirstUseAndKeptAfterTheRecordGoes) {
    auto item = newItem();
    ASSERT_TRUE(item->commitChangesWithChangeNotification(false));
    const auto id = item->itemID();
    const auto device = item->deviceID();
    EXPECT_TRUE(item->isEqual(*ItemInterationController::initWithItem(item->dbItem())));
    EXPECT_FALSE(item->isEqual(*ItemInterationController::init()));

    EXPECT_TRUE(item->deleteItem());
    EXPECT_TRUE(item->mustBeDeleted());
    EXPECT_TRUE(item->requiereCategoryCountRegeneration());
    ASSERT_TRUE(item->commitChangesWithChangeNotification(false));
    EXPECT_TRUE(item->hasBeenDeleted());
    EXPECT_TRUE(item->informationIsNotAvailable());
    EXPECT_EQ(item->itemID(), id);
    EXPECT_EQ(item->deviceID(), device);
    // Readers of an unavailable controller answer nothing.
    EXPECT_FALSE(item->title());
    EXPECT_FALSE(item->categoryID());
    EXPECT_EQ(item->order(), 0.0);
    EXPECT_FALSE(item->isFavorite());
    EXPECT_FALSE(item->setFavorite(true));
    EXPECT_FALSE(item->getValueForFieldName("Username"));
    EXPECT_FALSE(item->commitChangesWithChangeNotification(true));
    EXPECT_FALSE(ContextManagement::sharedInstance()->itemInContextWithItemID(*local(), *id));
}

TEST_F(ItemInterationControllerTest, TitleRules) {
    auto item = newItem(kNoteTemplate);
    ASSERT_TRUE(item->commitChangesWithChangeNotification(false));
    EXPECT_FALSE(item->setTitle(item->title()));
    EXPECT_FALSE(item->hasBeenUpdated());

    struct Case {
        const char* path;
        const char* title;
    };
    for (const Case& c :
         {Case{"/tmp/Report.pdf", "Report"}, Case{"a.pdf.pdf", "a"}, Case{"photos/pictureFromLibrairy.jpg", ""},
          Case{"notes", "notes"}, Case{"x/Holiday.2019.jpeg", "Holiday.2019"}}) {
        item->setTitleFromFilePath(c.path);
        EXPECT_EQ(item->title().value_or(""), c.title) << c.path;
    }

    // A template's title is a localisation key; a default item's is its type's name.
    EXPECT_EQ(templateIC(kWebLoginTemplate)->title(), "Web Login");
    auto defaultItem = ItemInterationController::initWithItem(templateIC()->DefaultConfigItem());
    EXPECT_TRUE(defaultItem->isDefaultConfig());
    EXPECT_EQ(defaultItem->title(), "WebLogin");
    EXPECT_TRUE(templateIC()->isTemplateConfig());
    EXPECT_EQ(templateIC()->structureID(), kWebLoginTemplate);
    EXPECT_EQ(item->structureID(), kNoteTemplate);
    EXPECT_EQ(item->defaultTemplateTitle(), "Note");

    // Title to edit at the next edition.
    item->setTitleMustBeEditedOnNextEdition(true);
    EXPECT_TRUE(item->titleMustBeEditedOnNextEdition());
    item->setTitleMustBeEditedOnNextEdition(false);
    EXPECT_EQ(item->dbItem()->STATUS(), 1);
}

TEST_F(ItemInterationControllerTest, XIBNameAndItsUpgrade) {
    EXPECT_EQ(ItemInterationController::upgradeXibNameFor("PlatinumCreditCard"), "NormalCreditCard");
    EXPECT_EQ(ItemInterationController::upgradeXibNameFor("Login"), "Login");
    auto item = newItem();
    EXPECT_EQ(item->XIBName(), "Login");
    item->dbItem()->setXIB_NAME(std::string("PlatinumCreditCard"));
    EXPECT_EQ(item->XIBName(), "NormalCreditCard");
    item->dbItem()->setXIB_NAME(std::string());
    // Empty: the type's layout (a user-store item has no type link).
    EXPECT_FALSE(item->XIBName());
    EXPECT_EQ(templateIC()->XIBName(), "Login");
}

TEST_F(ItemInterationControllerTest, AnOlderItemNamingItsTemplateByTitleIsUpgradedToTheIdentifier) {
    auto item = newItem(kNoteTemplate);
    item->dbItem()->setTEMPLATE_ITEMNAME(std::string("Note"));
    ASSERT_TRUE(item->commitChangesWithChangeNotification(false));
    auto reopened = ItemInterationController::initWithItem(item->dbItem());
    auto found = reopened->TemplateConfigItem();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->ITEM_ID(), kNoteTemplate);
    EXPECT_EQ(reopened->dbItem()->TEMPLATE_ITEMNAME(), kNoteTemplate);
    EXPECT_FALSE(local()->moc()->hasChanges());  // the upgrade was committed at once

    reopened->dbItem()->setTEMPLATE_ITEMNAME(std::string("No Such Template"));
    EXPECT_FALSE(ItemInterationController::initWithItem(reopened->dbItem())->TemplateConfigItem());
}

TEST_F(ItemInterationControllerTest, TheGenericPictureTemplateGivesAnEmptyTitle) {
    ASSERT_TRUE(ItemInterationController::getSpecificItemGenericPicture());
    auto item = ItemInterationController::createNewItemInterationControllerGenericIntoCatIC(categoryIC());
    ASSERT_TRUE(item);
    EXPECT_EQ(item->title().value_or(""), "");
    EXPECT_FALSE(item->dbItem()->ENC_ITEM_NAME());
    EXPECT_EQ(item->XIBName(), "Generic_Picture");
    EXPECT_FALSE(item->isBasedUponAWebTemplate());
    EXPECT_TRUE(item->webFormFieldInteractionControllers().empty());
}

}  // namespace
}  // namespace kestrin::test
