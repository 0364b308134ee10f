/*
 * Runs a two-step form that either collects two question and answer pairs or asks for stored ones
 * to recover a passcode. The return key drives it: answerValidated leads to defineStep when
 * defining, otherwise to initSecondQuestion and then retrievePasswordFromSecretAnswers. When
 * recovering, the first pair yields the second question and the second pair yields the passcode.
 * Failures go through wrongAnswer, which counts a try after its shake; at the limit a lock-out
 * covers the view until loginLockedControllerDidTimeout lifts it. The mode and colours must be set
 * before the view loads.
 */
#include "ui/auth/SecretQuestionsViewController.h"

#include "crypto/SecureBytes.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSBundle.h"
#include "platform/media/AudioServices.h"
#include "platform/uikit/CAKeyframeAnimation.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UIView.h"
#include "store/PasswordClass.h"
#include "store/PasswordClassCategory.h"
#include "store/PasswordClassMain.h"
#include "ui/auth/AuthAlerts.h"
#include "ui/auth/AuthColors.h"
#include "ui/auth/LoginController.h"
#include "ui/auth/LoginLockedViewController.h"
#include "ui/auth/OverlayCover.h"
#include "ui/common/UIView+UTIL.h"

namespace kestrin {
namespace {

// Overwrites the characters before clearing, because clear alone only resets the length and can
// leave them in the buffer. Copies held elsewhere are not reached.
void wipe(std::string& text) {
    secureZero(text.data(), text.size());
    text.clear();
}

// A localised text used as a format with one number ("%d"); a translation
// without the placeholder is shown as it is.
std::string numbered(const char* text, int number) {
    std::string result = platform::NSLocalizedString(text);
    if (auto at = result.find("%d"); at != std::string::npos) result.replace(at, 2, std::to_string(number));
    return result;
}

// The swings shrink from 40 to 20 to 10 points and end at 0, so the view rests where it began.
// Only the transform is animated, so the frame stays untouched.
std::shared_ptr<platform::CAKeyframeAnimation> shakeAnimation() {
    auto shake = platform::CAKeyframeAnimation::animationWithKeyPath("transform.translation.x");
    shake->timingFunction = "linear";
    shake->duration = SecretQuestionsViewController::kShakeDuration;
    shake->values = {-40.0, 40.0, -20.0, 20.0, -10.0, 10.0, 0.0};
    return shake;
}

std::shared_ptr<platform::UILabel> makeLabel(const platform::CGRect& frame, double size, bool bold) {
    auto label = std::make_shared<platform::UILabel>(frame);
    label->setFont(bold ? platform::UIFont::boldSystemFontOfSize(size) : platform::UIFont::systemFontOfSize(size));
    label->setTextColor(platform::UIColor::whiteColor());
    return label;
}

}  // namespace

// Gives null when the storyboard is missing or its scene is not of this class. The properties are
// set here, before the view loads, because viewDidLoad chooses fields and colours by them.
std::shared_ptr<SecretQuestionsViewController> SecretQuestionsViewController::instantiate(
    int mode, bool darkMode, const std::shared_ptr<SecretQuestionsViewControllerDelegate>& delegate) {
    auto storyboard = platform::UIStoryboard::storyboardWithName(LoginController::kStoryboardName);
    if (!storyboard) return nullptr;
    auto questions = std::dynamic_pointer_cast<SecretQuestionsViewController>(
        storyboard->instantiateViewControllerWithIdentifier(kStoryboardIdentifier));
    if (!questions) return nullptr;
    questions->setMode(mode);
    questions->setIsDarkMode(darkMode);
    questions->setDelegate(delegate);
    return questions;
}

SecretQuestionsViewController::~SecretQuestionsViewController() { clearData(); }

void SecretQuestionsViewController::viewDidLoad() {
    shouldEndEditing_ = true;
    // Must come first: initFieldsBorder inserts into the containers made here, and the lines after
    // it use the fields.
    buildViews();
    initFieldsBorder();
    // The question text and the question field occupy the same place. Defining shows the editable
    // field with its border, the recovery modes the read-only text.
    const bool defining = mode_ == Define;
    questionText_->setHidden(defining);
    questionField_->setHidden(!defining);
    questionBorderView_->setHidden(!defining);
    setCurrentSecretQuestionNumber(1);
    UTIL::translateViewWithTable(view(), std::string("Localizable"));
    // Set again after the translation pass, so that the title composed of header and step number
    // is what stands.
    mainLabel_->setText(mainLabel());
    if (isDarkMode_) applyDarkMode();
    // Runs after the translation pass, so the user's own question is not put through it.
    if (!defining) initFirstQuestion();
    // The host places the view after loading it: the focus is taken once it is in a window.
    std::weak_ptr<SecretQuestionsViewController> weak = sharedAs<SecretQuestionsViewController>();
    platform::DispatchQueue::main()->async([weak] {
        if (auto self = weak.lock()) self->takeFocus();
    });
}

void SecretQuestionsViewController::takeFocus() {
    // The keyboard must stay down while the lock-out covers the view.
    if (loginLockedViewController_) return;
    // Only a first question still to be typed takes the focus; when recovering, that field is
    // hidden and the answer field gets it.
    if (mode_ == Define && currentSecretQuestionNumber_ == 1 && questionField_->text().empty())
        questionField_->becomeFirstResponder();
    else
        answerField_->becomeFirstResponder();
}

// Positions are fixed, with widths taken from the root's bounds at load. At 320 points wide the
// labels get 288 and the fields 272. Each heading is 20 high with a 2-point gap to its container:
// the answer heading spans 156 to 176 and its container starts at 178.
void SecretQuestionsViewController::buildViews() {
    auto root = view();
    const double width = root->bounds().size.width;
    root->setBackgroundColor(isDarkMode_ ? AuthColors::lightBackground() : AuthColors::doorBackground());
    root->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth | platform::UIViewAutoresizingFlexibleHeight);

