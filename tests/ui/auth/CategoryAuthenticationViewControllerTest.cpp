/*
 * Runs the category password screen through its set-up, open and confirm modes and checks both
 * what the delegate receives and what is stored afterwards. present() builds the screen from its
 * storyboard for the current value of `category` and shows it over the host. Most tests first
 * store a PIN, then replace `category` with a new controller and present again, so the second
 * screen works from stored data. The delegate's password list is cleared between such stages,
 * since it collects across screens. Taps and typing go through the fixture's helpers, whose waits
 * let each step finish before the next.
 */
#include "platform/uikit/UIAlertController.h"
#include "settings/SettingsKeys.h"
#include "store/EncFileManagement.h"
#include "tests/support/TestPaths.h"
#include "tests/ui/auth/CategoryScreenFixture.h"
#include "ui/auth/CategoryAuthenticationViewController.h"
#include "ui/auth/SecretQuestionsViewController.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

// Keeps a list, not just the last password, so a test can tell no call, one call and repeated
// calls apart.
class RecordingCategoryDelegate : public CategoryAuthenticationViewControllerDelegate {
public:
    void userDidAuthenticateSuccessfully(CategoryAuthenticationViewController&, const std::string& password) override {
        passwords.push_back(password);
    }
    std::vector<std::string> passwords;
};

// The category password screen presented over a plain screen for the
// current category, driven through the presenter as a person would.
class CategoryAuthenticationViewControllerTest : public CategoryScreenTest {
protected:
    void present(int mode) {
        // A screen left over from an earlier present() is taken down first and given time to go,
        // as the host is about to present again.
        if (host->presentedViewController()) host->dismissViewControllerAnimated(false);
        settle();
        auto navigation = CategoryAuthenticationViewController::instantiateFromStoryboard();
        ASSERT_TRUE(navigation);
        // The storyboard answers a navigation controller; the screen under test is the one on top
        // of it. The pointer is kept so tests can ask which child screen is showing.
        screenUnderTest = std::dynamic_pointer_cast<CategoryAuthenticationViewController>(navigation->topViewController());
        ASSERT_TRUE(screenUnderTest);
        // Mode, category and delegate are set before the screen is presented, so they are in place
        // when its view comes up.
        screenUnderTest->setMode(mode);
        screenUnderTest->setCatIC(category);
        screenUnderTest->setDelegate(categoryDelegate);
        host->presentViewController(navigation, false);
        settle();
    }
    // The alert on top of the presented screens.
    std::shared_ptr<platform::UIAlertController> alert() const {
        // Follows the chain of presented controllers to its end. The result is null when nothing
        // is presented or when the topmost controller is not an alert, so ASSERT_TRUE(alert())
        // checks both.
        auto top = host->presentedViewController();
        while (top && top->presentedViewController()) top = top->presentedViewController();
        return std::dynamic_pointer_cast<platform::UIAlertController>(top);
    }
    // Mode 1 up to the stored password: a PIN typed twice and the answer to the alert.
    void setUpPin(const std::string& pin, bool withQuestions) {
        // Leaves the chooser by its button for the four-digit type, enters the PIN and its
        // repetition, then answers the alert. With `withQuestions` false it stops after "No";
        // otherwise it goes on to type two questions, each followed by its answer.
        present(CategoryAuthenticationViewController::Setup);
        picture("category-password-chooser.png");
        run("tap Use FourDigitController");
        settle(0.3);
        EXPECT_NE(screenText().find("Password type"), std::string::npos) << "the back button";
        // No extra wait is asked for, because neither entry is expected to be refused.
        typePin(pin, 0);
        typePin(pin, 0);
        ASSERT_TRUE(alert()) << screenText();
        EXPECT_EQ(alert()->title().value_or(""), "Define secret questions");
        picture("category-password-define-questions-alert.png");
        run(withQuestions ? "tap Yes" : "tap No");
        settle(0.3);
        if (!withQuestions) return;
        ASSERT_TRUE(screenUnderTest->secretQuestionsViewController());
        typeAnswer("First pet?");
        typeAnswer("Rex");
        typeAnswer("First car?");
        typeAnswer("Mini");
    }

