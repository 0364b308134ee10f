/*
 * Checks the records built from the vault's web logins for the extension. A login appears only if
 * it has a user name value, is not in a hidden category and its device is in the main key file.
 * Values are passed on as the stored ciphertext. The records can be read from stored rows or,
 * while changes are pending, through the objects, and both ways must agree with what an item's
 * controller describes. Tests therefore save or leave changes pending on purpose, and the order of
 * those steps matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "items/ExtensionItems.h"
#include "items/ItemICFactory.h"
#include "store/Vault.h"
#include "store/ZMFileType.h"
#include "tests/items/ItemCommitFixture.h"

namespace kestrin::test {

// Extends the commit fixture with a main key file that knows this device, and with a helper that
// makes stored logins.
class ExtensionItemsTest : public ItemCommitTest {
protected:
    void SetUp() override {
        ItemCommitTest::SetUp();
        // The main key file names this device.
        platform::Error error;
        // The records include only devices named in this file. Without it the dictionary would
        // come out empty and the tests expecting entries would fail.
        ASSERT_TRUE(Vault::app()->dataKeys()->saveDataKeysWithMasterKey(
            vaultMasterKey(kPasscode, "salt").span(), DataKeyFactory::mainKeyFilePath(), &error))
            << error.localizedDescription();
    }

    // Makes a login through its controller and commits it, so the item returned is already stored.
    // Without a user name the field is never set, which differs from setting it to an empty
    // string. The category must have been added and saved before.
    std::shared_ptr<ItemInterationController> login(const std::string& title, const std::optional<std::string>& user,
                                                    const std::string& category = kCategoryID) {
        auto item = ItemInterationController::createNewItemInterationControllerIntoCatIC(categoryIC(category),
                                                                                        templateIC());
        EXPECT_TRUE(item);
        EXPECT_TRUE(item->setTitle(title));
        // An empty user name may store nothing at all: either way it has no value.
        if (user) item->setValueForFieldName(*user, "Username");
        EXPECT_TRUE(item->setValueForFieldName("s3cret", "Password"));
        // The argument leaves out the change notification, which these tests do not need.
        EXPECT_TRUE(item->commitChangesWithChangeNotification(false));
        return item;
    }
};

TEST_F(ExtensionItemsTest, HoldsExactlyTheQualifyingLoginsWithStoredCiphertext) {
    auto alice = login("Mail", std::string("alice"));
    auto anonymous = login("No user", std::nullopt);
    auto empty = login("Empty user", std::string(""));
    // The category is saved before the login is made, because the helper looks it up by
    // identifier.
    addCategory(*local(), "SAFE", 2.0, true, true);
    save(*local());
    auto hidden = login("Hidden", std::string("bob"), "SAFE");
    auto note = newItem(kNoteTemplate);
    ASSERT_TRUE(note && note->commitChangesWithChangeNotification(false));

    // Rows are counted before the records are built, since reading a field that has no row could
    // otherwise add one unnoticed.
    const size_t rowsBefore = alice->item()->FIELD_VALUES().size();
    auto all = ExtensionItems::getExtensionAllItemsDictionary();
    ASSERT_TRUE(all.dictionary());
    // Of the five items made, only the first qualifies: two logins have no user name value, one is
    // in the hidden category and one item is a note.
    ASSERT_EQ(all.dictionary()->size(), 1u);
    const auto& record = all[*alice->itemID()];
    // The title, user name and password are compared with the encrypted columns byte for byte, so
    // building a record neither decrypts nor encrypts again.
    EXPECT_EQ(*record["title"].data(), *alice->item()->ENC_ITEM_NAME());
    EXPECT_EQ(*record["login"].data(), *valueRow(*alice->item(), "Username")->ENC_STRING_CONTENT());
    EXPECT_EQ(*record["password"].data(), *valueRow(*alice->item(), "Password")->ENC_STRING_CONTENT());
    EXPECT_EQ(*record["deviceID"].string(), *alice->deviceID());
    EXPECT_FALSE(record.contains("url")) << "no address was stored";
    ASSERT_TRUE(record["thumbnailPath"].string());
    // Without an icon of its own the login points to the list-mode thumbnail; only the file name
    // is compared, not the folder.
    EXPECT_EQ(std::filesystem::path(*record["thumbnailPath"].string()).filename(), "thumnailListMode");
    // Building the record adds no row to the item.
    EXPECT_EQ(alice->item()->FIELD_VALUES().size(), rowsBefore);
    // Reading must leave the store without pending changes, or a later save would write something
    // the user never changed.
    EXPECT_FALSE(local()->moc()->hasChanges());
}

TEST_F(ExtensionItemsTest, RecordsAreWhatEachItemsControllerDescribes) {
    struct Case {
        const char* name;
        std::function<void(ItemInterationController&)> change;
        // False leaves the change pending in memory, so the record has to show it before it
        // reaches the store.
        bool saved;
    };
    // The unsaved change comes last: each saved case saves the store.
    const std::vector<Case> cases = {
        {"user and password", [](ItemInterationController&) {}, true},
        {"with an address",
         [](ItemInterationController& item) { EXPECT_TRUE(item.setValueForFieldName("https://a.example", "Url")); },
         true},
        {"with its own icon", [](ItemInterationController& item) { item.item()->setHAS_CUSTOM_BACKGROUND(true); },
         true},
        {"user changed, not saved yet",
         [](ItemInterationController& item) { EXPECT_TRUE(item.setValueForFieldName("carol", "Username")); }, false},
    };
    std::vector<std::shared_ptr<ItemInterationController>> items;
    for (const auto& c : cases) {
        auto item = login(c.name, std::string("alice"));
        c.change(*item);
        // A save writes all that is pending in the store, so an unsaved case placed earlier would
        // be saved along with the next one.
        if (c.saved) save(*local());
        items.push_back(item);
    }
    auto all = ExtensionItems::getExtensionAllItemsDictionary();
    ASSERT_TRUE(all.dictionary());
    EXPECT_EQ(all.dictionary()->size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        // A new controller is made from the record, so the comparison does not lean on anything
        // the first controller remembers.
        auto controller = ItemICFactory().ItemInterationControllerWithItem(items[i]->item());
        EXPECT_EQ(all[*items[i]->itemID()], controller->shortWebDictionaryExtensionRepresentation());
    }
    // Index 2 is the case with its own icon: its path must name the item's icon cache file and not
    // the general thumbnail.
    EXPECT_EQ(std::filesystem::path(*all[*items[2]->itemID()]["thumbnailPath"].string()).filename(),
              std::filesystem::path(*items[2]->urlForFileType(FileTypeItemIconCache)).filename());
}

TEST_F(ExtensionItemsTest, StoredRowsAndPendingChangesGiveTheRecordsTheControllersDescribe) {
    // Inserts a row straight into the store's context, past the controller. That allows shapes
    // such as a second row for one field or a row without a value.
    const auto addRow = [](const std::shared_ptr<ITEM>& item, const std::string& name,
                           std::optional<platform::Bytes> value) {
        auto row = std::dynamic_pointer_cast<FIELD_VALUE>(
            local()->moc()->insertNewObjectForEntityForName(FIELD_VALUE::kEntityName));
        row->setFIELD_NAME(name);
        // An empty value and no value are kept apart here, as the cases try both.
        row->setENC_STRING_CONTENT(value);
        row->setITEM(item);
    };
    struct Case {
        const char* name;
        std::function<void(ItemInterationController&)> shape;
        // Says whether the login should still have a record: an address row without content does
        // no harm, while a user name without content removes the login.
        bool listed;
    };
    // In the first case two rows carry the user name; the record must hold the first one's value
    // and not "second-value".
    const std::vector<Case> cases = {
        {"a second user name row: the first one counts",
         [&](ItemInterationController& item) { addRow(item.item(), "Username", platform::toBytes("second-value")); },
         true},
        {"form field names on the user name and password",
         [](ItemInterationController& item) {
             valueRow(*item.item(), "Username")->setform_field_name(std::string("email"));
             valueRow(*item.item(), "Password")->setform_field_name(std::string(""));
         },
         true},
        {"an address row holding an empty value",
         [&](ItemInterationController& item) { addRow(item.item(), "Url", platform::Bytes{}); }, true},
        {"an address row holding no value",
         [&](ItemInterationController& item) { addRow(item.item(), "Url", std::nullopt); }, true},
        {"its own icon and an address",
         [](ItemInterationController& item) {
             item.item()->setHAS_CUSTOM_BACKGROUND(true);
             EXPECT_TRUE(item.setValueForFieldName("https://a.example", "Url"));
         },
         true},
        {"a user name row emptied",
         [](ItemInterationController& item) { valueRow(*item.item(), "Username")->setENC_STRING_CONTENT(platform::Bytes{}); },
         false},
        {"a user name row holding no value",
         [](ItemInterationController& item) { valueRow(*item.item(), "Username")->setENC_STRING_CONTENT(std::nullopt); },
         false},
    };
    std::vector<std::shared_ptr<ItemInterationController>> items;
    for (const auto& c : cases) {
        items.push_back(login(c.name, std::string("alice")));
        c.shape(*items.back());
    }
    // All shapes are saved together, so the first reading below starts with nothing pending.
    save(*local());
    // Their field lists let go, as after a restart: the rows are read from the store.
    std::vector<std::shared_ptr<platform::NSManagedObject>> records;
    for (const auto& item : items) records.push_back(item->item());
    // Passing false drops the objects' loaded state without merging changes back. This is why the
    // save must come first: unsaved shapes would be lost.
    local()->moc()->refreshObjects(records, false);
    // Read once from the stored rows, once with a change of a field pending
    // (which the rows do not hold yet): the same records either way.
    const auto stored = ExtensionItems::getExtensionAllItemsDictionary();
    // The helper commits the new login itself, so the added row is the only change left pending.
    // The login belongs to the second dictionary only, which is why the two are compared record by
    // record.
    addRow(login("Unrelated", std::string("dave"))->item(), "Notes", platform::toBytes("pending"));
    ASSERT_TRUE(local()->moc()->hasChanges());
    const auto pending = ExtensionItems::getExtensionAllItemsDictionary();
    ASSERT_TRUE(stored.dictionary());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const std::string id = *items[i]->itemID();
        ASSERT_EQ(stored.contains(id), cases[i].listed);
        ASSERT_EQ(pending.contains(id), cases[i].listed);
        // A login that is not listed has been checked for absence in both readings and has no
        // record to compare.
        if (!cases[i].listed) continue;
        auto controller = ItemICFactory().ItemInterationControllerWithItem(items[i]->item());
        EXPECT_EQ(stored[id], controller->shortWebDictionaryExtensionRepresentation());
        EXPECT_EQ(pending[id], stored[id]);
    }
}

// A store's records come by identifier, whether read from the stored rows or
// through the objects, identifiers alike in their first bytes included.
TEST_F(ExtensionItemsTest, AStoresRecordsComeByIdentifier) {
    // The set mixes identifiers that are prefixes of others, one that differs only in its first
    // capital, one ending in bytes above 127 and one of a single character.
    const std::vector<std::string> ids = {"item-prefix-b", "item-prefix", "item-prefix-a", "item-pre", "item-prf",
                                          "Item-prefix", "item-prefix-\xc3\xa9", "i"};
    // The identifier is replaced after the login was committed, so the save that follows is needed
    // to bring it into the stored rows.
    for (const auto& id : ids) login(id, std::string("alice"))->item()->setITEM_ID(id);
    save(*local());
    std::vector<std::string> sorted = ids;
    // Strings compare byte by byte as unsigned values: "Item-prefix" comes first, then "i" and
    // "item-pre", and the identifier ending in bytes above 127 follows "item-prefix-b". "item-prf"
    // is last, as f comes after e.
    std::sort(sorted.begin(), sorted.end());
    const auto keys = KeyFile::readDictionary(DataKeyFactory::mainKeyFilePath());
    ASSERT_TRUE(keys);
    struct Case {
        const char* name;
        bool pending;
    };
    // The stored-rows case must come first, because the second one leaves its inserted row pending
    // in the context.
    for (const Case& c : {Case{"stored rows", false}, Case{"a change pending", true}}) {
        SCOPED_TRACE(c.name);
        // The row is tied to no item, so it changes no record and serves only to make the context
        // report changes.
        if (c.pending)
            std::dynamic_pointer_cast<FIELD_VALUE>(
                local()->moc()->insertNewObjectForEntityForName(FIELD_VALUE::kEntityName))
                ->setFIELD_NAME(std::string("Notes"));
        ASSERT_EQ(local()->moc()->hasChanges(), c.pending);
        std::vector<std::string> visited;
        ExtensionItems::forEachExtensionEntry(*keys, [&](ExtensionItems::Entry&& entry) {
            visited.push_back(entry.itemID);
            // The thumbnail lies in a folder named "i_" and the identifier, which shows that the
            // path and the identifier belong to the same item.
            EXPECT_EQ(std::filesystem::path(*entry.thumbnailPath).parent_path().filename(), "i_" + entry.itemID);
        });
        EXPECT_EQ(visited, sorted);
    }
}

TEST_F(ExtensionItemsTest, DevicesMissingFromTheMainKeyFileAreLeftOut) {
    login("Mail", std::string("alice"));
    // Takes away the file written during set-up. The result must be an empty dictionary, not a
    // missing one.
    std::filesystem::remove(DataKeyFactory::mainKeyFilePath());
    auto all = ExtensionItems::getExtensionAllItemsDictionary();
    ASSERT_TRUE(all.dictionary());
    EXPECT_TRUE(all.dictionary()->empty());
}


// The stored rows' values are held whatever their size and their neighbours:
// logins of two categories one after another (a category repeated by the
// next login is held once) and a password larger than the blocks the values
// are kept in, each record still what its controller describes.
TEST_F(ExtensionItemsTest, StoredRecordsKeepEveryValueWhateverItsSizeAndNeighbours) {
    addCategory(*local(), "OTHER", 2.0);
    save(*local());
    std::vector<std::shared_ptr<ItemInterationController>> items;
    // Logins 1 and 4 go to the second category, so in the order they are made the categories both
    // change and repeat: 2 and 3 share one.
    for (int i = 0; i < 6; ++i)
        items.push_back(login("Login " + std::to_string(i), "user" + std::to_string(i), i % 3 == 1 ? "OTHER" : kCategoryID));
    // 3 shifted left by 20 is 3,145,728 characters, set on one login in the middle so that it has
    // ordinary neighbours on both sides.
    ASSERT_TRUE(items[3]->setValueForFieldName(std::string(size_t{3} << 20, 'p'), "Password"));
    ASSERT_TRUE(items[3]->commitChangesWithChangeNotification(false));
    // With nothing pending, the values are read from the stored rows, which is the path this test
    // is about.
    ASSERT_FALSE(local()->moc()->hasChanges());
    const auto all = ExtensionItems::getExtensionAllItemsDictionary();
    ASSERT_TRUE(all.dictionary());
    ASSERT_EQ(all.dictionary()->size(), items.size());
    for (const auto& item : items) {
        SCOPED_TRACE(*item->title());
        auto controller = ItemICFactory().ItemInterationControllerWithItem(item->item());
        EXPECT_EQ(all[*item->itemID()], controller->shortWebDictionaryExtensionRepresentation());
    }
    // The stored value is encrypted and must be longer than the plain password, so a value cut at
    // the plain length would fail here.
    EXPECT_GT(all[*items[3]->itemID()]["password"].data()->size(), size_t{3} << 20);
}

}  // namespace kestrin::test