    mainLabel_ = makeLabel(platform::CGRectMake(16, 24, width - 32, 56), 20, true);
    mainLabel_->setNumberOfLines(2);
    mainLabel_->setTextAlignment(platform::NSTextAlignment::Center);
    root->addSubview(mainLabel_);

    questionNumberLabel_ = makeLabel(platform::CGRectMake(16, 92, width - 32, 20), 15, false);
    root->addSubview(questionNumberLabel_);
    // Spans the full width and holds the question text, field and border together, so their frames
    // are relative to it.
    questionBorderContainer_ = std::make_shared<platform::UIView>(platform::CGRectMake(0, 114, width, 32));
    root->addSubview(questionBorderContainer_);
    questionText_ = makeLabel(platform::CGRectMake(24, 1, width - 48, 30), 16, false);
    questionText_->setAdjustsFontSizeToFitWidth(true);
    questionBorderContainer_->addSubview(questionText_);
    questionField_ = std::make_shared<platform::UITextField>(platform::CGRectMake(24, 1, width - 48, 30));
    questionField_->setTextColor(platform::UIColor::whiteColor());
    questionField_->setPlaceholder(std::string("Question"));
    questionField_->setReturnKeyType(platform::UIReturnKeyType::Next);
    questionBorderContainer_->addSubview(questionField_);

    answerNumberLabel_ = makeLabel(platform::CGRectMake(16, 156, width - 32, 20), 15, false);
    root->addSubview(answerNumberLabel_);
    answerBorderContainerView_ = std::make_shared<platform::UIView>(platform::CGRectMake(0, 178, width, 32));
    root->addSubview(answerBorderContainerView_);
    answerField_ = std::make_shared<platform::UITextField>(platform::CGRectMake(24, 1, width - 48, 30));
    answerField_->setTextColor(platform::UIColor::whiteColor());
    answerField_->setPlaceholder(std::string("Answer"));
    answerField_->setReturnKeyType(platform::UIReturnKeyType::Done);
    answerField_->setAutocorrectionType(platform::UITextAutocorrectionType::No);
    answerField_->setAutocapitalizationType(platform::UITextAutocapitalizationType::None);
    answerBorderContainerView_->addSubview(answerField_);

    cancelButton_ = platform::UIButton::buttonWithType(platform::UIButtonType::System);
    cancelButton_->setFrame(platform::CGRectMake(width / 2 - 60, 226, 120, 36));
    cancelButton_->setTitle(std::string("Cancel"), platform::UIControlStateNormal);
    cancelButton_->setTitleColor(platform::UIColor::whiteColor(), platform::UIControlStateNormal);
    root->addSubview(cancelButton_);

