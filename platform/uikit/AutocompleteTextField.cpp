/*
 * Keeps the offered completion in completion_ and mirrors it in a button used as the right view.
 * Typing and deleting run the base class first and refreshAutocompleteText() after it, so the
 * source is asked about the new text. Code that changes completion_ must call showCompletion()
 * afterwards, which shows or hides the button to match.
 */
#include "platform/uikit/AutocompleteTextField.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/NSString+UIStringDrawing.h"

#include "platform/uikit/AutocompleteDataSource.h"
#include "platform/uikit/AutocompleteTextFieldDelegate.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"

namespace platform {

AutocompleteTextField::AutocompleteTextField() { setUp(); }

AutocompleteTextField::AutocompleteTextField(const CGRect& frame) : UITextField(frame) { setUp(); }

void AutocompleteTextField::setUp() {
    acceptButton_ = std::make_shared<UIButton>(UIButtonType::Custom);
    acceptButton_->setContentHorizontalAlignment(UIControlContentHorizontalAlignment::Left);
    acceptButton_->setTitleColor(UIColor::lightGrayColor(), UIControlStateNormal);
    // The button is the field's own subview: its action never outlives the field.
    acceptButton_->addTarget(nullptr, "acceptAutocompletion:", [this](UIControl&) { acceptFromButton(); },
                             UIControlEventTouchUpInside);
    rightViewMode = UITextFieldViewMode::Never;
}

void AutocompleteTextField::refreshAutocompleteText() {
    auto source = dataSource_.lock();
    completion_ = source ? source->textFieldCompletionForPrefixIgnoreCase(*this, text(), ignoreCase) : std::string();
    showCompletion();
}

void AutocompleteTextField::commitAutocompleteText() {
    // Text "exam" with completion "ple" becomes "example"; clearing the completion afterwards
    // makes showCompletion() hide the button.
    if (!completion_.empty()) setText(text() + completion_);
    completion_.clear();
    showCompletion();
}

void AutocompleteTextField::showCompletion() {
    if (completion_.empty()) {
        acceptButton_->setTitle(std::nullopt, UIControlStateNormal);
        rightViewMode = UITextFieldViewMode::Never;
        if (rightView()) setRightView(nullptr);
        return;
    }
    // The rest of the address stands right after the typed text.
    const auto field = bounds();
    // Rounded up and capped at the field's width: in a field 200 wide, text 73.2 wide puts the
    // button at 74 with width 126, and text 250 wide leaves it width 0.
    const double typed = std::min(field.size.width, std::ceil(UIStringDrawing::sizeWithFont(text(), font()).width));
    acceptButton_->setFrame(CGRectMake(typed, 0, std::max(0.0, field.size.width - typed), field.size.height));
    acceptButton_->titleLabel()->setFont(font());
    acceptButton_->setTitle(completion_, UIControlStateNormal);
    if (rightView() != acceptButton_) setRightView(acceptButton_);
    rightViewMode = UITextFieldViewMode::Always;
}

void AutocompleteTextField::acceptFromButton() {
    // Holds the field until the end, as the delegate may let go of its last owner; the field must
    // be owned by a shared_ptr.
    auto keep = shared_from_this();
    commitAutocompleteText();
    // A tap tells the delegate, after the text has changed; a direct commitAutocompleteText() does
    // not.
    if (auto d = completionDelegate_.lock()) d->autocompleteTextFieldDidAcceptCompletion(*this);
}

void AutocompleteTextField::insertText(const std::string& text) {
    auto keep = shared_from_this();
    UITextField::insertText(text);
    // A newline does not ask the source again.
    if (text != "\n") refreshAutocompleteText();
}

void AutocompleteTextField::deleteBackward() {
    auto keep = shared_from_this();
    UITextField::deleteBackward();
    refreshAutocompleteText();
}

}  // namespace platform
