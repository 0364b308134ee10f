#include <gtest/gtest.h>

#include <functional>

#include "items/ExtensionItems.h"
#include "items/ItemICFactory.h"
#include "store/ZMFileType.h"
#include "tests/items/ItemCommitFixture.h"

namespace kestrin::test {

class ExtensionItemsTest : public ItemCommitTest {
protected:
    void SetUp() override {
        ItemCommitTest::SetUp();
        // The main key file names this device.
        platform::Error error;
        ASSERT_TRUE(DataKeyFactory::sharedInstance()->saveDataKeysWithMasterKey(
            vaultMasterKey(kPasscode, "salt").span(), DataKeyFactory::mainKeyFilePath(), &error))
            << error.localizedDescription();
    }

    std::shared_ptr<ItemInterationController> login(const std::string& title, const std::optional<std::string>& user,
                                                    const std::string& category = kCategoryID) {
        auto item = ItemInterationController::createNewItemInterationControllerIntoCatIC(categoryIC(category),
                                                                                        templateIC());
        EXPECT_TRUE(item);
        EXPECT_TRUE(item->setTitle(title));
        // An empty user name may store nothing at all: either way it has no value.
        if (user) item->setValueForFieldName(*user, "Username");
        EXPECT_TRUE(item->setValueForFieldName("s3cret", "Password"));
        EXPECT_TRUE(item->commitChangesWithChangeNotification(false));
        return item;
    }
};

TEST_F(ExtensionItemsTest, HoldsExactlyTheQualifyingLoginsWithStoredCiphertext) {
    auto alice = login("Mail", std::string("alice"));
    auto anonymous = login("No user", std::nullopt);
    auto empty = login("Empty user", std::string(""));
    addCategory(*local(), "SAFE", 2.0, true, true);
    save(*local());
    auto hidden = login("Hidden", std::string("bob"), "SAFE");
    auto note = newItem(kNoteTemplate);
    ASSERT_TRUE(note && note->commitChangesWithChangeNotification(false));

    const size_t rowsBefore = alice->item()->FIELD_VALUES().size();
    auto all = ExtensionItems::getExtensionAllItemsDictionary();
    ASSERT_TRUE(all.dictionary());
    ASSERT_EQ(all.dictionary()->size(), 1u);
    const auto& record = all[*alice->itemID()];
    EXPECT_EQ(*record["title"].data(), *alice->item()->ENC_ITEM_NAME());
    EXPECT_EQ(*record["login"].data(), *valueRow(*alice->item(), "Username")->ENC_STRING_CONTENT());
    EXPECT_EQ(*record["password"].data(), *valueRow(*alice->item(), "Password")->ENC_STRING_CONTENT());
    EXPECT_EQ(*record["deviceID"].string(), *alice->deviceID());
    EXPECT_FALSE(record.contains("url")) << "no address was stored";
    ASSERT_TRUE(record["thumbnailPath"].string());
    EXPECT_EQ(std::filesystem::path(*record["thumbnailPath"].string()).filename(), "thumnailListMode");
    // Building the record adds no row to the item.
    EXPECT_EQ(alice->item()->FIELD_VALUES().size(), rowsBefore);
    EXPECT_FALSE(local()->moc()->hasChanges());
}

TEST_F(ExtensionItemsTest, RecordsAreWhatEachItemsControllerDescribes) {
    struct Case {
        const char* name;
        std::function<void(ItemInterationController&)> change;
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
        if (c.saved) save(*local());
        items.push_back(item);
    }
    auto all = ExtensionItems::getExtensionAllItemsDictionary();
    ASSERT_TRUE(all.dictionary());
    EXPECT_EQ(all.dictionary()->size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        auto controller = ItemICFactory::ItemInterationControllerWithItem(items[i]->item());
        EXPECT_EQ(all[*items[i]->itemID()], controller->shortWebDictionaryExtensionRepresentation());
    }
    EXPECT_EQ(std::filesystem::path(*all[*items[2]->itemID()]["thumbnailPath"].string()).filename(),
              std::filesystem::path(*items[2]->urlForFileType(FileTypeItemIconCache)).filename());
}

TEST_F(ExtensionItemsTest, DevicesMissingFromTheMainKeyFileAreLeftOut) {
    login("Mail", std::string("alice"));
    std::filesystem::remove(DataKeyFactory::mainKeyFilePath());
    auto all = ExtensionItems::getExtensionAllItemsDictionary();
    ASSERT_TRUE(all.dictionary());
    EXPECT_TRUE(all.dictionary()->empty());
}

}  // namespace kestrin::test
