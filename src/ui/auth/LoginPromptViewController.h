#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/UIViewController.h"
#include "ui/auth/LoginControllerDelegate.h"
#include "ui/auth/LoginPromptViewControllerDelegate.h"
#include "ui/auth/SecretQuestionsViewControllerDelegate.h"

namespace platform {
class NotificationObserver;
class UINavigationController;
class UIView;
}  // namespace platform

namespace kestrin {

class LoginController;
class SecretQuestionsViewController;

// Asks an unlocked user for the main passcode again before a sensitive
// change. It embeds the login screen of the stored main type (checking
// against the main passcode, the decoy code counting as wrong, no Touch ID)
// and, when the user is out of tries with questions defined, the security
// questions of the main passcode. Each result goes first to the delegate,
// then to the completion block, and then the prompt dismisses itself. When
// the door closes under it, the prompt closes at once and the block hears NO.
//
// The storyboard's "LoginPrompt" is a navigation controller with the prompt
// on top; the caller configures the top controller and presents the
// navigation controller. Main thread.
class LoginPromptViewController : public platform::UIViewController,
                                  public LoginControllerDelegate,
                                  public SecretQuestionsViewControllerDelegate {
public:
    static constexpr const char* kStoryboardIdentifier = "LoginPrompt";
    // The embedded screen is drawn smaller on a 480-point-high screen.
    static constexpr double kSmallScreenScale = 115.0 / 142.0;
    // The height the embedded login screen is given.
    static constexpr double kContainerHeight = 440;

    // Success flag and passcode (nothing when cancelled or closed).
    using CompletionBlock = std::function<void(bool, const std::optional<std::string>&)>;

    // The navigation controller of the storyboard with a new prompt on top.
    static std::shared_ptr<platform::UINavigationController> instantiateFromStoryboard();

    ~LoginPromptViewController() override;

    void viewDidLoad() override;

    void setDelegate(const std::shared_ptr<LoginPromptViewControllerDelegate>& delegate) { delegate_ = delegate; }
    void setCompletionBlock(CompletionBlock block) { completionBlock_ = std::move(block); }

    std::shared_ptr<LoginController> loginController() const { return loginController_; }
    std::shared_ptr<SecretQuestionsViewController> secretQuestionsViewController() const {
        return secretQuestionsViewController_;
    }
    std::shared_ptr<platform::UIView> loginControllerContainerView() const { return container_; }

    void cancelButtonPressed();
    // Half the room left under a 64-point bar on a phone; 8 elsewhere.
    double neededHeightContraintValueForLoginContainerView();

    // LoginControllerDelegate.
    void userDidAuthenticateWithPassword(const std::string& password) override;
    bool askSecurityQuestions() override;
    // SecretQuestionsViewControllerDelegate.
    void secretQuestionsDidSucceedToRetrievePassword(const std::string& password) override;
    void secretQuestionsDidSetupWithQuestion1(const std::string&, const std::string&, const std::string&,
                                              const std::string&) override {}
    void secretQuestionsDidCancel() override {}

private:
    void finish(bool success, const std::optional<std::string>& password);
    void doorWillClose();
    void dismissPrompt(bool animated);

    std::weak_ptr<LoginPromptViewControllerDelegate> delegate_;
    CompletionBlock completionBlock_;
    bool finished_ = false;
    std::shared_ptr<LoginController> loginController_;
    std::shared_ptr<SecretQuestionsViewController> secretQuestionsViewController_;
    std::shared_ptr<platform::UIView> container_;
    std::shared_ptr<platform::NotificationObserver> doorObserver_;
};

}  // namespace kestrin
