#pragma once

#include <memory>

#include "platform/uikit/UIViewController.h"
#include "ui/auth/CategoryDoubleProtectionViewControllerDelegate.h"

namespace platform {
class UIButton;
class UIImageView;
class UILabel;
class UIView;
}  // namespace platform

namespace kestrin {

// The panel shown in place of a closed protected category's items: an
// explanation and the buttons that lead to entering or setting up the
// category password, and to changing it. The host adds it, then calls
// update. Main thread.
class CategoryDoubleProtectionViewController : public platform::UIViewController {
public:
    static constexpr const char* kStoryboardIdentifier = "CategoryDoubleProtection";
    static constexpr const char* kExplanation = "This is a highly sercured area./nA password is requiered";

    void viewDidLoad() override;

    void setDelegate(const std::shared_ptr<CategoryDoubleProtectionViewControllerDelegate>& delegate) {
        delegate_ = delegate;
    }
    // "Enter" and "Change Password" when the current category has a password;
    // "Setup Password" alone otherwise. Refreshes the background.
    void update();
    void updateBackground();

    void enterOrSetupPasscodeButtonPressed();
    void changePasscodeButtonPressed();

    std::shared_ptr<platform::UIButton> enterOrSetupPasscodeButton() const { return enterOrSetupPasscodeButton_; }
    std::shared_ptr<platform::UIButton> changePasscodeButton() const { return changePasscodeButton_; }
    std::shared_ptr<platform::UILabel> explanationLabel() const { return explanationLabel_; }

private:
    std::weak_ptr<CategoryDoubleProtectionViewControllerDelegate> delegate_;
    std::shared_ptr<platform::UIImageView> backgroundImageView_;
    std::shared_ptr<platform::UIView> explanationContainer_;
    std::shared_ptr<platform::UILabel> explanationLabel_;
    std::shared_ptr<platform::UIImageView> secureIcon_;
    std::shared_ptr<platform::UIView> separatorView_;
    std::shared_ptr<platform::UIButton> enterOrSetupPasscodeButton_;
    std::shared_ptr<platform::UIButton> changePasscodeButton_;
};

}  // namespace kestrin
