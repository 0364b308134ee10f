#pragma once

#include <memory>
#include <string>

#include "platform/uikit/UITextField.h"

namespace platform {

class AutocompleteDataSource;
class AutocompleteTextFieldDelegate;
class UIButton;

// A text field that offers the rest of what is typed: after each typed or
// deleted character it asks its data source for a completion and shows it as
// grey button right after the typed text. Tapping the button accepts the
// completion into the text and tells the completion delegate;
// acceptAutocompletion does the same from code. Main thread only.
class AutocompleteTextField : public UITextField {
public:
    AutocompleteTextField();
    explicit AutocompleteTextField(const CGRect& frame);

    void setAutocompleteDataSource(const std::shared_ptr<AutocompleteDataSource>& source) { dataSource_ = source; }
    std::shared_ptr<AutocompleteDataSource> autocompleteDataSource() const { return dataSource_.lock(); }
    void setAutocompleteDelegate(const std::shared_ptr<AutocompleteTextFieldDelegate>& d) { completionDelegate_ = d; }
    bool ignoreCase = false;

    // The completion shown now ("" for none).
    const std::string& autocompleteString() const { return completion_; }
    const std::shared_ptr<UIButton>& acceptButton() const { return acceptButton_; }
    // Asks the data source again for the current text.
    void refreshAutocompleteText();
    // Appends the shown completion to the text (nothing without one) and hides it.
    void commitAutocompleteText();

    void insertText(const std::string& text) override;
    void deleteBackward() override;

private:
    void setUp();
    void showCompletion();
    void acceptFromButton();

    std::weak_ptr<AutocompleteDataSource> dataSource_;
    std::weak_ptr<AutocompleteTextFieldDelegate> completionDelegate_;
    std::string completion_;
    std::shared_ptr<UIButton> acceptButton_;
};

}  // namespace platform