    const auto self = sharedAs<SecretQuestionsViewController>();
    std::weak_ptr<SecretQuestionsViewController> weak = self;
    // The pointer shares the controller's reference count but points at its text field delegate
    // base.
    questionField_->setDelegate(std::shared_ptr<platform::UITextFieldDelegate>(self, self.get()));
    answerField_->setDelegate(std::shared_ptr<platform::UITextFieldDelegate>(self, self.get()));
    // The handlers hold the controller weakly. It owns these controls, so a strong capture would
    // form a cycle and its destructor, which wipes the answers, would not run.
    questionField_->addTarget(nullptr, "questionValidated:", [weak](platform::UIControl&) {
        if (auto s = weak.lock()) s->questionValidated();
    }, platform::UIControlEventEditingDidEndOnExit);
    answerField_->addTarget(nullptr, "answerValidated:", [weak](platform::UIControl&) {
        if (auto s = weak.lock()) s->answerValidated();
    }, platform::UIControlEventEditingDidEndOnExit);
    cancelButton_->addTarget(nullptr, "cancelButtonPressed:", [weak](platform::UIControl&) {
        if (auto s = weak.lock()) s->cancelButtonPressed();
    }, platform::UIControlEventTouchUpInside);
}

void SecretQuestionsViewController::initFieldsBorder() {
    const platform::UIColor border = isDarkMode_ ? colorForDarkMode() : platform::UIColor::whiteColor();
    const double width = view()->bounds().size.width;
    // Starts at 16 where the field starts at 24, leaving 8 points between line and text. Both
    // borders are inserted at index 0, which puts them behind the fields.
    auto makeBorder = [&] {
        auto frameView = std::make_shared<platform::UIView>(platform::CGRectMake(16, 1, width - 32, 30));
        frameView->layer()->borderWidth = 1.0;
        frameView->layer()->cornerRadius = 4.0;
        frameView->layer()->borderColor = border;
        frameView->setUserInteractionEnabled(false);
        return frameView;
    };
    questionBorderView_ = makeBorder();
    questionBorderContainer_->insertSubviewAtIndex(questionBorderView_, 0);
    answerBorderView_ = makeBorder();
    answerBorderContainerView_->insertSubviewAtIndex(answerBorderView_, 0);
}

platform::UIColor SecretQuestionsViewController::colorForDarkMode() const {
    return AuthColors::mainTintForLightBackground();
}

// Recolours what buildViews made white. The borders and the background are not touched, as they
// chose their colours by isDarkMode_ when they were made.
void SecretQuestionsViewController::applyDarkMode() {
    const auto black = platform::UIColor::blackColor();
    questionField_->setTextColor(black);
    answerField_->setTextColor(black);
    questionText_->setTextColor(black);
    mainLabel_->setTextColor(black);
    questionNumberLabel_->setTextColor(black);
    answerNumberLabel_->setTextColor(black);
    cancelButton_->setTitleColor(colorForDarkMode(), platform::UIControlStateNormal);
}

void SecretQuestionsViewController::viewWillDisappear(bool animated) {
    platform::UIViewController::viewWillDisappear(animated);
    shouldEndEditing_ = true;
    // The fields exist only once buildViews has run, hence the tests.
    if (questionField_) questionField_->resignFirstResponder();
    if (answerField_) answerField_->resignFirstResponder();
}

// ---- Texts ----

std::string SecretQuestionsViewController::mainLabel() const {
    const std::string header =
        platform::NSLocalizedString(mode_ == Define ? "Define secret questions" : "Answer secret questions");
    // Gives two lines, which is what the label allows, for example the header and then "1 / 2".
    return header + "\n" + std::to_string(currentSecretQuestionNumber_) + " / 2";
}

// Keeps the title and both headings in step with the number. Labels not built yet are skipped, so
// the number can be set before the view loads.
void SecretQuestionsViewController::setCurrentSecretQuestionNumber(int number) {
    currentSecretQuestionNumber_ = number;
    if (mainLabel_) mainLabel_->setText(mainLabel());
    if (questionNumberLabel_) questionNumberLabel_->setText(numbered("Question:", number));
    if (answerNumberLabel_) answerNumberLabel_->setText(numbered("Answer:", number));
}

// ---- Actions ----

void SecretQuestionsViewController::questionValidated() { answerField_->becomeFirstResponder(); }

