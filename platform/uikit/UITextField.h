/*
 * Declares the state and entry points of an editable one-line field, with its notification names
 * and enums. The plain and the attributed text describe the same content, and the text setters
 * keep them in step. Keyboard edits funnel into the private changeCharacters, where the delegate
 * has its say, while the setters bypass it. Most appearance and input trait properties are plain
 * stored values that the editing code does not consult.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/NSAttributedString.h"
#include "platform/graphics/NSTextAlignment.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/UIControl.h"
#include "platform/uikit/UITextInputTraits.h"

namespace platform {

class UITextFieldDelegate;
// Incomplete here, which suffices for holding a shared_ptr to it.
class UIImage;

// Observers register under these strings; inline gives the whole program one definition of each
// constant.
inline constexpr const char* UITextFieldTextDidBeginEditingNotification = "UITextFieldTextDidBeginEditingNotification";
inline constexpr const char* UITextFieldTextDidChangeNotification = "UITextFieldTextDidChangeNotification";
inline constexpr const char* UITextFieldTextDidEndEditingNotification = "UITextFieldTextDidEndEditingNotification";

enum class UITextBorderStyle { None = 0, Line, Bezel, RoundedRect };
// The same modes serve the clear button and both side views.
enum class UITextFieldViewMode { Never = 0, WhileEditing, UnlessEditing, Always };

// A one-line editable text. Editing begins when it becomes first responder
// (its delegate may refuse) and ends when it resigns. Typed characters pass the
// delegate's change test one by one; an accepted change sends EditingChanged
// and posts UITextFieldTextDidChangeNotification (object: the field). The
// return key asks textFieldShouldReturn and then sends EditingDidEndOnExit,
// which ends editing when someone listens for it.
class UITextField : public UIControl, public UIKeyInput {
public:
    UITextField();
    explicit UITextField(const CGRect& frame);

    // Returns a reference into the field, so copy the string if it must survive a later edit.
    const std::string& text() const { return text_; }
    // Sets the text without asking the delegate and without change events.
    void setText(const std::string& text);
    // Holds a value only while the text was last set through setAttributedText; setText and
    // accepted keyboard edits reset it.
    const std::optional<NSAttributedString>& attributedText() const { return attributedText_; }
    void setAttributedText(std::optional<NSAttributedString> text);
    const std::optional<std::string>& placeholder() const { return placeholder_; }
    void setPlaceholder(std::optional<std::string> placeholder) { placeholder_ = std::move(placeholder); }
    const std::optional<NSAttributedString>& attributedPlaceholder() const { return attributedPlaceholder_; }
    // Also replaces the plain placeholder with the string of the attributed one, or removes it for
    // nullopt.
    void setAttributedPlaceholder(std::optional<NSAttributedString> p);
    const UIFont& font() const { return font_; }
    void setFont(const UIFont& font) { font_ = font; }
    const UIColor& textColor() const { return textColor_; }
    void setTextColor(const UIColor& color) { textColor_ = color; }
    NSTextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(NSTextAlignment a) { alignment_ = a; }
    UITextBorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(UITextBorderStyle s) { borderStyle_ = s; }
    UITextFieldViewMode clearButtonMode() const { return clearButtonMode_; }
    void setClearButtonMode(UITextFieldViewMode m) { clearButtonMode_ = m; }
    bool clearsOnBeginEditing() const { return clearsOnBeginEditing_; }
    // When on, the text is emptied at each start of editing, before the delegate hears that
    // editing began.
    void setClearsOnBeginEditing(bool on) { clearsOnBeginEditing_ = on; }
    bool adjustsFontSizeToFitWidth() const { return adjustsFontSize_; }
    void setAdjustsFontSizeToFitWidth(bool on) { adjustsFontSize_ = on; }
    // The smallest size the font shrinks to when it adjusts to the width.
    double minimumFontSize() const { return minimumFontSize_; }
    // Stored as given, without a check against the current font size.
    void setMinimumFontSize(double size) { minimumFontSize_ = size; }
    // The field's background image; none by default.
    const std::shared_ptr<UIImage>& background() const { return background_; }
    void setBackground(std::shared_ptr<UIImage> image) { background_ = std::move(image); }

    // Input traits.
    bool isSecureTextEntry() const { return secure_; }
    // Affects neither text() nor the range handed to the delegate, which work on the real
    // characters.
    void setSecureTextEntry(bool on) { secure_ = on; }
    UIKeyboardType keyboardType() const { return keyboardType_; }
    void setKeyboardType(UIKeyboardType t) { keyboardType_ = t; }
    UIReturnKeyType returnKeyType() const { return returnKeyType_; }
    void setReturnKeyType(UIReturnKeyType t) { returnKeyType_ = t; }
    UITextAutocapitalizationType autocapitalizationType() const { return autocapitalization_; }
    void setAutocapitalizationType(UITextAutocapitalizationType t) { autocapitalization_ = t; }
    UITextAutocorrectionType autocorrectionType() const { return autocorrection_; }
    void setAutocorrectionType(UITextAutocorrectionType t) { autocorrection_ = t; }
    UIKeyboardAppearance keyboardAppearance() const { return keyboardAppearance_; }
    void setKeyboardAppearance(UIKeyboardAppearance a) { keyboardAppearance_ = a; }
    bool enablesReturnKeyAutomatically() const { return enablesReturnKey_; }
    void setEnablesReturnKeyAutomatically(bool on) { enablesReturnKey_ = on; }

    // Returns an owning pointer that keeps the delegate alive during a call, or null once it is
    // gone. Callers must test it; a missing delegate means that everything is allowed.
    std::shared_ptr<UITextFieldDelegate> delegate() const { return delegate_.lock(); }
    // Held weakly, so the caller must keep the delegate alive elsewhere. This also avoids an
    // ownership cycle when the delegate owns the field.
    void setDelegate(const std::shared_ptr<UITextFieldDelegate>& delegate) { delegate_ = delegate; }
    const std::shared_ptr<UIView>& inputAccessoryView() const { return inputAccessoryView_; }
    void setInputAccessoryView(std::shared_ptr<UIView> view) { inputAccessoryView_ = std::move(view); }
    const std::shared_ptr<UIView>& inputView() const { return inputView_; }
    void setInputView(std::shared_ptr<UIView> view) { inputView_ = std::move(view); }
    const std::shared_ptr<UIView>& leftView() const { return leftView_; }
    // Makes the view a subview of the field and removes the previous one; null just removes.
    void setLeftView(std::shared_ptr<UIView> view);
    const std::shared_ptr<UIView>& rightView() const { return rightView_; }
    void setRightView(std::shared_ptr<UIView> view);
    // The setters of the side views do not look at these modes: a view is added as a subview even
    // under Never.
    UITextFieldViewMode leftViewMode = UITextFieldViewMode::Never;
    UITextFieldViewMode rightViewMode = UITextFieldViewMode::Never;

    // Follows the two InWindow hooks, not the request for focus, so it is still false while
    // textFieldShouldBeginEditing runs.
    bool isEditing() const { return editing_; }

    // The clear button: asks textFieldShouldClear, then empties the field.
    void clearText();

    // UIKeyInput: the keyboard.
    bool hasText() const override { return !text_.empty(); }
    // Appends at the end of the text, as the field keeps no caret position; a lone newline acts as
    // the return key.
    void insertText(const std::string& text) override;
    // Does nothing on an empty field, not even asking the delegate.
    void deleteBackward() override;

    // Needs both the enabled state and user interaction.
    bool canBecomeFirstResponder() const override;
    // Returns true if the field has the focus already, and false if it is disabled or its delegate
    // refuses.
    bool becomeFirstResponder() override;
    // Returns true without asking anyone if the field has no focus; false means that the delegate
    // keeps editing going.
    bool resignFirstResponder() override;
    // The two hooks are the place where editing_ changes and the begin and end announcements go
    // out. They run in the order delegate, control event, notification.
    void didBecomeFirstResponderInWindow() override;
    void didResignFirstResponderInWindow() override;
    // Measures the text, or the placeholder while the text is empty.
    CGSize intrinsicContentSize() const override;

protected:
    // A tap asks for the focus wherever it lands, so the delegate can still refuse.
    void didTapInside(CGPoint point) override;

private:
    // Applies a change that the delegate accepted.
    bool changeCharacters(NSRange range, const std::string& replacement);
    // Asks the delegate first; if it returns false, EditingDidEndOnExit is not sent.
    void pressReturn();

    // Lengths and ranges for this string are counted in UTF-16 units, not in bytes, so size() must
    // not be used to build an NSRange.
    std::string text_;
    // If set, its string equals text_; code that changes text_ must reset or replace it.
    std::optional<NSAttributedString> attributedText_;
    std::optional<std::string> placeholder_;
    std::optional<NSAttributedString> attributedPlaceholder_;
    UIFont font_ = UIFont::systemFontOfSize(17);
    UIColor textColor_ = UIColor::blackColor();
    NSTextAlignment alignment_ = NSTextAlignment::Natural;
    UITextBorderStyle borderStyle_ = UITextBorderStyle::None;
    UITextFieldViewMode clearButtonMode_ = UITextFieldViewMode::Never;
    bool clearsOnBeginEditing_ = false;
    bool adjustsFontSize_ = false;
    double minimumFontSize_ = 0;
    std::shared_ptr<UIImage> background_;
    bool secure_ = false;
    UIKeyboardType keyboardType_ = UIKeyboardType::Default;
    UIReturnKeyType returnKeyType_ = UIReturnKeyType::Default;
    UITextAutocapitalizationType autocapitalization_ = UITextAutocapitalizationType::Sentences;
    UITextAutocorrectionType autocorrection_ = UITextAutocorrectionType::Default;
    UIKeyboardAppearance keyboardAppearance_ = UIKeyboardAppearance::Default;
    bool enablesReturnKey_ = false;
    // Weak: the field does not own its delegate.
    std::weak_ptr<UITextFieldDelegate> delegate_;
    std::shared_ptr<UIView> inputAccessoryView_;
    std::shared_ptr<UIView> inputView_;
    std::shared_ptr<UIView> leftView_;
    std::shared_ptr<UIView> rightView_;
    // Written by the InWindow hooks alone.
    bool editing_ = false;
};

}  // namespace platform
