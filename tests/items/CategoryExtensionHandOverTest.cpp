/*
 * Follows the set of logins offered to the action extension as categories are protected,
 * unprotected and filled by import. The fixture commits one login in each of two categories, and
 * the tests then read the extension's dictionary back, keyed by item identifier. Changing a
 * category's protection takes effect on that dictionary when the category is committed. The
 * records are compared as stored ciphertext, without decrypting them.
 */
#include <gtest/gtest.h>

#include <set>

#include "items/ExtensionItems.h"
#include "store/Vault.h"
#include "tests/items/ItemCommitFixture.h"

namespace kestrin::test {
namespace {

using CIC = CategoryInteractionController;

// What the category side decides about the web logins handed to the action
// extension: protecting a category withdraws its logins, unprotecting it
// hands them over again.
class CategoryExtensionHandOverTest : public ItemCommitTest {
protected:
    void SetUp() override {
        ItemCommitTest::SetUp();
        platform::Error error;
        ASSERT_TRUE(Vault::app()->dataKeys()->saveDataKeysWithMasterKey(
            vaultMasterKey(kPasscode, "salt").span(), DataKeyFactory::mainKeyFilePath(), &error))
            << error.localizedDescription();
        // "OTHER" has to be saved before the second login is made, since login() looks its
        // category up by identifier.
        addCategory(*local(), "OTHER", 2.0);
        save(*local());
        mail = login("Mail", "alice", kCategoryID);
        bank = login("Bank", "bob", "OTHER");
    }

    // The checks are EXPECT and not ASSERT because gtest's ASSERT macros return without a value
    // and so need a void function.
    std::shared_ptr<ItemInterationController> login(const std::string& title, const std::string& user,
                                                    const std::string& category) {
        auto item = ItemInterationController::createNewItemInterationControllerIntoCatIC(categoryIC(category),
                                                                                        templateIC());
        EXPECT_TRUE(item && item->setTitle(title));
        EXPECT_TRUE(item->setValueForFieldName(user, "Username"));
        EXPECT_TRUE(item->commitChangesWithChangeNotification(false));
        return item;
    }

    // An answer that is not a dictionary gives an empty set, the same as no login handed over.
    // `all` stays alive during the loop because `dictionary` points into it.
    static std::set<std::string> handedOver() {
        std::set<std::string> ids;
        auto all = ExtensionItems::getExtensionAllItemsDictionary();
        if (const auto* dictionary = all.dictionary())
            for (const auto& [id, record] : *dictionary) ids.insert(id);
        return ids;
    }

    std::shared_ptr<ItemInterationController> mail, bank;
};

TEST_F(CategoryExtensionHandOverTest, ProtectingACategoryWithdrawsItsLogins) {
    const std::string mailID = *mail->itemID(), bankID = *bank->itemID();
    struct Step {
        const char* name;
        std::string category;
        bool protect;
        std::set<std::string> expected;
        std::vector<std::string> unprotectedIDs;
    };
    // The steps build on each other. Protecting mail leaves only the bank login, and protecting
    // "OTHER" as well leaves none. Opening mail again brings back its login alone, as "OTHER" is
    // still protected.
    const std::vector<Step> steps = {
        {"both open", kCategoryID, false, {mailID, bankID}, {kCategoryID, "OTHER"}},
        {"mail protected", kCategoryID, true, {bankID}, {"OTHER"}},
        {"both protected", "OTHER", true, {}, {}},
        {"mail open again", kCategoryID, false, {mailID}, {kCategoryID}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        auto category = categoryIC(step.category);
        category->setDoubleProtected(step.protect);
        ASSERT_TRUE(category->commitChangesWithChangeNotification(false));
        EXPECT_EQ(handedOver(), step.expected);
        // The list covers the whole store, not just the category it is asked through: in the
        // second step the protected mail category reports "OTHER".
        EXPECT_EQ(category->notDoubleProtectedCategoryIds(*local()), step.unprotectedIDs);
    }
}

TEST_F(CategoryExtensionHandOverTest, TheRecordCarriesTheStoredCiphertextOfTheMovedLogin) {
    // A login brought into another category by an item import is handed
    // over under its new identifier, with the same encrypted values.
    auto other = categoryIC("OTHER");
    auto copy = other->importItemCopyOption(mail->item(), true);
    ASSERT_TRUE(copy);
    auto all = ExtensionItems::getExtensionAllItemsDictionary();
    ASSERT_TRUE(all.contains(*copy->itemID()));
    ASSERT_TRUE(all.contains(*mail->itemID()));
    // Equal bytes show that the values were carried over as they were, under the copy's new
    // identifier, and not encrypted afresh.
    EXPECT_EQ(*all[*copy->itemID()]["login"].data(), *all[*mail->itemID()]["login"].data());
    EXPECT_EQ(*all[*copy->itemID()]["title"].data(), *mail->item()->ENC_ITEM_NAME());
    // Once the target category is protected, only the original is left.
    other->setDoubleProtected(true);
    ASSERT_TRUE(other->commitChangesWithChangeNotification(false));
    // Protection goes by the category an item is in: the copy in "OTHER" is withdrawn, as is the
    // bank login there, while the original stays.
    EXPECT_EQ(handedOver(), (std::set<std::string>{*mail->itemID()}));
}

}  // namespace
}  // namespace kestrin::test
