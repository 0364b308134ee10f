#include "platform/uikit/UILabel.h"

#include "platform/uikit/NSString+UIStringDrawing.h"

namespace platform {

UILabel::UILabel() : UILabel(CGRectZero) {}

UILabel::UILabel(const CGRect& frame) : UIView(frame) {
    setUserInteractionEnabled(false);
    setOpaque(false);
}

void UILabel::setText(std::optional<std::string> text) {
    text_ = std::move(text);
    attributedText_.reset();
    if (text_) attributedText_ = NSAttributedString(*text_, {{NSFontAttributeName, font_}, {NSForegroundColorAttributeName, textColor_}});
    setNeedsLayout();
}

void UILabel::setAttributedText(std::optional<NSAttributedString> text) {
    attributedText_ = std::move(text);
    text_.reset();
    if (attributedText_) text_ = attributedText_->string();
    setNeedsLayout();
}

CGSize UILabel::sizeThatFits(CGSize size) const {
    if (!text_ || text_->empty()) return {0, 0};
    if (numberOfLines_ == 1) return UIStringDrawing::sizeWithFont(*text_, font_);
    const CGRect r = UIStringDrawing::boundingRectWithSize(
        *text_, {size.width > 0 ? size.width : 0, 0}, NSStringDrawingUsesLineFragmentOrigin,
        {{NSFontAttributeName, font_}});
    double height = r.size.height;
    if (numberOfLines_ > 1) height = std::min(height, double(numberOfLines_) * font_.lineHeight());
    return {r.size.width, height};
}

CGSize UILabel::intrinsicContentSize() const {
    const double width = preferredMaxLayoutWidth > 0 ? preferredMaxLayoutWidth : 0;
    return sizeThatFits({width, 0});
}

}  // namespace platform
