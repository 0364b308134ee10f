/*
 * Reads a store tree laid out by another device and checks the records, categories, items and
 * document that come out of it. Setup unlocks with this device's key, copies the tree into a
 * store's folder and then opens that store. The first test joins the peer's key with the passcode,
 * walks from category folder to item folder, builds an object from each info plist and decrypts
 * its values with the joined key. The second test gives another passcode and shows that the form
 * still reads while its encrypted name does not.
 */
#include "store/CATEGORY+File_Representation.h"
#include "crypto/DataKeyFactory.h"
#include "store/CATEGORY.h"
#include "store/ContextKey.h"
#include "store/ContextKeyInteractionController.h"
#include "store/ContextObject+Keys.h"
#include "store/FIELD_VALUE.h"
#include "store/ITEM+File_Representation.h"
#include "store/ITEM.h"
#include "store/NSURL+category_file_representation.h"
#include "store/NSURL+context_file_representation.h"
#include "store/NSURL+file_structure.h"
#include "store/NSURL+item_file_representation.h"
#include "store/Vault.h"
#include "tests/store/StoreFilesFixture.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPeerDevice = "PEER-DEVICE-0001";
constexpr const char* kCategoryID = "7D4E1A2B-3C5D-4E6F-8091-A2B3C4D5E6F7";
constexpr const char* kItemID = "0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9";

// A store tree written by hand in the layout another device leaves in a
// shared location (tests/fixtures/store/peer-store), read as this device
// reads such a tree: key records first, then the categories and items found
// in the tree, each identified by its folder.
class PeerLayoutFixtureTest : public StoreFilesTest {
protected:
    void SetUp() override {
        StoreFilesTest::SetUp();
        setMainPasswordType(kPasswordType);
        // Just this device's key is unlocked here, so the peer's values cannot be decrypted until
        // its key record has been imported.
        unlockWithKeys({{"THIS-DEVICE", "This-device-key-0123456789abcdef"}});
        // The shell serves to learn the store's directory path; the store under test is the one
        // openStore returns.
        auto shell = ContextObject::contextWithName("DropboxPEER");
        fs::create_directories(shell->directoryPath());
        // The tree must be in place before openStore, because the record file is turned into a
        // record on opening and the first test looks that record up at once.
        fs::copy(fixtures() / "peer-store", shell->directoryPath(), fs::copy_options::recursive);
        store = openStore("DropboxPEER");
    }
    std::shared_ptr<ContextObject> store;
};

