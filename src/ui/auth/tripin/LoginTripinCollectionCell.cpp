/*
 * Builds and lights one keypad cell. The accessors and the highlight override share six views that
 * makeSubviews creates together, so whichever accessor is called first produces the whole set and
 * later calls return the same objects. The keypad then fills in text, images and visibility, and
 * the cell itself decides just how its ring reacts to touch.
 */
#include "ui/auth/tripin/LoginTripinCollectionCell.h"

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "ui/auth/tripin/TripinDigitCircleView.h"
#include "ui/auth/tripin/TripinHalfCircle.h"

namespace kestrin {

using platform::CGRectMake;

std::shared_ptr<platform::UILabel> LoginTripinCollectionCell::titleLabel() {
    makeSubviews();
    return titleLabel_;
}
std::shared_ptr<TripinDigitCircleView> LoginTripinCollectionCell::circleView() {
    makeSubviews();
    return circleView_;
}
std::shared_ptr<platform::UIImageView> LoginTripinCollectionCell::shapeImageView() {
    makeSubviews();
    return shapeImageView_;
}
std::shared_ptr<platform::UIButton> LoginTripinCollectionCell::touchIDButton() {
    makeSubviews();
    return touchIDButton_;
}
std::shared_ptr<platform::UIImageView> LoginTripinCollectionCell::halfCircleImageView() {
    makeSubviews();
    return halfCircleImageView_;
}
std::shared_ptr<TripinHalfCircle> LoginTripinCollectionCell::halfCircleView() {
    makeSubviews();
    return halfCircleView_;
}

void LoginTripinCollectionCell::makeSubviews() {
    // The label stands for the whole set: once it exists, a reused cell keeps its views and
    // nothing is added twice.
    if (titleLabel_) return;
    auto content = contentView();
    circleView_ = std::make_shared<TripinDigitCircleView>(CGRectMake(0, 0, kSide, kSide));
    // The dome spans x 14 to 62 and the shape 28 to 48, so both are centred on 38, half of kSide.
    halfCircleImageView_ = std::make_shared<platform::UIImageView>(CGRectMake(14, 44, 48, 24));
    halfCircleView_ = std::make_shared<TripinHalfCircle>(CGRectMake(0, 38, 77, 38.44));
    halfCircleView_->setHidden(true);
    shapeImageView_ = std::make_shared<platform::UIImageView>(CGRectMake(28, 48, 20, 20));
    shapeImageView_->setContentMode(platform::UIViewContentMode::ScaleAspectFit);
    titleLabel_ = std::make_shared<platform::UILabel>(CGRectMake(0, 8, kSide, 36));
    titleLabel_->setFont(platform::UIFont::systemFontOfSize(28));
    titleLabel_->setTextColor(platform::UIColor::whiteColor());
    titleLabel_->setTextAlignment(platform::NSTextAlignment::Center);
    touchIDButton_ = platform::UIButton::buttonWithType(platform::UIButtonType::System);
    touchIDButton_->setFrame(CGRectMake(0, 0, kSide, kSide));
    touchIDButton_->setTitle(std::string("Touch ID"), platform::UIControlStateNormal);
    touchIDButton_->setHidden(true);
    // The order sets the stacking: the ring lies at the back and the Touch ID button in front.
    for (const auto& view : std::initializer_list<std::shared_ptr<platform::UIView>>{
             circleView_, halfCircleImageView_, halfCircleView_, shapeImageView_, titleLabel_, touchIDButton_})
        content->addSubview(view);
}

void LoginTripinCollectionCell::setHighlighted(bool highlighted) {
    platform::UICollectionViewCell::setHighlighted(highlighted);
    // Only keys fill: the Touch ID and blank cells have no title.
    if (!titleLabel_ || titleLabel_->text().value_or("").empty()) return;
    // A press passes (true, false), full without animation; a release passes (false, true), an
    // animated emptying.
    circleView_->setIsFullAnimated(highlighted, !highlighted);
}

}  // namespace kestrin
