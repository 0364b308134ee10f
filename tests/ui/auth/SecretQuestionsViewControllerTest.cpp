/*
 * Drives the secret questions screen in its two uses: defining two questions with their answers,
 * and answering them to get the main passcode back. Recovery tests first store a passcode, with or
 * without questions, then show the screen and type answers, while a recording delegate keeps what
 * the host is told. Wrong answers are counted, and the third brings a lock-out that leaves the
 * current question in place. The refusal cases check that nothing is handed over when the stored
 * entries cannot lead to a working passcode.
 */
#include "crypto/MainPasswordRecovery.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UITextField.h"
#include "tests/support/TestPaths.h"
#include "tests/ui/auth/LoginScreenFixture.h"
#include "ui/auth/LoginLockedViewController.h"
#include "ui/auth/SecretQuestionsViewController.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

// What the questions screen told its host, in order ("retrieved:2468").
class RecordingQuestionsDelegate : public SecretQuestionsViewControllerDelegate {
public:
    void secretQuestionsDidSucceedToRetrievePassword(const std::string& password) override {
        events.push_back("retrieved:" + password);
    }
    void secretQuestionsDidSetupWithQuestion1(const std::string& q1, const std::string& a1, const std::string& q2,
                                              const std::string& a2) override {
        // The brackets make leading spaces and empty texts visible in a comparison.
        events.push_back("defined:[" + q1 + "][" + a1 + "][" + q2 + "][" + a2 + "]");
    }
    void secretQuestionsDidCancel() override { events.push_back("cancel"); }
    std::vector<std::string> events;
};

// The questions screen of the storyboard in a key window, on a device whose
// main passcode "2468" was set up by the login core; driven through the
// terminal presenter: "type Rex", "return".
class SecretQuestionsViewControllerTest : public LoginScreenTest {
protected:
    // Makes a new screen at each call, so a test can show it several times. Mode, appearance and
    // delegate are set before the window shows it, so that its first display already uses them.
    std::shared_ptr<SecretQuestionsViewController> showQuestions(int mode, bool dark = false) {
        auto storyboard = platform::UIStoryboard::storyboardWithName(LoginController::kStoryboardName);
        questions = std::dynamic_pointer_cast<SecretQuestionsViewController>(
            storyboard->instantiateViewControllerWithIdentifier(SecretQuestionsViewController::kStoryboardIdentifier));
        EXPECT_TRUE(questions);
        // The check above records a failure but does not stop the test, so a failed cast has to
        // leave here before the pointer is used.
        if (!questions) return nullptr;
        questions->setMode(mode);
        questions->setIsDarkMode(dark);
        questions->setDelegate(questionsDelegate);
        window = showInWindow(questions);
        settle();
        return questions;
    }
    // Types an answer and presses return; a wrong one is counted after its shake.
    void answer(const std::string& text) {
        // Empties the field first, so that text left from an earlier answer cannot join this one.
        // For an empty answer only return is pressed.
        run("clear");
        if (!text.empty()) run("type " + text);
        run("return");
        settle(SecretQuestionsViewController::kShakeDuration);
    }

    // One recorder serves all the screens of a test, so events add up when showQuestions is called
    // again.
    std::shared_ptr<RecordingQuestionsDelegate> questionsDelegate = std::make_shared<RecordingQuestionsDelegate>();
    std::shared_ptr<SecretQuestionsViewController> questions;
};

TEST_F(SecretQuestionsViewControllerTest, DefiningHandsOverExactlyTheFourTypedTexts) {
    showQuestions(SecretQuestionsViewController::Define, true);
    EXPECT_NE(screenText().find("Define secret questions"), std::string::npos) << screenText();
    EXPECT_EQ(questions->secreteQuestionsMainLabel()->text().value_or(""), "Define secret questions\n1 / 2");
    picture("secret-questions-define-dark.png");
    // One space ends the command word and the rest is the text, so the second space belongs to the
    // question. The texts must arrive untrimmed, as the expected event shows.
    run("type  First pet?");
    run("return");
    run("type  Rex");
    run("return");
    // The first question and its answer are complete, so the screen moves to the second pair with
    // the keyboard back in the question field.
    EXPECT_EQ(questions->currentSecretQuestionNumber(), 2);
    EXPECT_TRUE(questions->questionField()->isFirstResponder());
    run("type Town");
    run("return");
    run("type   Lyon");
    run("return");
    EXPECT_EQ(questionsDelegate->events, (std::vector<std::string>{"defined:[ First pet?][ Rex][Town][  Lyon]"}));
}

TEST_F(SecretQuestionsViewControllerTest, AnEmptyQuestionOrAnswerIsRefusedWithItsTitle) {
    struct Case {
        const char* question;
        const char* answer;
        const char* title;
    };
    // With both fields empty the title names the question, so the question is checked before the
    // answer. Whichever is missing, the message is the same.
    for (const Case& c : {Case{"", "", "Question not valide"}, Case{"", "Rex", "Question not valide"},
                          Case{"Pet?", "", "Answer not valide"}}) {
        SCOPED_TRACE(c.title + std::string(" for [") + c.question + "][" + c.answer + "]");
        showQuestions(SecretQuestionsViewController::Define);
        // The fields are filled directly and validated by one call, which reaches pairs such as an
        // answer without a question without stepping through the fields.
        questions->questionField()->setText(c.question);
        questions->answerField()->setText(c.answer);
        questions->answerValidated();
        settle();
        auto alert = std::dynamic_pointer_cast<platform::UIAlertController>(questions->presentedViewController());
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title().value_or(""), c.title);
        EXPECT_EQ(alert->message().value_or(""), "Neither the question nor the answer can be empty.");
        EXPECT_FALSE(questions->shouldEndEditing()) << "the keyboard stays";
        EXPECT_EQ(questions->currentSecretQuestionNumber(), 1);
        EXPECT_TRUE(questionsDelegate->events.empty());
        // The alert and its window are taken down before the next row, which shows a screen of its
        // own.
        questions->dismissViewControllerAnimated(false);
        window.reset();
    }
}

