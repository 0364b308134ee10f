#include "ui/edit/ItemEditSave.h"

#include <gtest/gtest.h>

#include "crypto/CryptoHelper.h"
#include "crypto/DataKeyFactory.h"
#include "crypto/NSMutableData+Crypto.h"
#include "items/FieldInteractionController.h"
#include "items/ItemInterationController.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/graphics/UIImage.h"
#include "store/ContextObject+FileChanges.h"
#include "store/Vault.h"
#include "tests/items/ItemsFixture.h"
#include "tests/support/MainQueueFixture.h"
#include "ui/edit/ItemEditRowModel.h"

namespace kestrin::test {
namespace {

using List = ItemEditRowModel::List;

class ItemEditSaveTest : public ItemsTest {
protected:
    void SetUp() override {
        ItemsTest::SetUp();
        defaults()->removeObjectForKey(ItemEditSave::kLastUsedLoginKey);
    }

    static std::shared_ptr<platform::NSUserDefaults> defaults() {
        return platform::NSUserDefaults::standardUserDefaults();
    }

    // The editor's rows for the source, with values typed by name.
    static ItemEditSave::Input inputFor(ItemInterationController& source, bool creating,
                                        const std::map<std::string, std::string>& typed) {
        ItemEditRowModel model;
        ItemEditRowModel::Options options;
        options.creationMode = creating;
        model.loadFromItemIC(source, options);
        ItemEditSave::Input input;
        input.mainTitle = model.mainTitle();
        input.mainFields = model.rows(List::Main);
        input.secondaryFields = model.rows(List::Secondary);
        for (auto* rows : {&input.mainFields, &input.secondaryFields})
            for (auto& row : *rows)
                if (row.fieldName && typed.count(*row.fieldName)) row.text = typed.at(*row.fieldName);
        return input;
    }

    std::shared_ptr<ItemInterationController> committedWebLogin() {
        auto item = newItem(kWebLoginTemplate);
        EXPECT_TRUE(item->setTitle(std::string("Shop")));
        EXPECT_TRUE(item->setValueForFieldName(std::string("ann"), "Username"));
        EXPECT_TRUE(item->setValueForFieldName(std::string("old-pass"), "Password"));
        EXPECT_TRUE(item->setValueForFieldName(std::string("https://shop.example"), "Url"));
        EXPECT_TRUE(item->setValueForFieldName(std::string("a note"), "addNote"));
        EXPECT_TRUE(item->setJavaPathForFieldName(std::string("//input[@name='u']"), "Url"));
        EXPECT_TRUE(item->commitChangesWithChangeNotification(false));
        return item;
    }

    // The item as the store holds it, read afresh.
    static std::shared_ptr<ItemInterationController> reloaded(ItemInterationController& item) {
        auto record = ContextManagement::sharedInstance()->itemInContextWithItemID(*local(), *item.itemID());
        return record ? ItemInterationController::initWithItem(record) : nullptr;
    }
};

// A new item from a template is created in the chosen category and committed
// with the typed values; the commit's change notification comes before
// "itemMustBeVisible", and "lastUsedLogin" holds the login encrypted, on disk.
TEST_F(ItemEditSaveTest, NewItemIsCommittedWithTheTypedValuesThenAnnounced) {
    std::vector<std::string> posted;
    auto& center = platform::NSNotificationCenter::defaultCenter();
    auto changes = center.addObserverForName(FileChanges::kChangeOnItem, nullptr,
                                             [&](const platform::NSNotification&) { posted.push_back("change"); });
    auto visible = center.addObserverForName(ItemInterationController::kItemMustBeVisibleNotification, nullptr,
                                             [&](const platform::NSNotification&) { posted.push_back("visible"); });
    auto source = templateIC(kWebLoginTemplate);
    auto input = inputFor(*source, true, {{"Username", "jdoe"}, {"Password", "s3cret!"}, {"Url", "https://a.example"}});
    input.templateIC = source;
    input.selectedCatIC = categoryIC();
    input.mainTitle = "Bank";

    platform::Error error;
    auto saved = ItemEditSave::saveCurrentItemIC(input, &error);
    ASSERT_TRUE(saved) << error.localizedDescription();
    settleUntil([&] { return posted.size() >= 2; });

    auto stored = reloaded(*saved);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->title(), "Bank");
    EXPECT_EQ(stored->getValueForFieldName("Username"), "jdoe");
    EXPECT_EQ(stored->getValueForFieldName("Password"), "s3cret!");
    EXPECT_EQ(stored->getValueForFieldName("Url"), "https://a.example");
    EXPECT_EQ(stored->categoryID(), kCategoryID);
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted.front(), "change");
    EXPECT_EQ(posted.back(), "visible");

    // The login reaches the disk after the save, in the background: read
    // again from the file, as the next launch would.
    platform::NSUserDefaults::resetSharedInstances();
    const platform::Value storedLogin = defaults()->objectForKey(ItemEditSave::kLastUsedLoginKey);
    const auto* bytes = storedLogin.data();
    ASSERT_TRUE(bytes);
    EXPECT_NE(platform::toString(*bytes), "jdoe");
    platform::Bytes clear = *bytes;
    ASSERT_TRUE(
        Crypto::decryptWithDeviceIDIfNecessary(clear, CryptoHelper::getDeviceID(), *Vault::app()->dataKeys()));
    EXPECT_EQ(platform::toString(clear), "jdoe");
}

