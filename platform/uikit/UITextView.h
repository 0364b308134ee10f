/*
 * Holds the interface and state of a multi-line text view that is both a scroll view and a
 * receiver of key input. Text is kept as a plain string beside an optional attributed one, with
 * the styling in separate members. Key input enters through insertText and deleteBackward, and the
 * first responder overrides tie the view to its window's keyboard focus. The delegate is only
 * observed, so its owner has to keep it alive for as long as it should be asked and told.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/NSAttributedString.h"
#include "platform/graphics/NSTextAlignment.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UITextInputTraits.h"

namespace platform {

class UITextViewDelegate;

// Each constant's text equals its own name. Being inline constexpr, they can sit in a header that
// many sources include without a clash of definitions.
inline constexpr const char* UITextViewTextDidBeginEditingNotification = "UITextViewTextDidBeginEditingNotification";
inline constexpr const char* UITextViewTextDidChangeNotification = "UITextViewTextDidChangeNotification";
inline constexpr const char* UITextViewTextDidEndEditingNotification = "UITextViewTextDidEndEditingNotification";

// A multi-line text, editable or not. Typing passes the delegate's change test
// and then tells textViewDidChange and posts UITextViewTextDidChangeNotification;
// the return key types a line break.
class UITextView : public UIScrollView, public UIKeyInput {
public:
    UITextView();
    explicit UITextView(const CGRect& frame);

    const std::string& text() const { return text_; }
    void setText(const std::string& text);
    // Empty optional when there is no attributed text; check it before dereferencing.
    const std::optional<NSAttributedString>& attributedText() const { return attributedText_; }
    void setAttributedText(std::optional<NSAttributedString> text);
    const UIFont& font() const { return font_; }
    // Only stores the font: neither this nor the colour and alignment setters ask for a layout
    // pass.
    void setFont(const UIFont& font) { font_ = font; }
    const UIColor& textColor() const { return textColor_; }
    void setTextColor(const UIColor& color) { textColor_ = color; }
    NSTextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(NSTextAlignment a) { alignment_ = a; }
    bool isEditable() const { return editable_; }
    void setEditable(bool on) { editable_ = on; }
    bool isSelectable() const { return selectable_; }
    void setSelectable(bool on) { selectable_ = on; }
    // Insets run top, left, bottom, right, so the default leaves 8 points above and below the text
    // and none at the sides.
    UIEdgeInsets textContainerInset{8, 0, 8, 0};
    // The input traits are plain public fields: assigning one runs no code in this class.
    UIKeyboardType keyboardType = UIKeyboardType::Default;
    UIReturnKeyType returnKeyType = UIReturnKeyType::Default;
    UITextAutocapitalizationType autocapitalizationType = UITextAutocapitalizationType::Sentences;
    UITextAutocorrectionType autocorrectionType = UITextAutocorrectionType::Default;
    bool secureTextEntry = false;

    // Null when no delegate was set or when it has been destroyed, so test the result before use.
    std::shared_ptr<UITextViewDelegate> delegate() const { return delegate_.lock(); }
    // Also the scroll view delegate.
    void setDelegate(const std::shared_ptr<UITextViewDelegate>& delegate);
    const std::shared_ptr<UIView>& inputAccessoryView() const { return inputAccessoryView_; }
    void setInputAccessoryView(std::shared_ptr<UIView> view) { inputAccessoryView_ = std::move(view); }

    bool isEditing() const { return editing_; }

    // Looks at the plain string alone; the attributed text does not count here.
    bool hasText() const override { return !text_.empty(); }
    void insertText(const std::string& text) override;
    void deleteBackward() override;

    bool canBecomeFirstResponder() const override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void didBecomeFirstResponderInWindow() override;
    void didResignFirstResponderInWindow() override;
    void touchesEnded(const UITouchSet& touches, const UIEvent& event) override;
    CGSize sizeThatFits(CGSize size) const override;

private:
    void changeText(NSRange range, const std::string& replacement);

    std::string text_;
    std::optional<NSAttributedString> attributedText_;
    UIFont font_ = UIFont::systemFontOfSize(12);
    UIColor textColor_ = UIColor::blackColor();
    NSTextAlignment alignment_ = NSTextAlignment::Natural;
    bool editable_ = true;
    bool selectable_ = true;
    // Weak, because a delegate often owns the text view, and two strong references would keep both
    // alive for good.
    std::weak_ptr<UITextViewDelegate> delegate_;
    std::shared_ptr<UIView> inputAccessoryView_;
    bool editing_ = false;
};

}  // namespace platform
