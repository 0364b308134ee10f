#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/uikit/UITextFieldDelegate.h"
#include "platform/uikit/UIViewController.h"
#include "ui/auth/legacy/SecurityQuestionControllerDelegate.h"

namespace platform {
class UIButton;
class UIImageView;
class UILabel;
class UITextField;
}  // namespace platform

namespace kestrin {

// The entry of one security question. Defining (isLockStatus NO): the user
// types a question and its answer; an empty one is refused with an alert,
// else both go to the delegate as typed. Answering (isLockStatus YES): the
// screen shows `secreteQuestion` and hands the typed answer, even empty, to
// the delegate. It stores and checks nothing. The host sets the inputs before
// the view loads. Main thread.
class SecurityQuestionController : public platform::UIViewController, public platform::UITextFieldDelegate {
public:
    void setDelegate(const std::weak_ptr<SecurityQuestionControllerDelegate>& delegate) { delegate_ = delegate; }
    void setIsLockStatus(bool on) { isLockStatus_ = on; }
    bool isLockStatus() const { return isLockStatus_; }
    void setQuestionNumber(int64_t number) { questionNumber_ = number; }
    int64_t questionNumber() const { return questionNumber_; }
    void setSecreteQuestion(const std::string& question) { secreteQuestion_ = question; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    // The save button's action and the answer field's return key.
    void saveSecurityQuestion();
    bool textFieldShouldReturn(platform::UITextField& field) override;

    std::shared_ptr<platform::UITextField> questionField() const { return questionField_; }
    std::shared_ptr<platform::UITextField> answerField() const { return answerField_; }
    std::shared_ptr<platform::UIButton> saveButton() const { return saveButton_; }
    std::shared_ptr<platform::UILabel> questionLabel() const { return questionLabel_; }

private:
    void buildViews();

    std::weak_ptr<SecurityQuestionControllerDelegate> delegate_;
    bool isLockStatus_ = false;
    int64_t questionNumber_ = 0;
    std::string secreteQuestion_;
    std::shared_ptr<platform::UITextField> questionField_;
    std::shared_ptr<platform::UITextField> answerField_;
    std::shared_ptr<platform::UIImageView> questionFieldBackground_;
    std::shared_ptr<platform::UIImageView> answerFieldBackground_;
    std::shared_ptr<platform::UILabel> questionLabel_;
    std::shared_ptr<platform::UILabel> answerLabel_;
    std::shared_ptr<platform::UIButton> saveButton_;
};

}  // namespace kestrin
