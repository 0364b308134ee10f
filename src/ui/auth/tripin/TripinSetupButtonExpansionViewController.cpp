/*
 * Lays out and animates one key as three part views and reports the part the user picks.
 * viewDidLoad creates the parts and choice buttons in the top row, and later moves are made by
 * transforms, not by new frames. initWithTripinButton has to come before the split, because both
 * animations use the cell it keeps in buttonIndex_. applySplitModeOnComponents spreads the parts
 * and then shows the buttons; applyNormalModeOnComponents reverses this. Border colours take a
 * separate path through changeBorderColorOnView and animationDidStop, which share lastUsedColor_.
 * A press ends in choose, which calls the delegate.
 */
#include "ui/auth/tripin/TripinSetupButtonExpansionViewController.h"

#include <array>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/uikit/CAKeyframeAnimation.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "ui/auth/tripin/TriPinShapeImages.h"
#include "ui/auth/tripin/TripinDigitButtonCircleView.h"
#include "ui/auth/tripin/TripinDigitCircleView.h"

namespace kestrin {
namespace {

using platform::CGAffineTransformMakeTranslation;
using platform::CGRectMake;

constexpr double kSide = 76;
constexpr std::array<double, 3> kColumns = {0, 94, 189};
constexpr double kRowHeight = 88;
// This cell holds no digit key, so the three layout methods leave the transforms as they are for
// it.
constexpr long kTouchIDCell = 9;

long columnOf(long index) { return index % 3; }
long rowOf(long index) { return index / 3; }

// The parts shrunk onto the key: the shape 0.7 times and 15.4 points down,
// the digit half size and 19 points up.
platform::CGAffineTransform stackedShape() {
    // The translation is applied in the already scaled space, so 22 becomes 0.7 * 22 = 15.4 points
    // on screen.
    return platform::CGAffineTransformTranslate(platform::CGAffineTransformMakeScale(0.7, 0.7), 0, 22);
}
platform::CGAffineTransform stackedDigit() {
    return platform::CGAffineTransformTranslate(platform::CGAffineTransformMakeScale(0.5, 0.5), 0, -38);
}

}  // namespace

void TripinSetupButtonExpansionViewController::viewDidLoad() {
    platform::UIViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(platform::UIColor::clearColor());
    circleView_ = std::make_shared<TripinDigitCircleView>(CGRectMake(kColumns[0], 0, kSide, kSide));
    digitView_ = std::make_shared<TripinDigitCircleView>(CGRectMake(kColumns[1], 0, kSide, kSide));
    shapeView_ = std::make_shared<TripinDigitCircleView>(CGRectMake(kColumns[2], 0, kSide, kSide));
    for (const auto& part : {circleView_, digitView_, shapeView_}) root->addSubview(part);
    digitLabel_ = std::make_shared<platform::UILabel>(CGRectMake(0, 0, kSide, kSide));
    digitLabel_->setFont(platform::UIFont::systemFontOfSize(34));
    digitLabel_->setTextColor(platform::UIColor::whiteColor());
    digitLabel_->setTextAlignment(platform::NSTextAlignment::Center);
    digitView_->addSubview(digitLabel_);
    // A 40-point image inset by 18 is centred in the 76-point circle: 18 + 40 + 18.
    shapeImageView_ = std::make_shared<platform::UIImageView>(CGRectMake(18, 18, 40, 40));
    shapeImageView_->setContentMode(platform::UIViewContentMode::ScaleAspectFit);
    shapeView_->addSubview(shapeImageView_);

    // The controls belong to this object and keep their handlers, so a strong pointer in a handler
    // would keep the overlay alive for good. shared_from_this needs the overlay to be held by a
    // shared_ptr before its view loads.
    std::weak_ptr<TripinSetupButtonExpansionViewController> weak =
        std::static_pointer_cast<TripinSetupButtonExpansionViewController>(shared_from_this());
    struct Choice {
        std::shared_ptr<TripinDigitButtonCircleView>* button;
        double x;
        const char* label;
        void (TripinSetupButtonExpansionViewController::*action)();
    };
    for (const Choice& choice :
         {Choice{&circleButton_, kColumns[0], "Colour", &TripinSetupButtonExpansionViewController::circleButtonPressed},
          Choice{&digitButton_, kColumns[1], "Digit", &TripinSetupButtonExpansionViewController::digitButtonPressed},
          Choice{&shapeButton_, kColumns[2], "Shape", &TripinSetupButtonExpansionViewController::shapeButtonPressed}}) {
        auto button = std::make_shared<TripinDigitButtonCircleView>(CGRectMake(choice.x, 0, kSide, kSide));
        button->setAccessibilityLabel(std::string(choice.label));
        // Hidden until showButtons runs, so a part can't be chosen while it is still moving. The
        // buttons are added after the parts and so lie above them.
        button->setHidden(true);
        auto action = choice.action;
        button->addTarget(nullptr, choice.label, [weak, action](platform::UIControl&) {
            if (auto self = weak.lock()) ((*self).*action)();
        }, platform::UIControlEventTouchUpInside);
        root->addSubview(button);
        *choice.button = button;
    }
    cancelButton_ = platform::UIButton::buttonWithType(platform::UIButtonType::System);
    cancelButton_->setTitle(std::string("Cancel"), platform::UIControlStateNormal);
    cancelButton_->setTitleColor(platform::UIColor::whiteColor(), platform::UIControlStateNormal);
    // Row 3 begins at 3 * 88 = 264 points; initButtonsPositionForIndex moves the button up when
    // the key itself is in that row.
    cancelButton_->setFrame(CGRectMake(kColumns[1], 3 * kRowHeight, kSide, 40));
    cancelButton_->addTarget(nullptr, "cancelButtonpressed:", [weak](platform::UIControl&) {
        if (auto self = weak.lock()) self->cancelButtonpressed();
    }, platform::UIControlEventTouchUpInside);
    root->addSubview(cancelButton_);
}

std::shared_ptr<platform::UIButton> TripinSetupButtonExpansionViewController::circleButton() const { return circleButton_; }
std::shared_ptr<platform::UIButton> TripinSetupButtonExpansionViewController::digitButton() const { return digitButton_; }
std::shared_ptr<platform::UIButton> TripinSetupButtonExpansionViewController::shapeButton() const { return shapeButton_; }

platform::UIColor TripinSetupButtonExpansionViewController::keyColor() const {
    return tripinButton_.colorValue().value_or(platform::UIColor::whiteColor());
}

platform::UIColor TripinSetupButtonExpansionViewController::splitBorderColor() const {
    return isDarkMode_ ? platform::UIColor::blackColor() : platform::UIColor::whiteColor();
}

void TripinSetupButtonExpansionViewController::initWithTripinButton(const TripinButtonComponent& button, long index) {
    // Asking for the view loads it if needed and so runs viewDidLoad; without this the part views
    // below could still be null.
    view();
    tripinButton_ = button;
    buttonIndex_ = index;
    // Border animations stay on their layers after they end, so one left over could cover the
    // colours set next.
    for (const auto& part : {circleView_, digitView_, shapeView_}) part->layer()->removeAllAnimations();
    const platform::UIColor color = keyColor();
    circleView_->setBorderColor(color);
    circleView_->setLayerBackgroundColor(color);
    digitView_->setBorderColor(color);
    shapeView_->setBorderColor(color);
    shapeImageView_->setTransform(stackedShape());
    digitLabel_->setTransform(stackedDigit());
    digitLabel_->setText(std::to_string(button.digitValue()));
    shapeImageView_->setImage(TriPinShapeImages::imageForShapeName(
        button.shape.value_or(""), isDarkMode_ ? platform::UIColor::blackColor() : platform::UIColor::whiteColor()));
    positionViewsForIndex(index);
    initButtonsPositionForIndex(index);
}

void TripinSetupButtonExpansionViewController::positionViewsForIndex(long index) {
    if (index == kTouchIDCell) return;
    const double x = kColumns[static_cast<std::size_t>(columnOf(index))];
    const double y = kRowHeight * static_cast<double>(rowOf(index));
    // Each part starts from its own column, so it moves by the difference to the key's column. For
    // cell 5 (column 2, row 1) the circle moves by 189, the digit by 95 and the shape by 0, each
    // 88 down.
    circleView_->setTransform(CGAffineTransformMakeTranslation(x - kColumns[0], y));
    digitView_->setTransform(CGAffineTransformMakeTranslation(x - kColumns[1], y));
    shapeView_->setTransform(CGAffineTransformMakeTranslation(x - kColumns[2], y));
}

void TripinSetupButtonExpansionViewController::splitViewsForIndex(long index) {
    if (index == kTouchIDCell) return;
    const double y = kRowHeight * static_cast<double>(rowOf(index));
    // Without a sideways shift each part returns to its own column, and only the move to the key's
    // row remains.
    for (const auto& part : {circleView_, digitView_, shapeView_}) part->setTransform(CGAffineTransformMakeTranslation(0, y));
}

// Cell 10 lies in row 3, so Cancel moves by -88 + 20 = -68, from 264 to 196 points, and its 40
// points end at 236, above the row's start at 264. For keys in the other rows it stays where it
// was created.
void TripinSetupButtonExpansionViewController::initButtonsPositionForIndex(long index) {
    if (index == kTouchIDCell) return;
    const double y = kRowHeight * static_cast<double>(rowOf(index));
    for (const auto& button : {circleButton_, digitButton_, shapeButton_})
        button->setTransform(CGAffineTransformMakeTranslation(0, y));
    // The cancel control stays clear of the split row.
    cancelButton_->setTransform(CGAffineTransformMakeTranslation(0, rowOf(index) == 3 ? -kRowHeight + 20 : 0));
}

void TripinSetupButtonExpansionViewController::hideButtons() {
    for (const auto& button : {circleButton_, digitButton_, shapeButton_}) button->setHidden(true);
}

void TripinSetupButtonExpansionViewController::showButtons() {
    for (const auto& button : {circleButton_, digitButton_, shapeButton_}) button->setHidden(false);
}

void TripinSetupButtonExpansionViewController::applySplitModeOnComponents() {
    const platform::UIColor color = keyColor();
    for (const auto& part : {circleView_, digitView_, shapeView_}) part->setBorderColor(color);
    std::weak_ptr<TripinSetupButtonExpansionViewController> weak =
        std::static_pointer_cast<TripinSetupButtonExpansionViewController>(shared_from_this());
    const long index = buttonIndex_;
    platform::UIView::animateWithDuration(
        kSplitDuration,
        [weak, index] {
            auto self = weak.lock();
            if (!self) return;
            self->shapeImageView_->setTransform(platform::CGAffineTransformIdentity);
            self->digitLabel_->setTransform(platform::CGAffineTransformIdentity);
            self->circleView_->setIsFull(true);
            self->splitViewsForIndex(index);
        },
        [weak](bool) {
            // The finished flag is ignored, so the buttons appear after an interrupted split as
            // well.
            if (auto self = weak.lock()) self->showButtons();
        });
    // The three calls pass one colour, which matters because they share lastUsedColor_ and each
    // delayed callback writes it to all three borders.
    for (const auto& part : {circleView_, digitView_, shapeView_}) changeBorderColorOnView(part, splitBorderColor());
}

void TripinSetupButtonExpansionViewController::applyNormalModeOnComponents() {
    // Hidden before anything moves, so that no further part can be chosen while the parts fold.
    hideButtons();
    for (const auto& part : {circleView_, digitView_, shapeView_}) part->setBorderColor(splitBorderColor());
    std::weak_ptr<TripinSetupButtonExpansionViewController> weak =
        std::static_pointer_cast<TripinSetupButtonExpansionViewController>(shared_from_this());
    const long index = buttonIndex_;
    platform::UIView::animateWithDuration(kSplitDuration, [weak, index] {
        auto self = weak.lock();
        if (!self) return;
        self->shapeImageView_->setTransform(stackedShape());
        self->digitLabel_->setTransform(stackedDigit());
        self->circleView_->setIsFull(false);
        self->positionViewsForIndex(index);
    });
    for (const auto& part : {circleView_, digitView_, shapeView_}) changeBorderColorOnView(part, keyColor());
}

// Recolours views that already exist, so the view has to be loaded. The flag isDarkMode_ is not
// set here; splitBorderColor and initWithTripinButton read it, and it is set through
// setIsDarkMode.
void TripinSetupButtonExpansionViewController::applyDarkMode() {
    digitLabel_->setTextColor(platform::UIColor::blackColor());
    cancelButton_->setTitleColor(platform::UIColor::blackColor(), platform::UIControlStateNormal);
    shapeImageView_->setImage(
        TriPinShapeImages::imageForShapeName(tripinButton_.shape.value_or(""), platform::UIColor::blackColor()));
}

void TripinSetupButtonExpansionViewController::changeBorderColorOnView(const std::shared_ptr<TripinDigitCircleView>& view,
                                                                       const platform::UIColor& color) {
    lastUsedColor_ = color;
    auto animation = platform::CAKeyframeAnimation::animationWithKeyPath("borderColor");
    animation->duration = kSplitDuration;
    animation->fillMode = "forwards";
    // Keeps the ended animation on the layer until animationDidStop has put the final colour
    // beneath it and removes it.
    animation->removedOnCompletion = false;
    view->layer()->addAnimation(animation, kBorderAnimationKey);
    std::weak_ptr<TripinSetupButtonExpansionViewController> weak =
        std::static_pointer_cast<TripinSetupButtonExpansionViewController>(shared_from_this());
    // The delayed call marks the end of the animation. It reads lastUsedColor_ when it fires, so
    // the most recent change decides the colour, and it does nothing once the overlay is gone.
    platform::DispatchQueue::main()->after(kSplitDuration, [weak] {
        if (auto self = weak.lock()) self->animationDidStop(true);
    });
}

void TripinSetupButtonExpansionViewController::animationDidStop(bool) {
    for (const auto& part : {circleView_, digitView_, shapeView_}) {
        part->setBorderColor(lastUsedColor_);
        part->layer()->removeAllAnimations();
    }
}

void TripinSetupButtonExpansionViewController::choose(const std::optional<std::string>& part) {
    if (auto d = delegate_.lock()) d->didChooseTripinPart(part);
}

// Colour and shape are optional in the component, so a cell lacking one would report nothing,
// which the delegate receives as a cancel; the digit is always a value.
void TripinSetupButtonExpansionViewController::circleButtonPressed() { choose(tripinButton_.color); }
void TripinSetupButtonExpansionViewController::digitButtonPressed() { choose(tripinButton_.digit); }
void TripinSetupButtonExpansionViewController::shapeButtonPressed() { choose(tripinButton_.shape); }
void TripinSetupButtonExpansionViewController::cancelButtonpressed() { choose(std::nullopt); }

}  // namespace kestrin
