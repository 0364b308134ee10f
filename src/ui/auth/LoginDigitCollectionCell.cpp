/*
 * Builds one keypad key in layers, with a circle at the back and a digit title and a Touch ID
 * button above it. Both accessors create the title and button together on first use, while the
 * circle comes from the caller and can be replaced later. Highlighting is passed on to the circle.
 */
#include "ui/auth/LoginDigitCollectionCell.h"

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "ui/auth/DigitCircleView.h"

namespace kestrin {

std::shared_ptr<platform::UILabel> LoginDigitCollectionCell::titleLabel() {
    makeSubviews();
    return titleLabel_;
}

std::shared_ptr<platform::UIButton> LoginDigitCollectionCell::touchIDButton() {
    makeSubviews();
    return touchIDButton_;
}

void LoginDigitCollectionCell::makeSubviews() {
    // The title stands for both views, so a second call adds nothing.
    if (titleLabel_) return;
    titleLabel_ = std::make_shared<platform::UILabel>();
    titleLabel_->setFont(platform::UIFont::systemFontOfSize(32));
    titleLabel_->setTextColor(platform::UIColor::whiteColor());
    titleLabel_->setTextAlignment(platform::NSTextAlignment::Center);
    titleLabel_->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth |
                                     platform::UIViewAutoresizingFlexibleHeight);
    touchIDButton_ = platform::UIButton::buttonWithType(platform::UIButtonType::System);
    touchIDButton_->setTitle(std::string("Touch ID"), platform::UIControlStateNormal);
    touchIDButton_->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth |
                                        platform::UIViewAutoresizingFlexibleHeight);
    touchIDButton_->setHidden(true);
    contentView()->addSubview(titleLabel_);
    contentView()->addSubview(touchIDButton_);
}

void LoginDigitCollectionCell::setCircle(std::shared_ptr<DigitCircleView> circle) {
    if (circle_) circle_->removeFromSuperview();
    circle_ = std::move(circle);
    // Index 0 keeps the circle behind the title, whichever was added first.
    if (circle_) contentView()->insertSubviewAtIndex(circle_, 0);
}

void LoginDigitCollectionCell::setHighlighted(bool highlighted) {
    platform::UICollectionViewCell::setHighlighted(highlighted);
    // Reads the member, not titleLabel(), so that a press doesn't create the subviews. A key
    // without title text leaves its circle unchanged.
    if (!circle_ || !titleLabel_ || titleLabel_->text().value_or("").empty()) return;
    circle_->setIsFullAnimated(highlighted, !highlighted);
}

}  // namespace kestrin
