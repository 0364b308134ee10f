#include "platform/uikit/AutocompleteTextField.h"

#include "platform/uikit/AutocompleteDataSource.h"
#include "platform/uikit/AutocompleteTextFieldDelegate.h"
#include "platform/uikit/UIButton.h"

namespace platform {

namespace {
constexpr double kButtonWidth = 150;
constexpr double kButtonHeight = 30;
}  // namespace

AutocompleteTextField::AutocompleteTextField() { setUp(); }

AutocompleteTextField::AutocompleteTextField(const CGRect& frame) : UITextField(frame) { setUp(); }

void AutocompleteTextField::setUp() {
    acceptButton_ = std::make_shared<UIButton>(UIButtonType::Custom);
    acceptButton_->setFrame(CGRectMake(0, 0, kButtonWidth, kButtonHeight));
    acceptButton_->setTitleColor(UIColor::lightGrayColor(), UIControlStateNormal);
    acceptButton_->addTarget(nullptr, "acceptAutocompletion:", [this](UIControl&) { acceptFromButton(); },
                             UIControlEventTouchUpInside);
    setRightView(acceptButton_);
    rightViewMode = UITextFieldViewMode::Never;
}

void AutocompleteTextField::refreshAutocompleteText() {
    auto source = dataSource_.lock();
    completion_ = source ? source->textFieldCompletionForPrefixIgnoreCase(*this, text(), ignoreCase) : std::string();
    acceptButton_->setTitle(completion_.empty() ? std::nullopt : std::optional<std::string>("\u2026" + completion_),
                            UIControlStateNormal);
    rightViewMode = completion_.empty() ? UITextFieldViewMode::Never : UITextFieldViewMode::Always;
    setNeedsDisplay();
}

void AutocompleteTextField::commitAutocompleteText() {
    if (!completion_.empty()) setText(text() + completion_);
    completion_.clear();
    acceptButton_->setTitle(std::nullopt, UIControlStateNormal);
    rightViewMode = UITextFieldViewMode::Never;
    setNeedsDisplay();
}

void AutocompleteTextField::acceptFromButton() {
    auto keep = shared_from_this();
    commitAutocompleteText();
    if (auto d = completionDelegate_.lock()) d->autocompleteTextFieldDidAcceptCompletion(*this);
}

void AutocompleteTextField::insertText(const std::string& text) {
    auto keep = shared_from_this();
    UITextField::insertText(text);
    if (text != "\n") refreshAutocompleteText();
}

void AutocompleteTextField::deleteBackward() {
    auto keep = shared_from_this();
    UITextField::deleteBackward();
    refreshAutocompleteText();
}

}  // namespace platform
