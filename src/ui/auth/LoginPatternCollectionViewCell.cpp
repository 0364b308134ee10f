/*
 * Builds the three views of a dot once and repaints them each time its filled state is set. The
 * dark flag is read only while painting, so a change to it shows after the next setIsFull.
 */
#include "ui/auth/LoginPatternCollectionViewCell.h"

#include "platform/uikit/CALayer.h"
#include "ui/auth/AuthColors.h"

namespace kestrin {

using platform::CGRectMake;

void LoginPatternCollectionViewCell::makeRings() {
    // Later calls stop here; otherwise each repaint would stack another set of views in the cell.
    if (targetView_) return;
    // The views share one centre: 18 + 59 / 2 and 37.5 + 20 / 2 are both 47.5. The inner ring is
    // placed inside the outer one, where 14 + 31 / 2 = 29.5 is half of 59.
    targetView_ = std::make_shared<platform::UIView>(CGRectMake(18, 17, 59, 59));
    targetCenterView_ = std::make_shared<platform::UIView>(CGRectMake(14, 14, 31, 31));
    circleCenter_ = std::make_shared<platform::UIView>(CGRectMake(37.5, 36.5, 20, 20));
    for (const auto& view : {targetView_, targetCenterView_, circleCenter_}) view->setUserInteractionEnabled(false);
    targetView_->addSubview(targetCenterView_);
    contentView()->addSubview(targetView_);
    contentView()->addSubview(circleCenter_);
}

void LoginPatternCollectionViewCell::setIsFull(bool full) {
    makeRings();
    isFull_ = full;
    const platform::UIColor ring = isDarkMode_ ? platform::UIColor::blackColor() : platform::UIColor::whiteColor();
    for (const auto& view : {targetView_, targetCenterView_}) {
        view->layer()->borderWidth = 2;
        view->layer()->borderColor = ring;
        view->layer()->cornerRadius = view->bounds().size.width / 2;
    }
    circleCenter_->layer()->borderWidth = 2;
    circleCenter_->layer()->borderColor = platform::UIColor::clearColor();
    circleCenter_->layer()->cornerRadius = circleCenter_->bounds().size.width / 2;
    const platform::UIColor fill =
        isDarkMode_ ? AuthColors::mainTintForLightBackground() : platform::UIColor::colorWithWhite(1, 0.73);
    circleCenter_->setBackgroundColor(full ? fill : platform::UIColor::clearColor());
    circleCenter_->setAccessibilityLabel(std::string(full ? "entered" : "dot"));
}

}  // namespace kestrin
