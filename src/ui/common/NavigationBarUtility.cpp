/*
 * Builds bar buttons and title labels in layers. titleButton makes a text button sized to its
 * title, the two navigationView functions choose its font and look, and the more specific styles
 * adjust the title, inset or minimum width. The back button goes another way: it lays out icon and
 * title in a temporary view, captures that as one picture and puts the picture on a button.
 * Nothing is kept between calls.
 */
#include "ui/common/NavigationBarUtility.h"

#include <algorithm>
#include <cmath>

#include "ZMExtensions/UIImage+Extensions.h"
#include "platform/graphics/NSString+UIStringDrawing.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

namespace {

using platform::UIButton;
using platform::UIControl;

constexpr double kIconSide = 30;

std::shared_ptr<UIButton> titleButton(const std::string& title, const platform::UIFont& font,
                                      const std::weak_ptr<void>& target, const std::string& selector,
                                      UIControl::Action action) {
    auto button = UIButton::buttonWithType(platform::UIButtonType::Custom);
    button->setTitle(title, platform::UIControlStateNormal);
    button->titleLabel()->setFont(font);
    // Measured with the same font the title label gets, so the two must change together. A title
    // 40 points wide gives a button of 40 + 2 x 8 = 56.
    const double width = platform::UIStringDrawing::sizeWithFont(title, font).width + 2 * NavigationBarUtility::margin;
    button->setFrame({{0, 0}, {width, NavigationBarUtility::buttonHeight}});
    button->addTarget(target, selector, std::move(action), platform::UIControlEventTouchUpInside);
    return button;
}

// Grows a button but does not shrink it: with a minimum of 60, a width of 56 becomes 60 and a
// width of 80 stays. Origin and height are kept.
void widenTo(const std::shared_ptr<UIButton>& button, double minimum) {
    auto frame = button->frame();
    if (frame.size.width >= minimum) return;
    frame.size.width = minimum;
    button->setFrame(frame);
}

}  // namespace

std::shared_ptr<UIButton> NavigationBarUtility::navigationViewiOS7ForButtonWithTitle(
    const std::string& title, const std::weak_ptr<void>& target, const std::string& selector,
    UIControl::Action action, const platform::UIColor& color, bool bold, bool) {
    auto button = titleButton(title, platform::UIFont::fontWithName(bold ? "Helvetica-Bold" : "Helvetica-Light", 17),
                              target, selector, std::move(action));
    button->setTitleColor(color, platform::UIControlStateNormal);
    // Replaces the insets on the button as a whole, so a style that wants the title elsewhere must
    // set them after this function returns.
    button->titleEdgeInsets = platform::UIEdgeInsetsMake(20, 0, 0, 0);
    button->imageView()->setContentMode(platform::UIViewContentMode::ScaleToFill);
    return button;
}

std::shared_ptr<UIButton> NavigationBarUtility::navigationViewForButtonWithTitle(
    const std::string& title, const std::weak_ptr<void>& target, const std::string& selector,
    UIControl::Action action, const std::string&, long) {
    // The background pictures belong to a look the app no longer draws.
    return titleButton(title, platform::UIFont::fontWithName("Helvetica-Bold", 12), target, selector,
                       std::move(action));
}

std::shared_ptr<UIButton> NavigationBarUtility::navigationBarButtonDoneStyleWithTitle(
    const std::string& title, const std::weak_ptr<void>& target, const std::string& selector,
    UIControl::Action action) {
    auto button = navigationViewiOS7ForButtonWithTitle(title, target, selector, std::move(action),
                                                       platform::UIColor::whiteColor(), true, false);
    // The button already has its title's width here, so a short title is brought up to the minimum
    // and a long one keeps its room.
    widenTo(button, doneButtonMinimumWidth);
    return button;
}

std::shared_ptr<UIButton> NavigationBarUtility::navigationBarButtonRedStyleWithTitle(
    const std::string& title, const std::weak_ptr<void>& target, const std::string& selector,
    UIControl::Action action) {
    auto button = navigationViewiOS7ForButtonWithTitle(title, target, selector, std::move(action),
                                                       platform::UIColor::redColor(), false, false);
    // In a bar the title is centred on the bar's own title: the first form's
    // 20-point top inset would draw it 10 points lower.
    button->titleEdgeInsets = platform::UIEdgeInsetsMake(0, 0, 0, 0);
    return button;
}