void SecretQuestionsViewController::answerValidated() {
    shouldEndEditing_ = false;
    if (mode_ == Define) {
        defineStep();
        return;
    }
    // The number moves to 2 only after a right first answer and stays there, so a wrong second
    // answer does not send the user back to the first question.
    if (currentSecretQuestionNumber_ == 1) {
        // The earlier attempt is wiped first, because assigning a new text could leave parts of
        // the old one in memory.
        wipe(answer1_);
        answer1_ = answerField_->text();
        initSecondQuestion();
    } else {
        wipe(answer2_);
        answer2_ = answerField_->text();
        retrievePasswordFromSecretAnswers();
    }
}

void SecretQuestionsViewController::cancelButtonPressed() {
    // Editing ends before the delegate hears of the cancel, as it may then take the screen away.
    shouldEndEditing_ = true;
    questionField_->resignFirstResponder();
    answerField_->resignFirstResponder();
    if (auto delegate = delegate_.lock()) delegate->secretQuestionsDidCancel();
}

// ---- Defining ----

bool SecretQuestionsViewController::areBothFieldsNotEmpty() {
    // Nothing is trimmed: a question of one blank is a question.
    const bool questionEmpty = questionField_->text().empty();
    // When both fields are empty, the alert's title names the question.
    if (!questionEmpty && !answerField_->text().empty()) return true;
    AuthAlerts::showAlert(sharedAs<platform::UIViewController>(),
                          std::string(questionEmpty ? "Question not valide" : "Answer not valide"),
                          "Neither the question nor the answer can be empty.");
    return false;
}

void SecretQuestionsViewController::defineStep() {
    if (!areBothFieldsNotEmpty()) return;
    if (currentSecretQuestionNumber_ == 1) {
        // The first pair only waits in the members; the delegate hears nothing until the second is
        // complete, so cancelling in between hands over no questions.
        question1_ = questionField_->text();
        answer1_ = answerField_->text();
        questionField_->setText("");
        answerField_->setText("");
        setCurrentSecretQuestionNumber(2);
        shouldEndEditing_ = true;
        questionField_->becomeFirstResponder();
        return;
    }
    question2_ = questionField_->text();
    answer2_ = answerField_->text();
    shouldEndEditing_ = true;
    if (auto delegate = delegate_.lock())
        delegate->secretQuestionsDidSetupWithQuestion1(question1_, answer1_, question2_, answer2_);
}

// ---- Answering ----

void SecretQuestionsViewController::initFirstQuestion() {
    setCurrentSecretQuestionNumber(1);
    // RecoverMain reads the main slot, and the other recovery mode the category slot. With no
    // stored question the text is empty, and initSecondQuestion then treats whatever is typed as
    // wrong.
    std::optional<std::string> first = mode_ == RecoverMain
                                           ? PasswordClass::mainPassword()->getFirstQuestion()
                                           : PasswordClass::categoryPassword()->getFirstSecurityQuestionWithKey(
                                                 kCategoryKeyReference);
    question1_ = first.value_or("");
    questionText_->setText(question1_);
    answerField_->setText("");
}

void SecretQuestionsViewController::initSecondQuestion() {
    // A slot without questions keeps empty texts that an empty answer would
    // open: an empty answer or question is wrong before any key is tried.
    std::optional<std::string> second;
    if (!question1_.empty() && !answer1_.empty()) {
        second = mode_ == RecoverMain
                     ? PasswordClass::mainPassword()->getSecondQuestionFromFirstQuestion(question1_, answer1_)
                     : PasswordClass::categoryPassword()->getSecondQuestionFromFirstQuestion(question1_, answer1_);
    }
    // No result and an empty question both count as a wrong answer. The step number stays at 1, so
    // the first question can be tried again.
    if (!second || second->empty()) {
        wrongAnswer();
        return;
    }
    question2_ = *second;
    setCurrentSecretQuestionNumber(2);
    questionText_->setText(question2_);
    answerField_->setText("");
}

// Without a second question or an answer no slot is asked. A category passcode is returned as
// found, while a main one must also pass isPasswordGood with the slot's current type; one that
// fails is wiped here, since the caller never receives it.
std::optional<std::string> SecretQuestionsViewController::retrievedPassword() {
    if (question2_.empty() || answer2_.empty()) return std::nullopt;
    if (mode_ == RecoverCategory) return PasswordClass::categoryPassword()->getUserPasswordWithQuestion2(question2_, answer2_);
    auto slot = PasswordClass::mainPassword();
    auto password = slot->getUserPasswordWithQuestion2(question2_, answer2_);
    // A passcode that no longer opens the key file is no answer.
    if (!password || !slot->isPasswordGood(password, slot->passwordType())) {
        if (password) wipe(*password);
        return std::nullopt;
    }
    return password;
}

