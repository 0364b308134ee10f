#pragma once

#include <memory>
#include <string>

#include "ui/browser/PasswordGeneratorControllerDelegate.h"
#include "platform/uikit/UIButton.h"

namespace kestrin {

class EditTableViewCell;
class EditTableViewCellDelegate;
class PasswordGeneratorController;

// The generator button at the end of a password field row. It keeps one
// generator screen for its row and is that screen's host: a tap asks the
// editing screen to show the generator as a popover from this button; a
// chosen password is written into the row's field and read back by the
// editing screen, which then closes the popover. The row owns the button as
// its accessory view. Main thread only.
class PasswordGeneratorButton : public platform::UIButton, public PasswordGeneratorControllerDelegate {
public:
    static constexpr const char* kImageName = "AccessoryIcon_PasswordGenerator";
    static constexpr const char* kAccessibilityLabel = "Password generator";
    static constexpr double kSize = 30;

    // Puts a generator button at the end of the row (its accessory view).
    static std::shared_ptr<PasswordGeneratorButton> installOnCell(const std::shared_ptr<EditTableViewCell>& cell);

    PasswordGeneratorButton();

    // The generator screen, made on first use.
    const std::shared_ptr<PasswordGeneratorController>& generator();
    // The tap: the editing screen shows the generator anchored here.
    void showGenerator();

    void PasswordGeneratorPasswordDidChangeTo(PasswordGeneratorController&, const std::string&, const void*) override {}
    void passwordGeneratorDidChoosePassword(PasswordGeneratorController& controller,
                                            const std::string& password) override;
    void PasswordGeneratorDismissWithoutChange(PasswordGeneratorController& controller) override;

private:
    std::shared_ptr<EditTableViewCellDelegate> host() const;

    std::weak_ptr<EditTableViewCell> cell_;
    std::shared_ptr<PasswordGeneratorController> generator_;
    bool choosing_ = false;
};

}  // namespace kestrin
