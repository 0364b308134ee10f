/*
 * Implements an editable, scrolling text whose edits take place at its end. insertText and
 * deleteBackward compute a UTF-16 range and pass it to changeText, which checks editability, asks
 * the delegate, stores the result and then tells the delegate and the observers. Gaining or losing
 * focus is negotiated with the delegate first; the InWindow hooks then record and announce it. The
 * hooks and changeText use shared_from_this, so the view must be owned by a shared_ptr.
 */
#include "platform/uikit/UITextView.h"

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/graphics/NSString+UIStringDrawing.h"
#include "platform/uikit/UITextViewDelegate.h"

namespace platform {

UITextView::UITextView() : UITextView(CGRectZero) {}

UITextView::UITextView(const CGRect& frame) : UIScrollView(frame) {}

void UITextView::setText(const std::string& text) {
    text_ = text;
    // The attributed version belongs to the old text and would no longer match.
    attributedText_.reset();
}

void UITextView::setAttributedText(std::optional<NSAttributedString> text) {
    attributedText_ = std::move(text);
    // Keeps the plain text in step; nullopt leaves it empty.
    text_ = attributedText_ ? attributedText_->string() : std::string();
}

void UITextView::setDelegate(const std::shared_ptr<UITextViewDelegate>& delegate) {
    delegate_ = delegate;
    // The base class keeps its own reference for scrolling callbacks. Both must be set together,
    // or text and scroll events would go to different objects.
    UIScrollView::setDelegate(delegate);
}

bool UITextView::canBecomeFirstResponder() const { return editable_ && isUserInteractionEnabled(); }

bool UITextView::becomeFirstResponder() {
    // Asking again while focused succeeds without another question to the delegate.
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    if (auto d = delegate(); d && !d->textViewShouldBeginEditing(*this)) return false;
    return UIView::becomeFirstResponder();
}

bool UITextView::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    if (auto d = delegate(); d && !d->textViewShouldEndEditing(*this)) return false;
    return UIView::resignFirstResponder();
}

void UITextView::didBecomeFirstResponderInWindow() {
    // Callbacks below may drop the last outside reference to the view, which is still needed for
    // the notification.
    auto keep = shared_from_this();
    editing_ = true;
    if (auto d = delegate()) d->textViewDidBeginEditing(*this);
    NSNotificationCenter::defaultCenter().postNotificationName(UITextViewTextDidBeginEditingNotification, this);
}

void UITextView::didResignFirstResponderInWindow() {
    auto keep = shared_from_this();
    editing_ = false;
    if (auto d = delegate()) d->textViewDidEndEditing(*this);
    NSNotificationCenter::defaultCenter().postNotificationName(UITextViewTextDidEndEditingNotification, this);
}

void UITextView::touchesEnded(const UITouchSet&, const UIEvent&) {
    if (editable_) becomeFirstResponder();
}

void UITextView::changeText(NSRange range, const std::string& replacement) {
    // A read-only view ignores keyboard edits without asking the delegate; setText still works on
    // it.
    if (!editable_) return;
    auto keep = shared_from_this();
    if (auto d = delegate(); d && !d->textViewShouldChangeTextInRangeReplacementText(*this, range, replacement)) {
        return;
    }
    text_ = replacingUtf16Range(text_, range, replacement);
    attributedText_.reset();
    // Fetched anew, since the delegate may have been replaced or destroyed during the question
    // above.
    if (auto d = delegate()) d->textViewDidChange(*this);
    NSNotificationCenter::defaultCenter().postNotificationName(UITextViewTextDidChangeNotification, this);
}

// An empty range at the end appends. A newline gets no special treatment here and becomes part of
// the text.
void UITextView::insertText(const std::string& text) { changeText({utf16Length(text_), 0}, text); }

void UITextView::deleteBackward() {
    if (text_.empty()) return;
    const auto points = splitCodePoints(text_);
    // One code point can take two UTF-16 units: for "a😀" the length is 3 and last is 2, so the
    // range is {1, 2}.
    const size_t last = utf16Length(points.back());
    changeText({utf16Length(text_) - last, last}, "");
}

CGSize UITextView::sizeThatFits(CGSize size) const {
    // With a width of 200 and side insets of 5 each, 180 remain for the text; a width of 15 would
    // give -5 and is raised to 0.
    const double inner = std::max(0.0, size.width - textContainerInset.left - textContainerInset.right - 10);
    // A space stands in for empty text, so that there is something to measure.
    const CGRect r = UIStringDrawing::boundingRectWithSize(text_.empty() ? " " : text_, {inner, 0},
                                                           NSStringDrawingUsesLineFragmentOrigin,
                                                           {{NSFontAttributeName, font_}});
    // The width comes back unchanged; only the height depends on the text. A text 40 high with
    // insets of 8 above and below gives 56.
    return {size.width, r.size.height + textContainerInset.top + textContainerInset.bottom};
}

}  // namespace platform
