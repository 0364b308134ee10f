/*
 * Covers the password that protects a single category, together with its type and its two recovery
 * questions. The password slot works on whichever category a provider returns, and the fixture's
 * provider returns the member current, so a case switches category by assigning that pointer.
 * TestCategory backs the slot with a real CATEGORY record and notes the calls made on it, which
 * lets the cases check both what was stored and how the slot got there. The main password is set
 * up and authenticated before the categories are created.
 */
#include "crypto/PasswordTypes.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "store/CATEGORY.h"
#include "store/Vault.h"
#include "tests/store/AuthenticationFixture.h"

namespace kestrin::test {
namespace {

// A category as the item model presents it to the password slot.
struct TestCategory : PasswordClassCategory::Category {
    // The parameter hides the member of the same name and is empty once moved from, so the body
    // has to go through this->store.
    TestCategory(std::shared_ptr<ContextObject> store, const std::string& id) : store(std::move(store)) {
        record = std::dynamic_pointer_cast<CATEGORY>(
            this->store->moc()->insertNewObjectForEntityForName(CATEGORY::kEntityName));
        record->setcategoryId(id);
        record->setNAME("Category " + id);
    }
    std::shared_ptr<CATEGORY> categoryRecord() const override { return record; }
    void changesOccuredImpactingCatContent(bool) override { ++marked; }
    // Leaves the outcome in opened, so a case can tell that the slot checked the current password
    // through the category.
    bool authenticatePassword(const std::string& password) override {
        opened =
            PasswordClassCategory::isPasswordGoodForRecord(*Vault::app()->files(), *record, password);
        return opened;
    }
    // Saves the whole context of the store, not just this record; the check for leftover changes
    // in the change test relies on that.
    bool commitChangesWithChangeNotification(bool notify) override {
        ++commits;
        notified = notify;
        return EncFileManagement::saveDBInContext(store->moc());
    }

    std::shared_ptr<ContextObject> store;
    std::shared_ptr<CATEGORY> record;
    bool opened = false;
    // Starts as true, so that finding it false proves a commit was made without a change
    // notification.
    bool notified = true;
    int marked = 0;
    int commits = 0;
};

class PasswordClassCategoryTest : public AuthenticationTest {
protected:
    void SetUp() override {
        AuthenticationTest::SetUp();
        ASSERT_TRUE(setUpMain("2468", PasswordTypes::kFourDigit));
        ASSERT_TRUE(AuthenticationManagement::authenticateWithMainPassword(std::string("2468")));
        // Both categories live in the same default context and differ only in identifier and name.
        first = std::make_shared<TestCategory>(registry()->availableDefaultContext(), "CAT-1");
        second = std::make_shared<TestCategory>(registry()->availableDefaultContext(), "CAT-2");
        current = first;
        // The lambda reads current at every call, so a later assignment takes effect without
        // registering the provider again.
        PasswordClassCategory::setCurrentCategoryProvider([this] { return current; });
    }

    bool setUpPassword(const std::string& password) {
        return slot->setPasswordForTheFirstTime(password, std::string(PasswordTypes::kPatternLock), "Colour?", "Blue",
                                                "Animal?", "Owl");
    }
    // Type, questions and answers all differ from those in setUpPassword, so a case can see that a
    // change replaces them along with the password.
    bool change(const std::optional<std::string>& current, const std::string& next) {
        return slot->changeCurrentPassword(current, next, std::string(PasswordTypes::kFourDigit), "City?", "Oslo",
                                           "Food?", "Rice");
    }

