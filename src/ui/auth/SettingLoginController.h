#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/UIViewController.h"
#include "ui/auth/ChooseLoginTypeViewControllerDelegate.h"
#include "ui/auth/LoginControllerDelegate.h"
#include "ui/auth/LoginPromptViewControllerDelegate.h"
#include "ui/auth/SecretQuestionsViewControllerDelegate.h"

namespace platform {
class NotificationObserver;
class UIButton;
class UILabel;
class UIView;
}  // namespace platform

namespace kestrin {

class LoginController;
class SecretQuestionsViewController;

// The settings screen that changes the main passcode and its login type: the
// login prompt proves the current passcode, the chooser gives the type, the
// login screen of that type takes the new passcode twice, the questions are
// optional, then Touch ID is offered. The main password slot makes the
// change; a failed change is reported by the slot and changes nothing (the
// old passcode and the Touch ID copy stay). The door closing brings the
// screen back to rest. Main thread.
class SettingLoginController : public platform::UIViewController,
                               public LoginPromptViewControllerDelegate,
                               public ChooseLoginTypeViewControllerDelegate,
                               public LoginControllerDelegate,
                               public SecretQuestionsViewControllerDelegate {
public:
    static constexpr const char* kSuccessMessage = "You successfully changed your passcode.";
    // The chooser's login mode: it offers the types of a new passcode.
    static constexpr int kChooserLoginMode = 4;

    // The codes held are wiped.
    ~SettingLoginController() override;
    void viewDidLoad() override;
    // The container lies below the navigation bar.
    void viewWillAppear(bool animated) override;

    void askUserToAuthenticate();
    void authenticateBbuttonPressed() { askUserToAuthenticate(); }
    // Back to rest: the explanation and its button, no child screen.
    void endPasswordModificationProcess();

    const std::optional<std::string>& passwordType() const { return passwordType_; }
    std::shared_ptr<LoginController> loginController() const { return loginController_; }
    std::shared_ptr<platform::UIViewController> chooseLoginTypeViewController() const { return chooser_; }
    std::shared_ptr<SecretQuestionsViewController> secretQuestionsViewController() const { return questions_; }
    std::shared_ptr<platform::UIView> emptyExplanationView() const { return emptyExplanationView_; }

    // LoginPromptViewControllerDelegate.
    void userDidAuthenticateToLoginPromptWithPassword(const std::string& password) override;
    // ChooseLoginTypeViewControllerDelegate.
    void loginTypeViewControllerDidChoosePasswordType(const std::string& passwordType) override;
    // LoginControllerDelegate.
    void userDidSetupPassword(const std::string& password) override;
    void userDidCancelPasswordSetup() override;
    // SecretQuestionsViewControllerDelegate.
    void secretQuestionsDidSucceedToRetrievePassword(const std::string&) override {}
    void secretQuestionsDidSetupWithQuestion1(const std::string& question1, const std::string& answer1,
                                              const std::string& question2, const std::string& answer2) override;
    void secretQuestionsDidCancel() override;

private:
    void buildViews();
    void change(const std::string& question1, const std::string& answer1, const std::string& question2,
                const std::string& answer2);
    void presentTouchIDAlert();
    void displayChangeSuccessAlert();
    void clearCodes();
    std::weak_ptr<SettingLoginController> weakSelf();

    std::optional<std::string> previousPassword_;
    std::optional<std::string> passwordType_;
    std::optional<std::string> password_;
    std::shared_ptr<LoginController> loginController_;
    std::shared_ptr<platform::UIViewController> chooser_;
    std::shared_ptr<SecretQuestionsViewController> questions_;
    std::shared_ptr<platform::UIView> container_;
    std::shared_ptr<platform::UIView> emptyExplanationView_;
    std::shared_ptr<platform::UILabel> emptyExplanationLabel_;
    std::shared_ptr<platform::UIButton> authenticateButton_;
    std::shared_ptr<platform::NotificationObserver> doorObserver_;
};

}  // namespace kestrin
