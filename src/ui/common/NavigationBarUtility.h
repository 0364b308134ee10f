#pragma once

#include <memory>
#include <string>

#include "platform/graphics/UIColor.h"
#include "platform/uikit/UIControl.h"

namespace platform {
class UIButton;
class UIImage;
class UILabel;
}  // namespace platform

// Makes the title buttons, title labels and icon back buttons that screens
// put into their bars (as the custom view of a bar button item). Every
// button is a custom button, `buttonHeight` high, whose action fires on
// touch-up-inside; the target is held weakly. Background picture names are
// accepted for old callers and draw nothing. No state; main thread only.
class NavigationBarUtility {
public:
    // Space left and right of a title, and the height of every button.
    static constexpr double margin = 8;
    static constexpr double buttonHeight = 31;
    // The narrowest done-style button.
    static constexpr double doneButtonMinimumWidth = 60;

    // A title in Helvetica bold or light at 17 points in the colour, as wide
    // as the title plus 2 x margin, the title inset 20 points from the top.
    static std::shared_ptr<platform::UIButton> navigationViewiOS7ForButtonWithTitle(
        const std::string& title, const std::weak_ptr<void>& target, const std::string& selector,
        platform::UIControl::Action action, const platform::UIColor& color, bool bold, bool inNavigationBar);
    // A title in Helvetica bold at 12 points in the button's default colour,
    // as wide as the title plus 2 x margin.
    static std::shared_ptr<platform::UIButton> navigationViewForButtonWithTitle(
        const std::string& title, const std::weak_ptr<void>& target, const std::string& selector,
        platform::UIControl::Action action, const std::string& strechableImageFile, long leftCapWidth);

    // White bold title, at least doneButtonMinimumWidth wide.
    static std::shared_ptr<platform::UIButton> navigationBarButtonDoneStyleWithTitle(
        const std::string& title, const std::weak_ptr<void>& target, const std::string& selector,
        platform::UIControl::Action action);
    // Red light title.
    static std::shared_ptr<platform::UIButton> navigationBarButtonRedStyleWithTitle(
        const std::string& title, const std::weak_ptr<void>& target, const std::string& selector,
        platform::UIControl::Action action);
    // The small bold title, at least doneButtonMinimumWidth wide.
    static std::shared_ptr<platform::UIButton> navigationBarButtonFlatDoneStyleWithTitle(
        const std::string& title, const std::weak_ptr<void>& target, const std::string& selector,
        platform::UIControl::Action action);
    // The small bold title after three spaces.
    static std::shared_ptr<platform::UIButton> navigationBarReturnButtonFlatStyleWithTitle(
        const std::string& title, const std::weak_ptr<void>& target, const std::string& selector,
        platform::UIControl::Action action);

    // A label sized to fit: bold 16-point white text, centred, with a black
    // shadow one point below, on a clear background.
    static std::shared_ptr<platform::UILabel> navigationTitleView(const std::string& text);

    // A back button showing a picture of the 30 x 30 icon followed by the
    // title (Helvetica light 16, white); the title is shortened, never the
    // icon, so that both fit within `maxWidth`. The button is the title's
    // width + 30 wide. `minWidth` is accepted and not used.
    static std::shared_ptr<platform::UIButton> backBarButtonIOS7WithTitle(
        const std::string& title, const std::shared_ptr<platform::UIImage>& icon, const std::weak_ptr<void>& target,
        const std::string& selector, platform::UIControl::Action action, double minWidth, double maxWidth);
};