// Emptying: an added field loses its value, a main field keeps an empty one;
// a new address forgets the page links of the old one, the same address keeps them.
TEST_F(ItemEditSaveTest, EmptiedFieldsAndChangedAddress) {
    struct Case {
        std::string url;
        bool javaPathKept;
    };
    for (const auto& c : {Case{"https://shop.example", true}, Case{"https://other.example", false}}) {
        SCOPED_TRACE(c.url);
        auto item = committedWebLogin();
        auto input = inputFor(*item, false, {{"Password", ""}, {"addNote", ""}, {"Url", c.url}});
        input.itemIC = item;
        platform::Error error;
        ASSERT_TRUE(ItemEditSave::saveCurrentItemIC(input, &error)) << error.localizedDescription();
        auto stored = reloaded(*item);
        ASSERT_TRUE(stored);
        // The emptied main field keeps its row, with an empty value.
        EXPECT_EQ(rowsNamed(*stored->item(), "Password"), 1u);
        EXPECT_EQ(stored->getValueForFieldName("Password").value_or(""), "");
        EXPECT_EQ(stored->getValueForFieldName("Username"), "ann");
        EXPECT_FALSE(stored->getValueForFieldName("addNote").value_or("").size());
        EXPECT_EQ(stored->getValueForFieldName("Url"), c.url);
        auto url = stored->getFieldInteractionControllerForFieldName("Url");
        EXPECT_EQ(url->javaPath().has_value(), c.javaPathKept);
    }
}

// Custom fields of the item are saved with the other added fields.
TEST_F(ItemEditSaveTest, CustomFieldsAreSavedAndRemoved) {
    auto item = committedWebLogin();
    ASSERT_TRUE(item->setValueForFieldName(std::string("A-17"), "custom_Locker"));
    ASSERT_TRUE(item->setValueForFieldName(std::string("red"), "custom_Colour"));
    ASSERT_TRUE(item->commitChangesWithChangeNotification(false));
    auto input = inputFor(*item, false, {{"custom_Locker", "B-2"}, {"custom_Colour", ""}});
    input.itemIC = item;
    ASSERT_TRUE(ItemEditSave::saveCurrentItemIC(input));
    auto stored = reloaded(*item);
    std::map<std::string, std::string> custom;
    for (const auto& field : stored->customFieldInteractionControllers())
        custom[field->name().value_or("")] = field->value().value_or("");
    EXPECT_EQ(custom["custom_Locker"], "B-2");
    EXPECT_EQ(custom["custom_Colour"], "");
}

// Without the item's data key nothing is written: the save is refused with an
// error, the store keeps the item as it was and no login is remembered.
TEST_F(ItemEditSaveTest, MissingDataKeyRefusesAndWritesNothing) {
    auto item = committedWebLogin();
    auto input = inputFor(*item, false, {{"Username", "bob"}, {"Password", "new"}});
    input.itemIC = item;
    input.mainTitle = "Changed";
    Vault::app()->dataKeys()->removeDataKeyFromMemory();

    platform::Error error;
    EXPECT_FALSE(ItemEditSave::saveCurrentItemIC(input, &error));
    EXPECT_FALSE(error.domain.empty());
    EXPECT_TRUE(defaults()->objectForKey(ItemEditSave::kLastUsedLoginKey).isNull());
    EXPECT_FALSE(ItemEditSave::saveLastUsedLogin("bob"));
    EXPECT_TRUE(defaults()->objectForKey(ItemEditSave::kLastUsedLoginKey).isNull());

    unlockWithKeys({{CryptoHelper::getDeviceID(), kThisDeviceKey}});
    auto stored = reloaded(*item);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->title(), "Shop");
    EXPECT_EQ(stored->getValueForFieldName("Username"), "ann");
}

// A new item from a scan carries the scan as its card image; the title typed wins.
TEST_F(ItemEditSaveTest, ScanNamesTheCardImageByItsSides) {
    struct Case {
        bool backSide;
        const char* fileName;
    };
    for (const auto& c : {Case{false, ItemEditSave::kScanFileName}, Case{true, ItemEditSave::kScanDoubleFaceFileName}}) {
        SCOPED_TRACE(c.fileName);
        auto source = templateIC(kCreditCardTemplate);
        auto input = inputFor(*source, true, {});
        input.templateIC = source;
        input.selectedCatIC = categoryIC();
        input.mainTitle = "My card";
        input.scanFrontSide = platform::UIImage::imageWithSize({40, 25});
        if (c.backSide) input.scanBackSide = platform::UIImage::imageWithSize({40, 25});
        platform::Error error;
        auto saved = ItemEditSave::saveCurrentItemIC(input, &error);
        ASSERT_TRUE(saved) << error.localizedDescription();
        EXPECT_EQ(saved->fileName(), c.fileName);
        EXPECT_EQ(saved->title(), "My card");
    }
}

// A new item needs a category: refused with nothing created.
TEST_F(ItemEditSaveTest, NewItemWithoutCategoryIsRefused) {
    auto source = templateIC(kWebLoginTemplate);
    auto input = inputFor(*source, true, {{"Username", "x"}});
    input.templateIC = source;
    platform::Error error;
    EXPECT_FALSE(ItemEditSave::saveCurrentItemIC(input, &error));
    EXPECT_EQ(error.code, ItemEditSave::kCreationFailed);
    EXPECT_TRUE(defaults()->objectForKey(ItemEditSave::kLastUsedLoginKey).isNull());
}

}  // namespace
}  // namespace kestrin::test
