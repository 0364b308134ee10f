#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/UIColor.h"
#include "platform/uikit/UITextFieldDelegate.h"
#include "platform/uikit/UIViewController.h"
#include "ui/auth/LoginLockedViewControllerDelegate.h"
#include "ui/auth/SecretQuestionsViewControllerDelegate.h"

namespace platform {
class UIButton;
class UILabel;
class UITextField;
class UIView;
}  // namespace platform

namespace kestrin {

class LoginLockedViewController;

// The two security questions of a password slot. Mode 0 answers those of the
// main passcode and hands back the passcode once it opens the key file; mode
// 1 answers those of the current double-protected category and hands back
// what its slot gives; mode 2 collects two new questions with their answers.
// The host sets the mode, the delegate and the dark mode before the view
// loads, places the screen itself and acts on every outcome: the screen
// stores nothing and never dismisses itself.
//
// An empty answer is wrong before any key is tried, so a slot without
// questions never gives anything back. Three wrong answers lay the lock-out
// over the screen; the question and the answers collected stay. The answers
// are wiped from memory when the screen lets them go. Main thread.
class SecretQuestionsViewController : public platform::UIViewController,
                                      public platform::UITextFieldDelegate,
                                      public LoginLockedViewControllerDelegate {
public:
    static constexpr const char* kStoryboardIdentifier = "SecretQuestions";
    // The key reference of the category slot.
    static constexpr const char* kCategoryKeyReference = "RXDJ-CTH";
    static constexpr double kShakeDuration = 0.5;
    static constexpr int kWrongAnswerLimit = 3;

    enum Mode : int { RecoverMain = 0, RecoverCategory = 1, Define = 2 };

    // The storyboard's screen, set up for a host; null when the storyboard has none.
    static std::shared_ptr<SecretQuestionsViewController> instantiate(
        int mode, bool darkMode, const std::shared_ptr<SecretQuestionsViewControllerDelegate>& delegate);

    ~SecretQuestionsViewController() override;

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

    // ---- Set by the host before the view loads ----
    void setDelegate(const std::shared_ptr<SecretQuestionsViewControllerDelegate>& delegate) { delegate_ = delegate; }
    int mode() const { return mode_; }
    void setMode(int mode) { mode_ = mode; }
    bool isDarkMode() const { return isDarkMode_; }
    void setIsDarkMode(bool on) { isDarkMode_ = on; }

    // ---- State ----
    int currentSecretQuestionNumber() const { return currentSecretQuestionNumber_; }
    // Also refreshes the header and the two number labels.
    void setCurrentSecretQuestionNumber(int number);
    int triesCount() const { return triesCount_; }
    // At kWrongAnswerLimit the count starts again and the lock-out is laid.
    void setTriesCount(int count);
    bool shouldEndEditing() const { return shouldEndEditing_; }
    std::shared_ptr<LoginLockedViewController> loginLockedViewController() const { return loginLockedViewController_; }
    // "Define secret questions" or "Answer secret questions", a line break and "n / 2".
    std::string mainLabel() const;

    // ---- Actions ----
    void questionValidated();
    void answerValidated();
    void cancelButtonPressed();

    // ---- Views ----
    std::shared_ptr<platform::UILabel> secreteQuestionsMainLabel() const { return mainLabel_; }
    std::shared_ptr<platform::UILabel> questionText() const { return questionText_; }
    std::shared_ptr<platform::UITextField> questionField() const { return questionField_; }
    std::shared_ptr<platform::UITextField> answerField() const { return answerField_; }
    std::shared_ptr<platform::UIButton> cancelButton() const { return cancelButton_; }

    // UITextFieldDelegate: the keyboard stays while a step is unfinished.
    bool textFieldShouldEndEditing(platform::UITextField&) override { return shouldEndEditing_; }
    // LoginLockedViewControllerDelegate: the end of a lock-out.
    void loginLockedControllerDidTimeout() override;

private:
    void buildViews();
    void takeFocus();
    void initFieldsBorder();
    void applyDarkMode();
    platform::UIColor colorForDarkMode() const;
    bool areBothFieldsNotEmpty();
    void defineStep();
    void initFirstQuestion();
    void initSecondQuestion();
    void retrievePasswordFromSecretAnswers();
    // The password the slot gives back for the second answer; nothing when none fits.
    std::optional<std::string> retrievedPassword();
    void wrongAnswer();
    void animationDidStop();
    void clearData();

    std::weak_ptr<SecretQuestionsViewControllerDelegate> delegate_;
    int mode_ = RecoverMain;
    bool isDarkMode_ = false;
    int currentSecretQuestionNumber_ = 1;
    int triesCount_ = 0;
    bool shouldEndEditing_ = true;
    std::string question1_, answer1_, question2_, answer2_;
    std::shared_ptr<LoginLockedViewController> loginLockedViewController_;

    std::shared_ptr<platform::UILabel> mainLabel_;
    std::shared_ptr<platform::UILabel> questionNumberLabel_;
    std::shared_ptr<platform::UILabel> answerNumberLabel_;
    std::shared_ptr<platform::UILabel> questionText_;
    std::shared_ptr<platform::UITextField> questionField_;
    std::shared_ptr<platform::UITextField> answerField_;
    std::shared_ptr<platform::UIButton> cancelButton_;
    std::shared_ptr<platform::UIView> questionBorderContainer_;
    std::shared_ptr<platform::UIView> answerBorderContainerView_;
    std::shared_ptr<platform::UIView> questionBorderView_;
    std::shared_ptr<platform::UIView> answerBorderView_;
};

}  // namespace kestrin
