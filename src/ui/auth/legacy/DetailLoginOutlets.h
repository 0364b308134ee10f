#pragma once

#include <array>
#include <memory>

namespace platform {
class UIButton;
class UIImageView;
class UILabel;
class UIProgressView;
class UITextField;
class UIView;
}  // namespace platform

namespace kestrin {

// The views that one layout of the universal login screen connects. The
// screen knows its layout by which marker outlet is set: `passwordPlaceHolder`
// (long password), `iphoneTextField` (four-digit code), `linePlaceHolder`
// (pattern), `viewForWheel` (combination wheel), `triPinLoginPlaceHolder`
// (TriPin). Unconnected outlets stay null.
struct DetailLoginOutlets {
    // Long password.
    std::shared_ptr<platform::UIView> passwordPlaceHolder;
    std::shared_ptr<platform::UITextField> passwordField;
    std::shared_ptr<platform::UIImageView> passwordFieldBackground;
    // Four-digit code.
    std::shared_ptr<platform::UITextField> iphoneTextField;
    std::shared_ptr<platform::UIImageView> codeImage;
    // Pattern: lines tagged 10 × the lower dot + the higher, dots tagged 1 to 9.
    std::shared_ptr<platform::UIView> linePlaceHolder;
    std::shared_ptr<platform::UIView> roundPlaceHolder;
    std::shared_ptr<platform::UILabel> passwordLabel;
    std::shared_ptr<platform::UIView> patternKeyboard;
    // Combination wheel.
    std::shared_ptr<platform::UIView> viewForWheel;
    std::shared_ptr<platform::UIView> viewForCicle;
    std::shared_ptr<platform::UIImageView> imageViewForWheel;
    std::shared_ptr<platform::UILabel> currentNumberWheelLabel;
    std::shared_ptr<platform::UIButton> wheelCancelButton;
    std::array<std::shared_ptr<platform::UIImageView>, 4> leds;
    // TriPin: the ten key buttons are plain subviews of the view, tagged 0 to 9.
    std::shared_ptr<platform::UIImageView> triPinLoginPlaceHolder;
    std::shared_ptr<platform::UIImageView> backgroundImageView;
    std::shared_ptr<platform::UIView> padView;
    // Countdowns.
    std::shared_ptr<platform::UILabel> stillNSeconds;
    std::shared_ptr<platform::UIProgressView> autodestructProgressBar;
    // Any layout.
    std::shared_ptr<platform::UIButton> cancelButton;
};

}  // namespace kestrin
