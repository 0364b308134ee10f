/*
 * Builds and runs a two-row form for a question and its answer, in a defining or an answering
 * mode. Loading creates the views first and then adapts them to the mode; the save button and the
 * answer field's return key lead to the same save routine, which reports to the delegate or shows
 * an alert. The mode is read again at loading, appearing and saving, so it must not change once
 * the view has loaded. The delegate is held weakly, and when it is gone the input is dropped
 * silently.
 */
#include "ui/auth/legacy/SecurityQuestionController.h"

#include <algorithm>

#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITextField.h"
#include "ui/auth/AuthAlerts.h"
#include "ui/auth/legacy/LegacyFieldBackground.h"
#include "ui/common/NavigationBarUtility.h"

namespace kestrin {

namespace {

using platform::CGRectMake;

// The fixed blue of the bar buttons (0, 115, 240).
platform::UIColor barButtonBlue() { return platform::UIColor(0, 115 / 255.0, 240 / 255.0, 1); }

}  // namespace

// The views must be built before anything else here, since the fields and labels are null until
// then. When answering, the question field serves as a plain caption: disabled, black, without its
// background, and with both row labels hidden.
void SecurityQuestionController::viewDidLoad() {
    buildViews();
    if (isLockStatus_) {
        questionField_->setText(secreteQuestion_);
        questionField_->setTextColor(platform::UIColor::blackColor());
        questionField_->setEnabled(false);
        questionFieldBackground_->setHidden(true);
        questionLabel_->setHidden(true);
        answerLabel_->setHidden(true);
    }
    saveButton_->setTitle(platform::NSLocalizedString("OK"), platform::UIControlStateNormal);
    questionField_->setPlaceholder(platform::NSLocalizedString("Type here your Secret Question"));
    answerField_->setPlaceholder(platform::NSLocalizedString("Type here your Answer"));
    questionLabel_->setText(platform::NSLocalizedString("Q:"));
    answerLabel_->setText(platform::NSLocalizedString("A:"));
}

void SecurityQuestionController::viewDidAppear(bool animated) {
    platform::UIViewController::viewDidAppear(animated);
    // The keyboard goes to the field to fill once the screen is in its window.
    (isLockStatus_ ? answerField_ : questionField_)->becomeFirstResponder();
}

void SecurityQuestionController::buildViews() {
    auto root = view();
    const double width = root->bounds().size.width;
    root->setBackgroundColor(platform::UIColor::colorWithWhite(0.93, 1));
    auto background = LegacyFieldBackground::image();
    // This needs the controller to be owned by a shared_ptr already when its view loads.
    auto self = std::static_pointer_cast<SecurityQuestionController>(platform::UIViewController::shared_from_this());
    auto asFieldDelegate = std::static_pointer_cast<platform::UITextFieldDelegate>(self);

    // Creates one row and stores its views in the members passed by reference. The background goes
    // in before the field so that it lies behind it. With a width of 320 the background spans x 44
    // to 308 and the field 52 to 300, an inset of 8 points at both ends and 4 above and below.
    auto row = [&](double y, std::shared_ptr<platform::UILabel>& label, std::shared_ptr<platform::UIImageView>& back,
                   std::shared_ptr<platform::UITextField>& field) {
        label = std::make_shared<platform::UILabel>(CGRectMake(12, y, 30, 40));
        label->setFont(platform::UIFont::boldSystemFontOfSize(17));
        root->addSubview(label);
        back = std::make_shared<platform::UIImageView>(CGRectMake(44, y, width - 56, 40));
        back->setImage(background);
        root->addSubview(back);
        field = std::make_shared<platform::UITextField>(CGRectMake(52, y + 4, width - 72, 32));
        field->setDelegate(asFieldDelegate);
        root->addSubview(field);
    };
    row(80, questionLabel_, questionFieldBackground_, questionField_);
    row(136, answerLabel_, answerFieldBackground_, answerField_);

    // The controller owns the button and the button keeps this handler, so a strong capture would
    // form a cycle and neither would be freed.
    std::weak_ptr<SecurityQuestionController> weak = self;
    saveButton_ = NavigationBarUtility::navigationViewForButtonWithTitle(
        platform::NSLocalizedString("OK"), self, "saveSecurityQuestion",
        [weak](platform::UIControl&) {
            if (auto s = weak.lock()) s->saveSecurityQuestion();
        },
        "ModalWindow_DoneButton.png", 10);
    saveButton_->setTitleColor(barButtonBlue(), platform::UIControlStateNormal);
    answerField_->setRightView(saveButton_);
    answerField_->rightViewMode = platform::UITextFieldViewMode::Always;
    // The button sits at the field's right end, centred in its height.
    const auto field = answerField_->bounds().size;
    auto button = saveButton_->frame();
    // A button without a height takes the field's, and a taller one is cut down to it. In the
    // 32-point field a height of 44 becomes 32 with y 0, while a height of 30 stays and gets y 1.
    button.size.height = std::min(button.size.height > 0 ? button.size.height : field.height, field.height);
    button.origin = {field.width - button.size.width, (field.height - button.size.height) / 2};
    saveButton_->setFrame(button);
}

// Fields are told apart by address. Return in the question field moves on to the answer, and
// return in the answer field saves.
bool SecurityQuestionController::textFieldShouldReturn(platform::UITextField& field) {
    if (&field == questionField_.get()) answerField_->becomeFirstResponder();
    else if (&field == answerField_.get()) saveSecurityQuestion();
    return true;
}

// Answering hands over the text at once and leaves the keyboard as it is. Defining checks the
// question before the answer, so two empty fields raise just the question alert. The test is for
// zero length without trimming, so a single space passes. The keyboard is put away only after both
// checks succeed.
void SecurityQuestionController::saveSecurityQuestion() {
    auto delegate = delegate_.lock();
    if (isLockStatus_) {
        if (delegate) delegate->securityQuestion(*this, answerField_->text());
        return;
    }
    const std::string message = "Neither the question nor the answer can be empty.";
    auto presenter = std::static_pointer_cast<platform::UIViewController>(platform::UIViewController::shared_from_this());
    if (questionField_->text().empty()) {
        AuthAlerts::showAlert(presenter, std::string("Question not valide"), message);
        return;
    }
    if (answerField_->text().empty()) {
        AuthAlerts::showAlert(presenter, std::string("Answer not valide"), message);
        return;
    }
    questionField_->resignFirstResponder();
    answerField_->resignFirstResponder();
    if (delegate) delegate->securityQuestionIsCreated(*this, questionField_->text(), answerField_->text(), questionNumber_);
}

}  // namespace kestrin
