#pragma once

#include <memory>
#include <optional>
#include <string>

#include "shell/WorkflowViewController.h"
#include "ui/auth/LoginControllerDelegate.h"
#include "ui/auth/SecretQuestionsViewControllerDelegate.h"

namespace platform {
class UIView;
}

namespace kestrin {

class ContextInstallerManager;
class LoginController;
class SecretQuestionsViewController;

// The first-launch step that sets the main passcode: the login screen of the
// chosen type in set-up mode takes the passcode twice, an alert offers two
// security questions, the main password slot creates the vault's key file,
// the new vault is opened, Touch ID is offered, and the step hands over with
// "existingUserHasAPasswordSegue" (an existing user) or
// "userHasAPasswordSegue". A set-up the slot cannot complete (the key file
// cannot be written) stores nothing: the step stays, with an alert that
// offers to try again. Cancelling stores nothing and goes back to the list of
// types. The installer gets the passcode and its type only once the vault
// exists. The passcode held is wiped when the step lets it go. Main thread.
class InfoPasswordSetup : public WorkflowViewController,
                          public LoginControllerDelegate,
                          public SecretQuestionsViewControllerDelegate {
public:
    static constexpr const char* kUserHasAPasswordSegue = "userHasAPasswordSegue";
    static constexpr const char* kExistingUserHasAPasswordSegue = "existingUserHasAPasswordSegue";
    static constexpr const char* kTitle = "Your passcode";
    static constexpr const char* kSetupFailedTitle = "Your passcode could not be saved";
    static constexpr const char* kSetupFailedMessage = "Nothing has been stored. You can try again.";
    static constexpr const char* kTryAgainButton = "Try again";
    static constexpr const char* kCancelButton = "Cancel";
    // A 480-point-high screen shows the login screen at 460/568 of its size.
    static constexpr double kSmallScreenScale = 0.8098591549295775;

    ~InfoPasswordSetup() override;

    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;
    void prepareForSegue(platform::UIStoryboardSegue& segue, const platform::UISender& sender) override;
    bool shouldHaveContinueButton() const override { return false; }

    // ---- Set by the previous step before the view loads ----
    const std::string& passwordType() const { return passwordType_; }
    void setPasswordType(std::string type) { passwordType_ = std::move(type); }
    const std::shared_ptr<ContextInstallerManager>& model() const { return model_; }
    void setModel(std::shared_ptr<ContextInstallerManager> model) { model_ = std::move(model); }

    // ---- State ----
    bool hasPassword() const { return password_.has_value(); }
    std::shared_ptr<LoginController> loginController() const { return loginController_; }
    std::shared_ptr<SecretQuestionsViewController> secretQuestionsViewController() const { return questions_; }
    std::shared_ptr<platform::UIView> loginContainer() const { return loginContainer_; }

    // ---- LoginControllerDelegate ----
    void userDidSetupPassword(const std::string& password) override;
    void userDidCancelPasswordSetup() override;
    // ---- SecretQuestionsViewControllerDelegate ----
    void secretQuestionsDidSucceedToRetrievePassword(const std::string&) override {}
    void secretQuestionsDidSetupWithQuestion1(const std::string& question1, const std::string& answer1,
                                              const std::string& question2, const std::string& answer2) override;
    void secretQuestionsDidCancel() override;

    // ---- Closing sequence ----
    void presentTouchIDAlert();
    // Without a fingerprint reader the completion runs at once with YES.
    void presentTouchIDAlertWithCompletion(std::function<void(bool)> completion);
    void passwordSetupIsFinished();

private:
    struct Questions {
        std::string question1, answer1, question2, answer2;
    };
    void setUpPassword(Questions questions);
    void presentSetupFailedAlert(Questions questions);
    void clearCodes();
    std::weak_ptr<InfoPasswordSetup> weakSelf();

    std::string passwordType_;
    std::shared_ptr<ContextInstallerManager> model_;
    std::optional<std::string> password_;
    std::shared_ptr<LoginController> loginController_;
    std::shared_ptr<SecretQuestionsViewController> questions_;
    std::shared_ptr<platform::UIView> loginContainer_;
};

}  // namespace kestrin
