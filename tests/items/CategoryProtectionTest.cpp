/*
 * Tests how a category's own password guards it: turning the protection on and off, opening a
 * controller with the password, and what stays refused while the vault or the category is closed.
 * The tests start from the record behind categoryIC(), change it through a controller and commit,
 * then often fetch another controller to see what the record holds apart from what the first
 * controller remembers. Password checks fail while the master key is unloaded, so each lock() is
 * followed by unlock() before the test goes on.
 */
#include <gtest/gtest.h>

#include "items/CurrentCategoryManager.h"
#include "items/SectionCategoryInteractionController.h"
#include "store/EncFileManagement.h"
#include "store/PasswordClassCategory.h"
#include "store/Vault.h"
#include "tests/items/ItemsFixture.h"

namespace kestrin::test {
namespace {

using CIC = CategoryInteractionController;

class CategoryProtectionTest : public ItemsTest {
protected:
    void SetUp() override {
        ItemsTest::SetUp();
        // The manager is shared by the whole process, so a current category left by an earlier
        // test would otherwise still be in place here.
        CurrentCategoryManager::resetSharedInstance();
    }
    void TearDown() override {
        CurrentCategoryManager::resetSharedInstance();
        // The provider is set on the class, not on one slot, so it would outlive this test unless
        // it is cleared.
        PasswordClassCategory::setCurrentCategoryProvider(nullptr);
        ItemsTest::TearDown();
    }