void SecretQuestionsViewController::retrievePasswordFromSecretAnswers() {
    auto password = retrievedPassword();
    // An empty passcode is treated like none and costs a try.
    if (!password || password->empty()) {
        wrongAnswer();
        return;
    }
    shouldEndEditing_ = true;
    answerField_->setText("");
    // The delegate must be called before the wipe, which would otherwise leave it an empty
    // passcode. clearData then removes the answers that led to it.
    if (auto delegate = delegate_.lock()) delegate->secretQuestionsDidSucceedToRetrievePassword(*password);
    wipe(*password);
    clearData();
}

void SecretQuestionsViewController::wrongAnswer() {
    // The field and its border are siblings in the container, so each needs its own animation to
    // move together.
    answerField_->layer()->addAnimation(shakeAnimation(), "shake");
    answerBorderView_->layer()->addAnimation(shakeAnimation(), "shake");
    platform::AudioServicesPlaySystemSound(platform::kSystemSoundID_Vibrate);
    answerField_->setText("");
    std::weak_ptr<SecretQuestionsViewController> weak = sharedAs<SecretQuestionsViewController>();
    // The try is counted after the shake, so a lock-out does not cover the view halfway through
    // it. The weak pointer lets the controller go in the meantime.
    platform::DispatchQueue::main()->after(kShakeDuration, [weak] {
        if (auto self = weak.lock()) self->animationDidStop();
    });
}

void SecretQuestionsViewController::animationDidStop() {
    answerField_->layer()->removeAnimationForKey("shake");
    answerBorderView_->layer()->removeAnimationForKey("shake");
    setTriesCount(triesCount_ + 1);
}

// Leaves question1_, which is shown before anything is answered; question2_ is wiped because, when
// recovering, it is released only by a right first answer.
void SecretQuestionsViewController::clearData() {
    wipe(answer1_);
    wipe(question2_);
    wipe(answer2_);
}

// ---- Lock-out ----

void SecretQuestionsViewController::setTriesCount(int count) {
    // The count runs across both steps: one wrong first answer and one wrong second answer make
    // two tries.
    triesCount_ = count;
    // A lock-out already in place is not covered by another.
    if (count < kWrongAnswerLimit || loginLockedViewController_) return;
    // Starts again from zero, so the user has the full number of tries after the lock-out.
    triesCount_ = 0;
    shouldEndEditing_ = true;
    answerField_->resignFirstResponder();
    std::shared_ptr<LoginLockedViewController> overlay;
    if (auto storyboard = platform::UIStoryboard::storyboardWithName(LoginController::kStoryboardName))
        overlay = std::dynamic_pointer_cast<LoginLockedViewController>(
            storyboard->instantiateViewControllerWithIdentifier(LoginController::kLockedSceneIdentifier));
    // Falls back to a directly built controller, so the lock-out does not depend on the storyboard
    // having the scene.
    if (!overlay) overlay = std::make_shared<LoginLockedViewController>();
    overlay->setIsDarkMode(isDarkMode_);
    overlay->setDelegate(sharedAs<SecretQuestionsViewController>());
    // Keeps the overlay's controller alive while its view is shown, and also marks the screen as
    // locked for takeFocus and the test above.
    loginLockedViewController_ = overlay;
    OverlayCover::cover(view(), overlay->view());
}

void SecretQuestionsViewController::loginLockedControllerDidTimeout() {
    // A timeout without an overlay is ignored. The member is reset only when the fade ends, so the
    // screen still counts as locked while the overlay is fading out.
    auto overlay = loginLockedViewController_;
    if (!overlay) return;
    std::weak_ptr<SecretQuestionsViewController> weak = sharedAs<SecretQuestionsViewController>();
    OverlayCover::lift(view(), overlay->view(), [weak] {
        auto self = weak.lock();
        if (!self) return;
        self->loginLockedViewController_.reset();
        self->shouldEndEditing_ = false;
        // The focus returns only now that the overlay has been removed.
        self->answerField_->becomeFirstResponder();
    });
}

}  // namespace kestrin
