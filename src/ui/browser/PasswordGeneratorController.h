#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/UIViewController.h"

namespace platform {
class UIButton;
class UILabel;
class UISlider;
class UISwitch;
class UITextField;
}  // namespace platform

namespace kestrin {

class PasswordGeneratorControllerDelegate;

// The generator's options screen: one generated password with its strength,
// the length on a slider (value = characters x 10), the four character
// classes on switches, Regenerate, Copy and Done. Options are written to the
// generator's stored options at each change; the password reaches a field
// only through the delegate. It fits a 320 x 226 popover inside a navigation
// controller. The password is never logged. Main thread only.
class PasswordGeneratorController : public platform::UIViewController {
public:
    static constexpr double kPreferredWidth = 320;
    static constexpr double kPreferredHeight = 226;
    // Slider bounds: 5 to 32 characters.
    static constexpr float kSliderMinimum = 50;
    static constexpr float kSliderMaximum = 320;

    PasswordGeneratorController();

    void setDelegate(const std::shared_ptr<PasswordGeneratorControllerDelegate>& d) { delegate_ = d; }
    std::shared_ptr<PasswordGeneratorControllerDelegate> delegate() const { return delegate_.lock(); }
    void setAssociatedTextField(std::shared_ptr<platform::UITextField> field) { associatedTextField_ = std::move(field); }
    const std::shared_ptr<platform::UITextField>& associatedTextField() const { return associatedTextField_; }

    const std::string& lastGeneratedPassword() const { return lastGeneratedPassword_; }
    const std::string& passwordAssociatedImageFile() const { return passwordAssociatedImageFile_; }
    long lastSliderValue() const { return lastSliderValue_; }

    const std::shared_ptr<platform::UILabel>& passwordLabel() const { return passwordLabel_; }
    const std::shared_ptr<platform::UILabel>& passwordStrenghLabel() const { return passwordStrenghLabel_; }
    const std::shared_ptr<platform::UISlider>& passwordStrenghSlider() const { return passwordStrenghSlider_; }
    const std::shared_ptr<platform::UISwitch>& uppercaseSwitch() const { return uppercaseSwitch_; }
    const std::shared_ptr<platform::UISwitch>& lowercaseSwitch() const { return lowercaseSwitch_; }
    const std::shared_ptr<platform::UISwitch>& numericSwitch() const { return numericSwitch_; }
    const std::shared_ptr<platform::UISwitch>& symbolSwitch() const { return symbolSwitch_; }
    const std::shared_ptr<platform::UIButton>& passwordCopyButton() const { return passwordCopyButton_; }
    const std::shared_ptr<platform::UIButton>& regenerateButton() const { return regenerateButton_; }

    // ---- Actions ----
    void regeneratePressed();
    // Puts the password on show on the general pasteboard.
    void copyPressed();
    void sliderValueChanged();
    void switchValueChanged();
    // Tells the delegate the password on show was chosen (the host closes the screen).
    void doneButtonPressed();

    // A new password with the stored options, laid out when `updateSecurityLevel`, always told to the delegate.
    void refreshWithUpdateSecurityLevel(bool updateSecurityLevel);
    void refresh() { refreshWithUpdateSecurityLevel(true); }
    void refreshLayoutWithPassword(const std::string& password);
    void initSlider();
    void initSwitch();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    std::shared_ptr<platform::UISwitch> addSwitch(const std::string& title);
    void connectActions();

    std::weak_ptr<PasswordGeneratorControllerDelegate> delegate_;
    std::shared_ptr<platform::UITextField> associatedTextField_;
    std::string lastGeneratedPassword_;
    std::string passwordAssociatedImageFile_;
    long lastSliderValue_ = 0;
    std::shared_ptr<platform::UILabel> passwordLabel_, passwordStrenghLabel_;
    std::shared_ptr<platform::UISlider> passwordStrenghSlider_;
    std::shared_ptr<platform::UISwitch> uppercaseSwitch_, lowercaseSwitch_, numericSwitch_, symbolSwitch_;
    std::vector<std::shared_ptr<platform::UILabel>> switchLabels_;
    std::shared_ptr<platform::UIButton> passwordCopyButton_, regenerateButton_;
};

}  // namespace kestrin