    std::shared_ptr<RecordingCategoryDelegate> categoryDelegate = std::make_shared<RecordingCategoryDelegate>();
    std::shared_ptr<CategoryAuthenticationViewController> screenUnderTest;
};

TEST_F(CategoryAuthenticationViewControllerTest, ASetUpStoresTypeAndQuestionsAndThePasswordThenOpensTheCategory) {
    setUpPin("1234", true);
    EXPECT_EQ(categoryDelegate->passwords, (std::vector<std::string>{"1234"}));
    // Reads the category back through a new controller, so the check does not rest on what the
    // first one remembers.
    auto reread = freshCategory();
    EXPECT_TRUE(reread->isPasswordGood(std::string("1234")));
    EXPECT_EQ(PasswordClass::categoryPassword()->getPasswordTypeWithKey("RXDJ-CTH"), PasswordTypes::kFourDigit);
    EXPECT_EQ(reread->getSecondSecurityQuestionWithKey("RXDJ-CTH"), "First car?");

    // Closed again, as the item list opens it: the right password opens it.
    category = reread;
    // Emptied so that the "1234" expected below can only come from opening the category, not from
    // the set-up.
    categoryDelegate->passwords.clear();
    present(CategoryAuthenticationViewController::Open);
    picture("category-password-open.png");
    typePin("9999");
    EXPECT_TRUE(categoryDelegate->passwords.empty());
    EXPECT_FALSE(category->isUserLoggued());
    typePin("1234");
    EXPECT_EQ(categoryDelegate->passwords, (std::vector<std::string>{"1234"}));
    EXPECT_TRUE(category->isUserLoggued());
}

// With questions stored, reaching the limit of wrong codes leads to the questions. Two right
// answers lead to the type chooser, and from there the steps are those of a set-up: a type, the
// PIN twice and the alert.
TEST_F(CategoryAuthenticationViewControllerTest, RecoveryThroughTheQuestionsSetsANewTypeAndPassword) {
    setUpPin("1234", true);
    category = freshCategory();
    categoryDelegate->passwords.clear();
    present(CategoryAuthenticationViewController::Open);
    for (int i = 0; i < LoginController::kWrongCodeLimit; ++i) typePin("0000");
    settle(0.3);
    ASSERT_TRUE(screenUnderTest->secretQuestionsViewController());
    EXPECT_NE(screenText().find("First pet?"), std::string::npos) << screenText();
    picture("category-password-recovery.png");
    typeAnswer("Rex");
    typeAnswer("Mini");
    settle(0.3);
    ASSERT_TRUE(screenUnderTest->chooseLoginTypeViewController());
    run("tap Use FourDigitController");
    settle(0.3);
    typePin("5678", 0);
    typePin("5678", 0);
    ASSERT_TRUE(alert());
    run("tap No");
    EXPECT_EQ(categoryDelegate->passwords, (std::vector<std::string>{"5678"}));
    auto reread = freshCategory();
    EXPECT_TRUE(reread->isPasswordGood(std::string("5678")));
    EXPECT_FALSE(reread->isPasswordGood(std::string("1234")));
    // value_or makes a missing question and an empty one count the same.
    EXPECT_EQ(PasswordClass::categoryPassword()->getFirstSecurityQuestionWithKey("RXDJ-CTH").value_or(""), "")
        << "\"No\" leaves the category without questions";
}