    std::shared_ptr<PasswordClassCategory> slot = PasswordClass::categoryPassword();
    std::shared_ptr<TestCategory> first;
    std::shared_ptr<TestCategory> second;
    std::shared_ptr<PasswordClassCategory::Category> current;
};

TEST_F(PasswordClassCategoryTest, SetUpStoresOnlyTheSealedDigest) {
    EXPECT_FALSE(slot->isPasswordSetup());
    // With no password set, the type falls back to the long password.
    EXPECT_EQ(slot->passwordType(), std::string(PasswordTypes::kLongPassword));
    Counter typeChanged(PasswordClassObject::kPasswordTypeChangedNotification);

    ASSERT_TRUE(setUpPassword("abc"));
    EXPECT_EQ(typeChanged.count, 1);
    EXPECT_EQ(first->marked, 1);
    EXPECT_EQ(first->commits, 1);
    EXPECT_FALSE(first->notified);
    EXPECT_TRUE(slot->isPasswordSetup());
    EXPECT_EQ(slot->passwordType(), std::string(PasswordTypes::kPatternLock));
    // The image is the MD5 digest of the password in upper-case hex, here that of "abc".
    EXPECT_EQ(slot->getPasswordImageWithKey("RXDJ-CTH"), std::string("90DAD17FCFF9DC007EECF3757E79146E"));
    EXPECT_TRUE(slot->getPasswordStamp());
    // Sealed: the stored bytes are not the digest itself.
    const auto raw = first->record->ENC_PASSWORD();
    ASSERT_TRUE(raw);
    // Half of the digest is enough to search for: if the digest were stored as text, its first 16
    // digits would be found in the raw bytes.
    EXPECT_EQ(std::string(raw->begin(), raw->end()).find("900150983CD24FB0"), std::string::npos);

    EXPECT_TRUE(slot->isPasswordGood(std::string("abc"), std::nullopt));
    EXPECT_FALSE(slot->isPasswordGood(std::string("abd"), std::nullopt));
    // The digest is not a password.
    EXPECT_FALSE(slot->isPasswordGood(std::string("90DAD17FCFF9DC007EECF3757E79146E"), std::nullopt));
    // Locked vault: NO whatever the password.
    AuthenticationManagement::logOut();
    // The same password was accepted a few lines above, so only the logout can account for the
    // refusal.
    EXPECT_FALSE(slot->isPasswordGood(std::string("abc"), std::nullopt));
}

TEST_F(PasswordClassCategoryTest, AChangeNeedsTheCurrentPasswordOrTheRecoveredDigest) {
    ASSERT_TRUE(setUpPassword("abc"));
    // The sealed bytes as they were, to show that refused changes leave the record untouched.
    const auto before = first->record->ENC_PASSWORD();

    for (const std::optional<std::string>& wrong :
         {std::optional<std::string>(), std::optional<std::string>("abd"), std::optional<std::string>("")}) {
        // A missing, a wrong and an empty current password are each refused while the category has
        // a password.
        EXPECT_FALSE(change(wrong, "new-one"));
        EXPECT_EQ(first->record->ENC_PASSWORD(), before);
    }
    EXPECT_TRUE(slot->isPasswordGood(std::string("abc"), std::nullopt));

    ASSERT_TRUE(change(std::string("abc"), "new-one"));
    EXPECT_TRUE(first->opened);
    EXPECT_FALSE(slot->isPasswordGood(std::string("abc"), std::nullopt));
    EXPECT_TRUE(slot->isPasswordGood(std::string("new-one"), std::nullopt));
    EXPECT_EQ(slot->passwordType(), std::string(PasswordTypes::kFourDigit));

    // Forgotten password: both answers give the digest, which lets the user choose a new one.
    EXPECT_EQ(slot->getSecurityQuestionWithPreviousQuestion("", "", 1), std::string("City?"));
    // The last argument is the step: 1 gives the first question, 2 takes the first answer and
    // gives the second question, 3 takes the second answer and gives the digest. The questions are
    // those of the change, no longer "Colour?" and "Animal?".
    EXPECT_EQ(slot->getSecurityQuestionWithPreviousQuestion("City?", "Oslo", 2), std::string("Food?"));
    const auto digest = slot->getSecurityQuestionWithPreviousQuestion("Food?", "Rice", 3);
    ASSERT_TRUE(digest);
    EXPECT_EQ(*digest, Vault::app()->cipher()->md5("new-one"));
    // The digest is accepted here in place of the current password, although isPasswordGood
    // refuses a digest.
    ASSERT_TRUE(change(digest, "third"));
    EXPECT_TRUE(slot->isPasswordGood(std::string("third"), std::nullopt));

    // The change was saved with the store: nothing is left to roll back.
    EXPECT_FALSE(registry()->availableDefaultContext()->moc()->hasChanges());
    // A rollback would throw away anything unsaved, and "third" would then no longer open the
    // category.
    registry()->availableDefaultContext()->moc()->rollback();
    EXPECT_TRUE(slot->isPasswordGood(std::string("third"), std::nullopt));
}

TEST_F(PasswordClassCategoryTest, RecoveryAnswersMustMatchExactly) {
    ASSERT_TRUE(setUpPassword("abc"));
    EXPECT_EQ(slot->getSecurityQuestionWithPreviousQuestion("", "", 1), std::string("Colour?"));
    // The question text passed in is not compared at this step; the right answer is enough.
    EXPECT_EQ(slot->getSecurityQuestionWithPreviousQuestion("anything", "Blue", 2), std::string("Animal?"));
    // Case matters in an answer, and so does a trailing space, as "Owl " shows below.
    EXPECT_EQ(slot->getSecurityQuestionWithPreviousQuestion("Colour?", "blue", 2), std::nullopt);
    EXPECT_EQ(slot->getSecurityQuestionWithPreviousQuestion("Animal?", "owl", 3), std::nullopt);
    EXPECT_EQ(slot->getSecurityQuestionWithPreviousQuestion("Animal?", "Owl ", 3), std::nullopt);
    EXPECT_EQ(slot->getSecurityQuestionWithPreviousQuestion("Animal?", "Owl", 3),
              std::string("90DAD17FCFF9DC007EECF3757E79146E"));
    // There is no fourth step, so even a right answer gives nothing.
    EXPECT_EQ(slot->getSecurityQuestionWithPreviousQuestion("Animal?", "Owl", 4), std::nullopt);
}

TEST_F(PasswordClassCategoryTest, TheSlotWorksOnTheCurrentCategory) {
    ASSERT_TRUE(setUpPassword("abc"));
    current = second;
    // The password just set belongs to the first category and must not show on the second.
    EXPECT_FALSE(slot->isPasswordSetup());
    // A category without a password takes one without a current password.
    ASSERT_TRUE(change(std::nullopt, "xyz"));
    EXPECT_TRUE(slot->isPasswordGood(std::string("xyz"), std::nullopt));
    EXPECT_FALSE(slot->isPasswordGood(std::string("abc"), std::nullopt));
    current = first;
    EXPECT_TRUE(slot->isPasswordGood(std::string("abc"), std::nullopt));
    // The type is read from the category passed in, not from the current one: the first is current
    // here, yet the second reports its own type.
    EXPECT_EQ(slot->passwordTypeForCatIC(*second), std::string(PasswordTypes::kFourDigit));
    EXPECT_EQ(slot->passwordTypeForCatIC(*first), std::string(PasswordTypes::kPatternLock));

    // The retired wheel reads as the long password.
    first->record->setENC_PASSWORD_TYPE(
        Vault::app()->files()->encryptStringForDeviceRef(std::string("WheelController"),
                                                                       std::string("RXDJ-CTH")));
    EXPECT_EQ(slot->passwordType(), std::string(PasswordTypes::kLongPassword));
    // The raw stored name is still returned here; only passwordType maps it to the long password.
    EXPECT_EQ(slot->getPasswordTypeWithKey("RXDJ-CTH"), std::string("WheelController"));
}

TEST_F(PasswordClassCategoryTest, WithoutACurrentCategoryNothingIsStored) {
    current = nullptr;
    Counter typeChanged(PasswordClassObject::kPasswordTypeChangedNotification);
    EXPECT_FALSE(setUpPassword("abc"));
    EXPECT_FALSE(change(std::nullopt, "abc"));
    // Each of the two refused calls still posts the notification, so a listener cannot take it as
    // proof that a password was stored.
    EXPECT_EQ(typeChanged.count, 2);
    EXPECT_FALSE(slot->isPasswordSetup());
    EXPECT_FALSE(slot->isPasswordGood(std::string("abc"), std::nullopt));
    EXPECT_EQ(slot->passwordType(), std::string(PasswordTypes::kLongPassword));
    EXPECT_EQ(slot->getSecurityQuestionWithPreviousQuestion("", "", 1), std::nullopt);
    // The first category exists but is not current, so nothing may have been committed through it.
    EXPECT_EQ(first->commits, 0);
}

}  // namespace
}  // namespace kestrin::test