TEST_F(SecretQuestionsViewControllerTest, RightAnswersRecoverTheMainPasscodeThatOpensTheKeyFile) {
    // The flag stores the two questions along with the passcode; without them there would be
    // nothing to answer.
    setUpMainPasscode(true);
    showQuestions(SecretQuestionsViewController::RecoverMain);
    EXPECT_NE(screenText().find("First pet?"), std::string::npos) << screenText();
    picture("secret-questions-answer-door.png");
    answer("Rex");
    EXPECT_EQ(questions->currentSecretQuestionNumber(), 2);
    EXPECT_EQ(questions->secreteQuestionsMainLabel()->text().value_or(""), "Answer secret questions\n2 / 2");
    EXPECT_NE(screenText().find("Town of birth?"), std::string::npos);
    answer("Lyon");
    ASSERT_EQ(questionsDelegate->events, (std::vector<std::string>{"retrieved:2468"}));
    // Getting a text back is not enough: the passcode must also open the main login.
    EXPECT_TRUE(AuthenticationManagement::authenticateWithMainPassword(kPasscode));
}

TEST_F(SecretQuestionsViewControllerTest, ThreeWrongAnswersLockOutAndTheSecondQuestionStays) {
    setUpMainPasscode(true);
    showQuestions(SecretQuestionsViewController::RecoverMain, true);
    // The first answer is right and leads to the second question. The following ones are wrong
    // because the comparison is exact: "lyon" differs in case and " Lyon" in its leading space.
    answer("Rex");
    answer("Paris");
    answer("lyon");
    EXPECT_EQ(questions->triesCount(), 2);
    EXPECT_FALSE(questions->loginLockedViewController());
    EXPECT_FALSE(questions->shouldEndEditing()) << "a wrong answer keeps the keyboard";
    answer(" Lyon");
    ASSERT_TRUE(questions->loginLockedViewController());
    // The third wrong answer starts the lock-out and sets the counter back to 0, so a full set of
    // tries is available afterwards.
    EXPECT_EQ(questions->triesCount(), 0);
    EXPECT_NE(screenText().find("Too many wrong"), std::string::npos) << screenText();
    picture("secret-questions-locked-dark.png");
    // When the lock-out ends, the second question is still there with the keyboard in its answer
    // field. One right answer then completes the recovery, without repeating the first.
    settle(LoginLockedViewController::kDefaultLockTime);
    EXPECT_FALSE(questions->loginLockedViewController());
    EXPECT_NE(screenText().find("Town of birth?"), std::string::npos) << screenText();
    EXPECT_TRUE(questions->answerField()->isFirstResponder());
    answer("Lyon");
    EXPECT_EQ(questionsDelegate->events, (std::vector<std::string>{"retrieved:2468"}));
}

// A recovery that must fail: whether questions are stored, which code the entries are saved again
// with, if any, and the answers, which must include enough wrong ones to reach the lock-out.
struct StaleCase {
    const char* name;
    bool withQuestions;
    const char* staleCode;  // recovery entries that no longer fit the key file
    std::vector<std::string> answers;
};

class SecretQuestionsRefusalTest : public SecretQuestionsViewControllerTest,
                                   public ::testing::WithParamInterface<StaleCase> {};

TEST_P(SecretQuestionsRefusalTest, NothingIsRecovered) {
    const StaleCase& c = GetParam();
    setUpMainPasscode(c.withQuestions);
    // Saves the entries again with the same questions and answers but another code. The answers
    // are then right, while the code they protect does not open the key file.
    if (c.staleCode) {
        ASSERT_TRUE(MainPasswordRecovery::saveEntries(c.staleCode, "First pet?", "Rex", "Town of birth?", "Lyon"));
    }
    showQuestions(SecretQuestionsViewController::RecoverMain);
    // In the last case "Rex" passes the first question, and the three "Lyon" that follow use up
    // the three tries because the code behind them is refused. The other cases have three answers,
    // one for each try.
    for (const auto& text : c.answers) answer(text);
    EXPECT_TRUE(questionsDelegate->events.empty());
    EXPECT_TRUE(questions->loginLockedViewController()) << "every answer counted as wrong";
}

// GoogleTest accepts only letters, digits and underscores in these names, so each case name is
// written as a single word.
INSTANTIATE_TEST_SUITE_P(
    Cases, SecretQuestionsRefusalTest,
    ::testing::Values(StaleCase{"SlotWithoutQuestionsEmptyAnswers", false, nullptr, {"", "", ""}},
                      StaleCase{"SlotWithoutQuestionsAnyAnswer", false, nullptr, {"x", "x", "x"}},
                      StaleCase{"PasscodeNoLongerOpensTheKeyFile", true, "9999", {"Rex", "Lyon", "Lyon", "Lyon"}}),
    [](const ::testing::TestParamInfo<StaleCase>& info) { return std::string(info.param.name); });

TEST_F(SecretQuestionsViewControllerTest, CancelTellsTheHostAndReleasesTheKeyboard) {
    setUpMainPasscode(true);
    showQuestions(SecretQuestionsViewController::RecoverMain);
    run("tap Cancel");
    // Cancelling is reported as an event of its own, with no passcode beside it.
    EXPECT_EQ(questionsDelegate->events, (std::vector<std::string>{"cancel"}));
    EXPECT_FALSE(questions->answerField()->isFirstResponder());
}

}  // namespace
}  // namespace kestrin::test
