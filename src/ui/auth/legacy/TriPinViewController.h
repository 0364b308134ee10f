#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/uikit/UIViewController.h"

namespace platform {
class UIButton;
class UIImage;
class UIImageView;
}  // namespace platform

namespace kestrin {

class TriPinButton;

// The earlier TriPin entry screen, kept with the app and reached by no flow:
// a keypad of ten key pictures (tags 0 to 9) dealt once per loaded view. A
// key press opens three zone buttons (colour, shape, digit) growing from the
// centre; pressing any of them folds them back. Nothing is entered or
// stored. Main thread.
class TriPinViewController : public platform::UIViewController {
public:
    static constexpr double kZoneAnimationDuration = 0.5;

    void viewDidLoad() override;
    // The source of the deal; set before the view loads for a repeatable keypad.
    void setRandomSource(std::function<uint32_t()> random) { random_ = std::move(random); }

    std::shared_ptr<TriPinButton> getTriPinButtonAtIndex(long index) const;
    void keyPadButtonPressed(long tag);
    void cancelButtonPressed() {}
    void returnButtonPressed() {}
    void setupColorButtonPressed() { closeTriPinButton(); }
    void setupLogoButtonPressed() { closeTriPinButton(); }
    void setupKeyNumberButtonPressed() { closeTriPinButton(); }

    const std::vector<std::shared_ptr<TriPinButton>>& triPinKeyPad() const { return triPinKeyPad_; }
    bool isSetupMode() const { return isSetupMode_; }
    std::shared_ptr<platform::UIButton> setupColorButton() const { return setupColorButton_; }
    std::shared_ptr<platform::UIButton> setupLogoButton() const { return setupLogoButton_; }
    std::shared_ptr<platform::UIButton> setupKeyNumberButton() const { return setupKeyNumberButton_; }

private:
    void initKeyPad();
    void openTriPinButton();
    void closeTriPinButton();
    std::shared_ptr<platform::UIButton> zoneButton(const std::shared_ptr<platform::UIImage>& image,
                                                   const char* label, void (TriPinViewController::*action)());

    std::function<uint32_t()> random_;
    std::vector<std::shared_ptr<TriPinButton>> triPinKeyPad_;
    bool isSetupMode_ = false;
    std::shared_ptr<platform::UIButton> setupColorButton_, setupLogoButton_, setupKeyNumberButton_;
    std::shared_ptr<platform::UIImageView> backgroundImageView_;
    std::shared_ptr<platform::UIView> padView_;
};

}  // namespace kestrin