std::shared_ptr<UIButton> NavigationBarUtility::navigationBarButtonFlatDoneStyleWithTitle(
    const std::string& title, const std::weak_ptr<void>& target, const std::string& selector,
    UIControl::Action action) {
    auto button = navigationViewForButtonWithTitle(title, target, selector, std::move(action),
                                                   "ModalWindow_DoneButton.png", 7);
    widenTo(button, doneButtonMinimumWidth);
    return button;
}

std::shared_ptr<UIButton> NavigationBarUtility::navigationBarReturnButtonFlatStyleWithTitle(
    const std::string& title, const std::weak_ptr<void>& target, const std::string& selector,
    UIControl::Action action) {
    // The spaces are part of the title, so titleButton measures them as well and the button widens
    // to hold them.
    return navigationViewForButtonWithTitle("   " + title, target, selector, std::move(action),
                                            "StrechableStandardBackButton_iPad.png", 15);
}

std::shared_ptr<platform::UILabel> NavigationBarUtility::navigationTitleView(const std::string& text) {
    auto label = std::make_shared<platform::UILabel>();
    label->setBackgroundColor(platform::UIColor::clearColor());
    label->setFont(platform::UIFont::boldSystemFontOfSize(16));
    label->setTextColor(platform::UIColor::whiteColor());
    label->shadowColor = platform::UIColor::blackColor();
    label->shadowOffset = {0, 1};
    label->setTextAlignment(platform::NSTextAlignment::Center);
    label->setText(text);
    // Comes after the font and text are set, because the fitted size depends on both.
    label->sizeToFit();
    return label;
}

std::shared_ptr<UIButton> NavigationBarUtility::backBarButtonIOS7WithTitle(
    const std::string& title, const std::shared_ptr<platform::UIImage>& icon, const std::weak_ptr<void>& target,
    const std::string& selector, UIControl::Action action, double, double maxWidth) {
    auto label = std::make_shared<platform::UILabel>();
    label->setFont(platform::UIFont::fontWithName("Helvetica Light", 16));
    label->setTextColor(platform::UIColor::whiteColor());
    label->setBackgroundColor(platform::UIColor::clearColor());
    label->setText(title);
    label->sizeToFit();
    auto iconView = std::make_shared<platform::UIImageView>(platform::CGRect{{0, 0}, {kIconSide, kIconSide}});
    iconView->setImage(icon);

    // The limit below works on this natural width. With maxWidth 100, a 90-point title gets 100 -
    // 30 = 70, while a 50-point one is untouched. If maxWidth is under 30, the lower bound of 0
    // prevents a negative width and only the icon is left.
    double labelWidth = label->frame().size.width;
    // The title gives way, never the icon.
    if (kIconSide + labelWidth >= maxWidth) labelWidth = std::max(0.0, maxWidth - kIconSide);
    const double height = kIconSide;
    auto container = std::make_shared<platform::UIView>(platform::CGRect{{0, 0}, {kIconSide + labelWidth, height}});
    // Clear and not opaque, so the area around icon and title can stay transparent in the picture.
    container->setBackgroundColor(platform::UIColor::clearColor());
    container->setOpaque(false);
    // The height equals the icon's side, so the centring term is 0 and the icon sits 1 point down.
    iconView->setFrame({{0, (height - kIconSide) / 2 + 1}, {kIconSide, kIconSide}});
    // The label starts at 24, 6 points over the icon's frame, and is added after the icon so that
    // it lies on top. A 70-point label ends at 94 in a 100-point container.
    label->setFrame({{kIconSide - 6, 0}, {labelWidth, height}});
    container->addSubview(iconView);
    container->addSubview(label);
    // Must follow the frames, the icon and both subviews, since the button shows only this picture
    // and not the views themselves.
    auto picture = zm::captureView(container);

    auto button = UIButton::buttonWithType(platform::UIButtonType::Custom);
    button->setFrame({{0, 0}, {labelWidth + kIconSide, buttonHeight}});
    button->setImage(picture, platform::UIControlStateNormal);
    // Opposite insets shift the picture 15 points to the left and leave the width available to it
    // unchanged.
    button->imageEdgeInsets = platform::UIEdgeInsetsMake(0, -15, 0, 15);
    button->addTarget(target, selector, std::move(action), platform::UIControlEventTouchUpInside);
    return button;
}