TEST_F(PeerLayoutFixtureTest, ThePeersTreeIsReadWithItsKeyRecord) {
    auto files = Vault::app()->files();

    // The record file became a record when the store opened.
    auto record = ContextKeyInteractionController::contextKeyForDeviceID(kPeerDevice, *store);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->device_description(), "Alice's iPad");
    EXPECT_EQ(record->iter_cnt(), 10000);
    // The record carries no password type, yet the import below joins it although it is given
    // kPasswordType.
    EXPECT_EQ(record->passwordType(), std::nullopt);

    // Stays empty until the completion runs, so a completion that never comes fails the check just
    // as a refusal does.
    std::optional<bool> joined;
    Keys::importContextKeysMatchingPassword(
        store, kPasscode, kPasswordType, vaultMasterKey(kPasscode, "THIS-DEVICE").span(), [&](bool ok, auto records) {
            joined = ok;
            EXPECT_EQ(records.size(), 1u);
        });
    // Checked right after the call, so the completion has to run before the import returns. The
    // decryptions below depend on the joined key, hence ASSERT.
    ASSERT_EQ(joined, true);
    EXPECT_EQ(Vault::app()->dataKeys()->getDataKeyForDevice(kPeerDevice)->toString(),
              "PeerDataKey-0123456789abcdefghij");

    auto categories = context_file_representation::categoriesFileRepresentation(store->directoryPath());
    ASSERT_EQ(categories.size(), 1u);
    // The folder is named by the identifier with c_ in front, as the path in the second test
    // spells out; categoryID gives it back without the prefix. Items do the same with i_.
    auto categoryID = category_file_representation::categoryID(categories[0]);
    ASSERT_EQ(categoryID, kCategoryID);
    auto categoryForm = file_structure::readDictCoordinated(categories[0] / "category-info.plist", false);
    ASSERT_TRUE(categoryForm);
    auto category = File_Representation::createCATEGORYFromDictionary(*categoryForm, store->moc(), categoryID);
    ASSERT_TRUE(category);
    EXPECT_EQ(category->NAME(), "Bank accounts");
    EXPECT_EQ(category->ORDER(), 2.5);
    EXPECT_EQ(category->IS_MASTER_CODE_PROTECTED(), false);
    EXPECT_EQ(category->PASSWORD_LAST_CHANGED_DATE(), platform::Date::fromTimeIntervalSince1970(1489483260));
    EXPECT_EQ(category->ENCRYPT_DEVICE(), std::nullopt);  // not read back from a form

    auto items = category_file_representation::itemsFileRepresentation(categories[0]);
    ASSERT_EQ(items.size(), 1u);
    auto itemID = item_file_representation::itemID(items[0]);
    ASSERT_EQ(itemID, kItemID);
    auto itemForm = file_structure::readDictCoordinated(items[0] / "item-info.plist", false);
    ASSERT_TRUE(itemForm);
    auto item = File_Representation::createITEMFromDictionary(*itemForm, store->moc(), *categoryID, itemID);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->ITEM_ID(), kItemID);
    EXPECT_EQ(item->CAT_NAME(), kCategoryID);
    EXPECT_EQ(item->STATUS(), 1);
    EXPECT_EQ(item->ORDER(), 3.0);
    EXPECT_EQ(item->ALL_ORDER(), 7.0);  // an integer in the file, a double in the store
    EXPECT_EQ(item->HAS_CUSTOM_BACKGROUND(), false);
    EXPECT_EQ(item->MODIFIED_DATE(), platform::Date::fromTimeIntervalSince1970(1489483613));
    // The item names the device whose key encrypted it. This reference has to go with each
    // decryption below, as it picks the peer's key instead of this device's own.
    const auto device = item->ENCRYPT_DEVICE();
    EXPECT_EQ(device, kPeerDevice);
    EXPECT_EQ(files->decryptDataWithDeviceRef(item->ENC_ITEM_NAME(), device), "Bank of the North");
    EXPECT_EQ(files->decryptDataWithDeviceRef(item->ENC_FILE_NAME(), device), "statement.pdf");

    // Collected in a map, so the comparison holds whatever order FIELD_VALUES returns.
    std::map<std::string, std::string> fields;
    for (const auto& field : item->FIELD_VALUES()) {
        fields[*field->FIELD_NAME()] = *files->decryptDataWithDeviceRef(field->ENC_STRING_CONTENT(), device);
        EXPECT_EQ(field->TYPE(), std::nullopt);         // never read from a form
        EXPECT_EQ(field->ATTRIBUTE_1(), std::nullopt);  // nor this
    }
    EXPECT_EQ(fields, (std::map<std::string, std::string>{{"login", "alice@example.org"},
                                                          {"password", "correct horse battery"}}));
    // The form's field name is separate from FIELD_NAME: the field looked up as "password" carries
    // "pwd".
    EXPECT_EQ(File_Representation::fieldValueForKey(*item, std::string("password"))->form_field_name(), "pwd");

    // The document is encrypted with the peer's key too. The final newline is part of its content.
    EXPECT_EQ(file_structure::unecryptedDataWithDeviceID(items[0] / "file", device, *Vault::app()->dataKeys()),
              platform::toBytes("Peer document content.\n"));
    ASSERT_TRUE(EncFileManagement::saveDBInContext(store->moc()));
}

TEST_F(PeerLayoutFixtureTest, WithoutThePasscodeThePeersValuesStayUnreadable) {
    std::optional<bool> joined;
    // The other passcode goes into both the password argument and the master key derived from it,
    // so neither can open the peer's record.
    Keys::importContextKeysMatchingPassword(store, "1357", kPasswordType, vaultMasterKey("1357", "THIS-DEVICE").span(),
                                            [&](bool ok, auto) { joined = ok; });
    EXPECT_EQ(joined, false);
    auto form = file_structure::readDictCoordinated(store->directoryPath() / "RootUserDocument" /
                                                        (std::string("c_") + kCategoryID) /
                                                        (std::string("i_") + kItemID) / "item-info.plist",
                                                    false);
    // The form itself is not encrypted as a whole: it reads without the peer's key, and only the
    // values inside it stay closed.
    ASSERT_TRUE(form);
    auto item = File_Representation::createITEMFromDictionary(*form, store->moc(), kCategoryID, std::string(kItemID));
    // A missing key gives an empty result, not garbage bytes or an exception.
    EXPECT_EQ(
        Vault::app()->files()->decryptDataWithDeviceRef(item->ENC_ITEM_NAME(), item->ENCRYPT_DEVICE()),
        std::nullopt);
}

}  // namespace
}  // namespace kestrin::test
