/*
 * Implements a one-line field that is edited at its end. Keyboard input arrives in insertText and
 * deleteBackward, which turn it into a UTF-16 range for changeCharacters; there the delegate can
 * refuse, and an accepted edit is stored before control actions and observers hear of it. Focus
 * changes are first put to the delegate, and the InWindow hooks then set editing_ and announce the
 * result. Methods that go on using the field after such callbacks hold a shared_ptr to it, so the
 * field must be owned by one.
 */
#include "platform/uikit/UITextField.h"

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/graphics/NSString+UIStringDrawing.h"
#include "platform/uikit/UITextFieldDelegate.h"

namespace platform {

UITextField::UITextField() : UITextField(CGRectZero) {}

UITextField::UITextField(const CGRect& frame) : UIControl(frame) {}

void UITextField::setText(const std::string& text) {
    text_ = text;
    // Drops the old attributed version, which would otherwise describe a different text.
    attributedText_.reset();
}

void UITextField::setAttributedText(std::optional<NSAttributedString> text) {
    attributedText_ = std::move(text);
    // Keeps the plain text in step; nullopt empties the field.
    text_ = attributedText_ ? attributedText_->string() : std::string();
}

void UITextField::setAttributedPlaceholder(std::optional<NSAttributedString> p) {
    attributedPlaceholder_ = std::move(p);
    placeholder_ = attributedPlaceholder_ ? std::optional<std::string>(attributedPlaceholder_->string())
                                          : std::nullopt;
}

void UITextField::setLeftView(std::shared_ptr<UIView> view) {
    // The old view must leave the hierarchy first, or it would stay a subview that the field no
    // longer tracks.
    if (leftView_) leftView_->removeFromSuperview();
    leftView_ = std::move(view);
    if (leftView_) addSubview(leftView_);
}

void UITextField::setRightView(std::shared_ptr<UIView> view) {
    if (rightView_) rightView_->removeFromSuperview();
    rightView_ = std::move(view);
    if (rightView_) addSubview(rightView_);
}

bool UITextField::canBecomeFirstResponder() const { return isEnabled() && isUserInteractionEnabled(); }

bool UITextField::becomeFirstResponder() {
    // Already focused counts as success, and the delegate is not asked a second time.
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    if (auto d = delegate(); d && !d->textFieldShouldBeginEditing(*this)) return false;
    return UIView::becomeFirstResponder();
}

bool UITextField::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    if (auto d = delegate(); d && !d->textFieldShouldEndEditing(*this)) return false;
    return UIView::resignFirstResponder();
}

void UITextField::didBecomeFirstResponderInWindow() {
    // The delegate, an action or an observer may release the last outside reference; this keeps
    // the field alive to the end of the method.
    auto keep = shared_from_this();
    editing_ = true;
    // Runs before the delegate is told, so it already sees an empty field. Being a setText, it
    // neither asks textFieldShouldClear nor sends a change event.
    if (clearsOnBeginEditing_) setText("");
    if (auto d = delegate()) d->textFieldDidBeginEditing(*this);
    sendActionsForControlEvents(UIControlEventEditingDidBegin);
    NSNotificationCenter::defaultCenter().postNotificationName(UITextFieldTextDidBeginEditingNotification, this);
}

void UITextField::didResignFirstResponderInWindow() {
    auto keep = shared_from_this();
    editing_ = false;
    if (auto d = delegate()) d->textFieldDidEndEditing(*this);
    sendActionsForControlEvents(UIControlEventEditingDidEnd);
    NSNotificationCenter::defaultCenter().postNotificationName(UITextFieldTextDidEndEditingNotification, this);
}

void UITextField::didTapInside(CGPoint) { becomeFirstResponder(); }

bool UITextField::changeCharacters(NSRange range, const std::string& replacement) {
    // A delegate can call setText itself and return false: its text then stays, and no change
    // event or notification follows from here.
    if (auto d = delegate(); d && !d->textFieldShouldChangeCharactersInRangeReplacementString(*this, range, replacement)) {
        return false;
    }
    text_ = replacingUtf16Range(text_, range, replacement);
    attributedText_.reset();
    sendActionsForControlEvents(UIControlEventEditingChanged);
    NSNotificationCenter::defaultCenter().postNotificationName(UITextFieldTextDidChangeNotification, this);
    return true;
}

void UITextField::insertText(const std::string& text) {
    auto keep = shared_from_this();
    // Only a string that is exactly one newline is the return key; a longer text containing one is
    // inserted as it is.
    if (text == "\n") {
        pressReturn();
        return;
    }
    // An empty range at the end, so typed text is appended.
    changeCharacters({utf16Length(text_), 0}, text);
}

void UITextField::deleteBackward() {
    if (text_.empty()) return;
    auto keep = shared_from_this();
    // Removes one whole code point, so a surrogate pair is never split. For "a😀" the total is 3
    // units and the last point takes 2, which gives the range {1, 2}.
    const auto points = splitCodePoints(text_);
    const size_t last = utf16Length(points.back());
    const size_t total = utf16Length(text_);
    changeCharacters({total - last, last}, "");
}

void UITextField::pressReturn() {
    if (auto d = delegate(); d && !d->textFieldShouldReturn(*this)) return;
    // Read before sending, because an action may remove itself while it runs.
    const bool listened = !actionsForTarget(std::weak_ptr<void>(), UIControlEventEditingDidEndOnExit).empty();
    sendActionsForControlEvents(UIControlEventEditingDidEndOnExit);
    // Someone listening for the end of editing by return ends it, unless an
    // action already moved the focus on.
    if (listened && isFirstResponder()) resignFirstResponder();
}

void UITextField::clearText() {
    auto keep = shared_from_this();
    if (auto d = delegate(); d && !d->textFieldShouldClear(*this)) return;
    // The delegate is asked even when the field is empty, but change events are sent only if there
    // was text to remove.
    if (text_.empty()) return;
    text_.clear();
    attributedText_.reset();
    sendActionsForControlEvents(UIControlEventEditingChanged);
    NSNotificationCenter::defaultCenter().postNotificationName(UITextFieldTextDidChangeNotification, this);
}

CGSize UITextField::intrinsicContentSize() const {
    const std::string shown = text_.empty() ? placeholder_.value_or("") : text_;
    CGSize size = UIStringDrawing::sizeWithFont(shown, font_);
    // Gives an empty field without a placeholder the height of one line.
    size.height = std::max(size.height, font_.lineHeight());
    return size;
}

}  // namespace platform
