#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/UIViewController.h"
#include "ui/auth/LoginControllerDelegate.h"

namespace platform {
class UIView;
}

namespace kestrin {

class LoginController;

// The screen on which the decoy code is set. A decoy code is kept only as a
// verifier, so when one exists the current decoy code is asked first, on the
// login screen of its stored type; then the new code is typed twice on the
// login screen of the main passcode's type (a code that opens the main vault
// is refused). The decoy slot then re-seals "fakekeys" or sets the decoy safe
// up; a failure is reported. The screen returns to the settings root either
// way. Main thread.
class SettingLoginFakeController : public platform::UIViewController, public LoginControllerDelegate {
public:
    static constexpr const char* kChangeFailedMessage = "The decoy password could not be changed.";

    ~SettingLoginFakeController() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    std::shared_ptr<LoginController> loginController() const { return loginController_; }
    // Whether the current decoy code is being asked.
    bool isAskingCurrentCode() const { return askingCurrentCode_; }

    // LoginControllerDelegate.
    void userDidAuthenticateWithPassword(const std::string& password) override;
    void userDidSetupPassword(const std::string& password) override;

private:
    void showLoginController(std::shared_ptr<LoginController> controller);
    void initLoginControllerInSetupMode();
    void popToRoot();

    bool askingCurrentCode_ = false;
    std::optional<std::string> currentCode_;
    std::shared_ptr<LoginController> loginController_;
    std::shared_ptr<platform::UIView> loginContainerView_;
};

}  // namespace kestrin