    // The reference used here must be the one given when reading back: "First car?" sealed by this
    // helper returns through getSecondSecurityQuestionWithKey with the same string.
    static std::optional<platform::Bytes> seal(const std::string& text) {
        return Vault::app()->files()->encryptStringForDeviceRef(text, std::string("RXDJ-CTH"));
    }
    // Gives the category the password "open sesame" and protects it, as the
    // category editor does, and saves it.
    static std::shared_ptr<CIC> protectedCategory() {
        auto category = categoryIC();
        category->setDoubleProtected(true);
        // What is sealed is the MD5 image of the password, not its text; getPasswordImageWithKey
        // is later compared with that same image.
        category->cat()->setENC_PASSWORD(seal(Vault::app()->cipher()->md5("open sesame")));
        category->cat()->setENC_PASSWORD_TYPE(seal("LongPasswordController"));
        category->cat()->setENC_SEC_QUESTION_1(seal("First pet?"));
        category->cat()->setENC_SEC_ANSWER_1(seal("Rex"));
        category->cat()->setENC_SEC_QUESTION_2(seal("First car?"));
        category->cat()->setENC_SEC_ANSWER_2(seal("Mini"));
        category->cat()->setPASSWORD_LAST_CHANGED_DATE(platform::Date::now());
        // EXPECT is used because a fatal ASSERT needs a function returning void, and this one
        // returns the controller.
        EXPECT_TRUE(category->commitChangesWithChangeNotification(false));
        return category;
    }
    static void lock() { Vault::app()->masterKeys()->unloadMasterKeyFromMemory(); }
    // Sets the master key from the fixture's passcode again and then hands this device's key back,
    // undoing lock() for the steps that follow.
    static void unlock() {
        Vault::app()->masterKeys()->setMasterKey(vaultMasterKey(kPasscode, "salt"));
        unlockWithKeys({{CryptoHelper::getDeviceID(), kThisDeviceKey}});
    }
};

TEST_F(CategoryProtectionTest, SettingTheSameValueChangesNothing) {
    auto category = categoryIC();
    // The category starts unprotected, so false is no change and leaves nothing to commit; only
    // the switch to true marks the controller for both a commit and a refresh.
    category->setDoubleProtected(false);
    EXPECT_FALSE(category->shouldCommitDataChange());
    category->setDoubleProtected(true);
    EXPECT_TRUE(category->isDoubleProtected());
    EXPECT_TRUE(category->shouldCommitDataChange());
    EXPECT_TRUE(category->needContentRefresh());
}

TEST_F(CategoryProtectionTest, TurningProtectionOffErasesThePasswordQuestionsAndDate) {
    auto category = protectedCategory();
    EXPECT_TRUE(category->isPasswordSetup());
    EXPECT_TRUE(category->isPasswordForDoubleProtectionSetup());
    EXPECT_EQ(category->getSecondSecurityQuestionWithKey("RXDJ-CTH"), "First car?");
    EXPECT_EQ(category->getPasswordImageWithKey("RXDJ-CTH"), Vault::app()->cipher()->md5("open sesame"));

    category->setDoubleProtected(false);
    ASSERT_TRUE(category->commitChangesWithChangeNotification(false));
    auto reread = categoryIC();
    EXPECT_FALSE(reread->isDoubleProtected());
    const auto& record = *reread->cat();
    EXPECT_FALSE(record.ENC_PASSWORD());
    EXPECT_FALSE(record.ENC_PASSWORD_TYPE());
    EXPECT_FALSE(record.ENC_SEC_QUESTION_1());
    EXPECT_FALSE(record.ENC_SEC_ANSWER_1());
    EXPECT_FALSE(record.ENC_SEC_QUESTION_2());
    EXPECT_FALSE(record.ENC_SEC_ANSWER_2());
    EXPECT_FALSE(record.PASSWORD_LAST_CHANGED_DATE());
    EXPECT_FALSE(reread->isPasswordSetup());
    // Without protection there is no password to ask for, so even a new controller that never
    // authenticated counts as logged in.
    EXPECT_TRUE(reread->isUserLoggued());
}

TEST_F(CategoryProtectionTest, AProtectedCategoryOpensOnlyWithItsPasswordAndPerController) {
    auto category = protectedCategory();
    KeyRecorder recorder;
    recorder.follow(*category, {"isUserLoggued", "isItemCreationNotPossible", "isItemActionNotPossible"});
    EXPECT_FALSE(category->isUserLoggued());

    EXPECT_FALSE(category->authenticatePassword(std::string("guess")));
    EXPECT_FALSE(category->isUserLoggued());
    EXPECT_TRUE(category->authenticatePassword(std::string("open sesame")));
    EXPECT_TRUE(category->isUserLoggued());
    // The recorder is not emptied between the wrong guess and the right one, so this list covers
    // both calls: the three followed keys, twice, in the same order.
    EXPECT_EQ(recorder.keys, (std::vector<std::string>{"isUserLoggued", "isItemCreationNotPossible",
                                                       "isItemActionNotPossible", "isUserLoggued",
                                                       "isItemCreationNotPossible", "isItemActionNotPossible"}));
    EXPECT_TRUE(recorder.priorsMatched);
    // Opening belongs to the controller, not to the record.
    EXPECT_FALSE(categoryIC()->isUserLoggued());

    category->logOut();
    EXPECT_FALSE(category->isUserLoggued());
    EXPECT_EQ(recorder.keys.size(), 6u) << "logging out announces nothing";

    // A locked vault accepts no password at all.
    lock();
    // The same password is right before and after the lock, so the refusal comes from the missing
    // master key and not from the stored value.
    EXPECT_FALSE(category->isPasswordGood(std::string("open sesame")));
    EXPECT_FALSE(category->authenticatePassword(std::string("open sesame")));
    unlock();
    EXPECT_TRUE(category->isPasswordGood(std::string("open sesame")));
}

TEST_F(CategoryProtectionTest, ItemActionsAndCreationWaitUntilTheVaultAndTheCategoryAreOpen) {
    struct Case {
        const char* name;
        bool locked;
        bool protectedCategory;
        bool opened;
        bool smartView;
        bool actionNotPossible;
        bool creationNotPossible;
    };
    // Opening a category does not outweigh a locked vault: in "locked vault, opened before" both
    // answers are still "not possible". A smart view differs from the others in allowing actions
    // on items while refusing to create them.
    const std::vector<Case> cases = {
        {"plain category", false, false, false, false, false, false},
        {"protected, not opened", false, true, false, false, true, true},
        {"protected, opened", false, true, true, false, false, false},
        {"locked vault", true, false, false, false, true, true},
        {"locked vault, opened before", true, true, true, false, true, true},
        {"smart view", false, false, false, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto category = c.smartView ? CIC::CategoryInteractionControllerSmartView(CIC::kAllCards)
                                    : (c.protectedCategory ? protectedCategory() : categoryIC());
        // The password has to be given before locking, since a locked vault would refuse it.
        if (c.opened) {
            ASSERT_TRUE(category->authenticatePassword(std::string("open sesame")));
        }
        if (c.locked) lock();
        EXPECT_EQ(category->isItemActionNotPossible(), c.actionNotPossible);
        EXPECT_EQ(category->isItemCreationNotPossible(), c.creationNotPossible);
        EXPECT_EQ(category->isItemCreationNotPossible1(), c.creationNotPossible);
        // Both states would leak into the next row. If the vault stayed locked after "locked
        // vault", the next row could not authenticate; if the protection stayed, a row built on
        // plain categoryIC() would start protected.
        if (c.locked) unlock();
        category->setDoubleProtected(false);
        ASSERT_TRUE(category->commitChangesWithChangeNotification(false));
    }
}

TEST_F(CategoryProtectionTest, ThePasswordSlotWorksOnTheCurrentCategory) {
    auto category = categoryIC();
    // Not committed here, so the commit made by the slot must carry the protection flag along with
    // the password.
    category->setDoubleProtected(true);
    // The slot takes no category of its own; it works on the one the manager holds, which must
    // therefore be set before the slot is used.
    CurrentCategoryManager::sharedInstance()->setCategoryICInSectionIC(
        category, SectionCategoryInteractionController::SectionCategoryInteractionControllerWithSectionKey(
                      SectionCategoryInteractionController::kLocalSectionKey));
    PasswordClassCategory slot;
    ASSERT_TRUE(slot.setPasswordForTheFirstTime(std::string("tulip"), std::string("LongPasswordController"),
                                                "First pet?", "Rex", "First car?", "Mini"));
    EXPECT_TRUE(category->isPasswordSetup());
    EXPECT_FALSE(local()->moc()->hasChanges()) << "the slot commits the category";
    EXPECT_TRUE(slot.isPasswordGood(std::string("tulip"), std::nullopt));
    // Another controller over the stored record sees the saved password.
    auto reread = categoryIC();
    EXPECT_TRUE(reread->isDoubleProtected());
    // Saving the password opens nothing for other controllers: this one stays closed until it
    // authenticates itself.
    EXPECT_FALSE(reread->isUserLoggued());
    EXPECT_TRUE(reread->authenticatePassword(std::string("tulip")));

    // A smart view is never a category for the slot.
    CurrentCategoryManager::sharedInstance()->setCategoryICInSectionIC(
        CIC::CategoryInteractionControllerSmartView(CIC::kAllCards), nullptr);
    EXPECT_FALSE(PasswordClassCategory::currentCategory());
}

}  // namespace
}  // namespace kestrin::test
