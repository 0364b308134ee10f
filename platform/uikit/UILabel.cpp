/*
 * Keeps a label's plain and attributed text in step and measures them through TextLayout. The
 * attributed_ flag records which kind was set last, and it decides whether a new font or colour
 * rebuilds the text. Measuring goes from displayedText() and layoutOptions() to a TextLayout,
 * whose size is rounded up to whole points.
 */
#include "platform/uikit/UILabel.h"

#include <cmath>

#include "platform/graphics/TextLayout.h"

namespace platform {

UILabel::UILabel() : UILabel(CGRectZero) {}

UILabel::UILabel(const CGRect& frame) : UIView(frame) {
    setUserInteractionEnabled(false);
    setOpaque(false);
}

void UILabel::setText(std::optional<std::string> text) {
    text_ = std::move(text);
    attributed_ = false;
    attributedText_.reset();
    if (text_) attributedText_ = NSAttributedString(*text_, {{NSFontAttributeName, font_}, {NSForegroundColorAttributeName, textColor_}});
    setNeedsLayout();
}

void UILabel::setAttributedText(std::optional<NSAttributedString> text) {
    attributedText_ = std::move(text);
    attributed_ = attributedText_.has_value();
    text_.reset();
    if (attributedText_) text_ = attributedText_->string();
    setNeedsLayout();
}

void UILabel::setFont(const UIFont& font) {
    font_ = font;
    // Setting the plain text again rebuilds attributedText_ with the new font. An attributed text
    // keeps its own attributes.
    if (!attributed_ && text_) setText(text_);
}

void UILabel::setTextColor(const UIColor& color) {
    textColor_ = color;
    if (!attributed_ && text_) setText(text_);
}

std::optional<NSAttributedString> UILabel::displayedText() const {
    if (!text_) return std::nullopt;
    if (attributed_ && attributedText_) return attributedText_;
    // Carries no attributes of its own; font and colour reach the layout through layoutOptions().
    return NSAttributedString(*text_);
}

TextLayout::Options UILabel::layoutOptions(double width) const {
    TextLayout::Options options;
    options.width = width;
    options.numberOfLines = numberOfLines_;
    options.alignment = alignment_;
    options.lineBreakMode = lineBreakMode_;
    options.font = font_;
    options.color = textColor_;
    return options;
}

CGSize UILabel::sizeThatFits(CGSize size) const {
    if (!text_ || text_->empty()) return {0, 0};
    const NSAttributedString shown = *displayedText();
    // One line is as wide as its text; more lines wrap within the width offered.
    const double width = numberOfLines_ == 1 ? 0 : std::max(0.0, size.width);
    const CGSize measured = TextLayout(shown, layoutOptions(width)).size();
    // Rounds up so that the text is not cut off, but forgives floating-point noise: 20.0000000001
    // gives 20, not 21, while 20.2 gives 21.
    return {std::ceil(measured.width - 1e-9), std::ceil(measured.height - 1e-9)};
}

CGSize UILabel::intrinsicContentSize() const {
    const double width = preferredMaxLayoutWidth > 0 ? preferredMaxLayoutWidth : 0;
    return sizeThatFits({width, 0});
}

}  // namespace platform
