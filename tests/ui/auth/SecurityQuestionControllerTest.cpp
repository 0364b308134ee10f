/*
 * Drives the single-question screen in both of its modes, defining a question and answering one,
 * and checks what reaches its delegate. Each test calls show(), which sets the screen up and puts
 * it in a window. Input then goes in as presenter commands or direct calls, and results are read
 * from the fields, the alert or the delegate's event list. That list lives as long as the fixture,
 * so a test that shows several screens clears it in between.
 */
#include <filesystem>
#include <sstream>

#include "platform/terminal/TerminalPresenter.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITextField.h"
#include "tests/support/uikit/UIKitTestCase.h"
#include "tests/support/TestPaths.h"
#include "ui/auth/legacy/SecurityQuestionController.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

// Turns each callback into one line of text, so a single comparison covers the order, the count
// and the contents of the calls.
class RecordingQuestionDelegate : public SecurityQuestionControllerDelegate {
public:
    void securityQuestionIsCreated(SecurityQuestionController&, const std::string& question, const std::string& answer,
                                   int64_t number) override {
        events.push_back("created:" + question + "|" + answer + "|" + std::to_string(number));
    }
    void securityQuestion(SecurityQuestionController&, const std::string& answer) override {
        events.push_back("answered:" + answer);
    }
    std::vector<std::string> events;
};

// The single-question entry in a key window, typed into as a person would.
class SecurityQuestionControllerTest : public UIKitTestCase {
protected:
    // Mode, number and question are set before the screen is shown, and settle() runs before a
    // test looks at focus or text. A second call replaces both screen and window.
    std::shared_ptr<SecurityQuestionController> show(bool answering, const std::string& question = {}) {
        screen = std::make_shared<SecurityQuestionController>();
        screen->setDelegate(delegate);
        screen->setIsLockStatus(answering);
        screen->setQuestionNumber(2);
        screen->setSecreteQuestion(question);
        window = showInWindow(screen);
        settle();
        return screen;
    }
    void run(const std::string& command) {
        std::string error;
        EXPECT_TRUE(presenter.runCommand(command, &error)) << command << ": " << error;
    }
    // An empty result stands for no alert as well as for an alert without a title, so comparing
    // with a real title fails in both cases instead of reading through a null pointer.
    std::string alertTitle() const {
        auto alert = std::dynamic_pointer_cast<platform::UIAlertController>(screen->presentedViewController());
        return alert && alert->title() ? *alert->title() : std::string();
    }
    void picture(const std::string& name) {
        const fs::path folder = screenshotsFolder() / "auth-legacy";
        fs::create_directories(folder);
        std::string error;
        EXPECT_TRUE(presenter.writeScreenshot((folder / name).string(), &error)) << error;
    }
    // The window goes before the screen, and both go before the base class tears down. As members
    // they would otherwise last until the fixture's destructor, which runs later.
    void TearDown() override {
        window.reset();
        screen.reset();
        UIKitTestCase::TearDown();
    }

    std::shared_ptr<RecordingQuestionDelegate> delegate = std::make_shared<RecordingQuestionDelegate>();
    std::shared_ptr<SecurityQuestionController> screen;
    std::shared_ptr<platform::UIWindow> window;
    // Declared before presenter, which takes both streams in its constructor: members are built in
    // this order and destroyed in reverse.
    std::ostringstream out, err;
    platform::TerminalPresenter presenter{out, err};
};

TEST_F(SecurityQuestionControllerTest, DefiningHandsOnBothTextsAsTypedAfterTheReturnKeys) {
    show(false);
    EXPECT_TRUE(screen->questionField()->isFirstResponder());
    EXPECT_EQ(screen->questionLabel()->text(), "Q:");
    run("type  Pet?");  // a leading space stays: nothing is trimmed
    run("return");
    EXPECT_TRUE(screen->answerField()->isFirstResponder());
    run("type Rex the dog");
    picture("question-defining.png");
    run("return");
    // One event only, although return was pressed twice: the first return just moved on to the
    // answer field. The 2 is the number set in show().
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"created: Pet?|Rex the dog|2"}));
}

TEST_F(SecurityQuestionControllerTest, AnEmptyQuestionOrAnswerIsRefused) {
    struct Case {
        const char* question;
        const char* answer;
        const char* title;
    };
    // The first case leaves both texts empty and expects the question title, so the question is
    // checked before the answer.
    for (const auto& c : {Case{"", "", "Question not valide"}, Case{"", "Lyon", "Question not valide"},
                          Case{"Town?", "", "Answer not valide"}}) {
        SCOPED_TRACE(std::string(c.question) + "/" + c.answer);
        delegate->events.clear();
        show(false);
        screen->questionField()->setText(c.question);
        screen->answerField()->setText(c.answer);
        screen->saveSecurityQuestion();
        settle();
        EXPECT_EQ(alertTitle(), c.title);
        EXPECT_NE(presenter.currentScreen().text().find("Neither the question nor the answer can be empty."),
                  std::string::npos);
        EXPECT_TRUE(delegate->events.empty());
        EXPECT_EQ(screen->questionField()->text(), c.question) << "the fields stay";
        window.reset();
    }
}

TEST_F(SecurityQuestionControllerTest, AnsweringShowsTheQuestionAndHandsOnAnyAnswerEvenEmpty) {
    show(true, "First pet?");
    EXPECT_EQ(screen->questionField()->text(), "First pet?");
    EXPECT_FALSE(screen->questionField()->isEnabled());
    EXPECT_TRUE(screen->questionLabel()->isHidden());
    EXPECT_TRUE(screen->answerField()->isFirstResponder());
    // The answer is still empty here, which gives the first event, "answered:" with nothing after
    // it. The screen stays usable, and Rex gives the second.
    run("return");
    run("type Rex");
    picture("question-answering.png");
    run("return");
    EXPECT_EQ(screen->answerField()->rightView(), screen->saveButton());
    EXPECT_EQ(screen->saveButton()->titleForState(platform::UIControlStateNormal), "OK");
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"answered:", "answered:Rex"}));
}

}  // namespace
}  // namespace kestrin::test