TEST_F(CategoryAuthenticationViewControllerTest, ConfirmationHandsOverTheTypedOrRecoveredPasswordAndStoresNothing) {
    setUpPin("1234", true);
    // Read before any recovery, as the second half compares the handed-over value with it.
    const auto digest = PasswordClass::categoryPassword()->getPasswordImageWithKey("RXDJ-CTH");
    category = freshCategory();
    categoryDelegate->passwords.clear();
    present(CategoryAuthenticationViewController::Confirm);
    typePin("1234");
    EXPECT_EQ(categoryDelegate->passwords, (std::vector<std::string>{"1234"}));

    categoryDelegate->passwords.clear();
    category = freshCategory();
    // Second way through confirmation: the person fails the code and answers the questions. The
    // delegate then gets the stored password image, not the typed "1234" of the first half, so a
    // receiver must be able to deal with either form.
    present(CategoryAuthenticationViewController::Confirm);
    for (int i = 0; i < LoginController::kWrongCodeLimit; ++i) typePin("0000");
    settle(0.3);
    typeAnswer("Rex");
    typeAnswer("Mini");
    ASSERT_TRUE(digest);
    EXPECT_EQ(categoryDelegate->passwords, (std::vector<std::string>{*digest}));
    EXPECT_TRUE(freshCategory()->isPasswordGood(std::string("1234"))) << "no new password";
}

// The second set-up runs all the way to the alert and its "No" before the failure shows. The old
// password stays valid and the delegate hears nothing.
TEST_F(CategoryAuthenticationViewControllerTest, ASetUpOverAnExistingPasswordIsReportedNotToldAsDone) {
    setUpPin("1234", false);
    categoryDelegate->passwords.clear();
    host->dismissViewControllerAnimated(false);
    settle();
    setUpPin("4321", false);
    EXPECT_TRUE(categoryDelegate->passwords.empty());
    EXPECT_NE(screenText().find(CategoryAuthenticationViewController::kStoreFailedMessage), std::string::npos)
        << screenText();
    EXPECT_TRUE(freshCategory()->isPasswordGood(std::string("1234")));
}

TEST_F(CategoryAuthenticationViewControllerTest, CancelLeavesWithoutTellingTheDelegate) {
    present(CategoryAuthenticationViewController::Setup);
    run("tap Use FourDigitController");
    settle(0.3);
    // Going back from the PIN screen brings the chooser up again and drops the login controller,
    // so a different type could still be picked. Cancelling from there must leave the category
    // without a password.
    run("tap Password type");
    settle(0.3);
    EXPECT_TRUE(screenUnderTest->chooseLoginTypeViewController());
    EXPECT_FALSE(screenUnderTest->loginController());
    run("tap Cancel");
    settle(1);
    EXPECT_FALSE(host->presentedViewController());
    EXPECT_TRUE(categoryDelegate->passwords.empty());
    EXPECT_FALSE(freshCategory()->isPasswordSetup());
}

TEST_F(CategoryAuthenticationViewControllerTest, WrongCategoryCodesLockTheScreenOutEvenWithAutoDestructionOn) {
    // Auto-destruction belongs to the vault's own lock screen: a category's
    // wrong codes never erase the vault, whatever that setting says.
    setDefault(kSecurityAutodestructKey, true);
    // This password has no questions. That matters: with questions, as in the recovery test, the
    // same number of wrong codes opens the questions instead of the locked screen.
    givePassword(category, "1234");
    category = freshCategory();
    present(CategoryAuthenticationViewController::Open);
    for (int i = 0; i < LoginController::kWrongCodeLimit; ++i) typePin("0000");
    settle(0.3);
    auto login = screenUnderTest->loginController();
    ASSERT_TRUE(login);
    EXPECT_TRUE(login->loginLockedViewController()) << screenText();
    EXPECT_FALSE(login->loginAutoDestructionViewController());
    // The vault's key file still exists and the main session is still authenticated, so the
    // lockout touches the category screen alone.
    EXPECT_TRUE(fs::exists(EncFileManagement::fileAppKeys()));
    EXPECT_TRUE(AuthenticationManagement::isAuthenticated());
    EXPECT_TRUE(categoryDelegate->passwords.empty());
}

}  // namespace
}  // namespace kestrin::test
