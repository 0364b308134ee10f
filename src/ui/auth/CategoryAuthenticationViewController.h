#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/UIViewController.h"
#include "ui/auth/CategoryAuthenticationViewControllerDelegate.h"
#include "ui/auth/ChooseLoginTypeViewControllerDelegate.h"
#include "ui/auth/LoginControllerDelegate.h"
#include "ui/auth/SecretQuestionsViewControllerDelegate.h"

namespace platform {
class UIBarButtonItem;
class UIImageView;
class UINavigationController;
class UIView;
}  // namespace platform

namespace kestrin {

class CategoryInteractionController;
class LoginController;
class SecretQuestionsViewController;

// The password of a double-protected category: typed to open it (mode 0),
// set up (1), changed (2) or confirmed before the protection goes off (3).
// A frame around one child screen at a time: the login screen of the
// category's type, the login-type chooser, or the security questions. The
// category concerned must be the current category (the password slot works
// on it). Nothing is stored before the end of a set-up; a store that fails is
// reported and the delegate is not told. The cancel button leaves without
// telling the delegate. The storyboard's "CategoryAuthentication" is a
// navigation controller with this screen on top. Main thread.
class CategoryAuthenticationViewController : public platform::UIViewController,
                                             public LoginControllerDelegate,
                                             public ChooseLoginTypeViewControllerDelegate,
                                             public SecretQuestionsViewControllerDelegate {
public:
    static constexpr const char* kStoryboardIdentifier = "CategoryAuthentication";
    static constexpr const char* kStoreFailedMessage = "The password could not be saved.";
    static constexpr double kContainerHeight = 440;

    enum Mode : int { Open = 0, Setup = 1, Change = 2, Confirm = 3 };

    static std::shared_ptr<platform::UINavigationController> instantiateFromStoryboard();

    // The passwords held are wiped.
    ~CategoryAuthenticationViewController() override;
    void viewDidLoad() override;

    // ---- Set by the caller before the view loads ----
    int mode() const { return mode_; }
    void setMode(int mode) { mode_ = mode; }
    std::shared_ptr<CategoryInteractionController> catIC() const { return catIC_; }
    void setCatIC(std::shared_ptr<CategoryInteractionController> category) { catIC_ = std::move(category); }
    void setDelegate(const std::shared_ptr<CategoryAuthenticationViewControllerDelegate>& delegate) {
        delegate_ = delegate;
    }

    // ---- State ----
    const std::optional<std::string>& passwordType() const { return passwordType_; }
    std::shared_ptr<LoginController> loginController() const { return loginController_; }
    std::shared_ptr<platform::UIViewController> chooseLoginTypeViewController() const { return chooser_; }
    std::shared_ptr<SecretQuestionsViewController> secretQuestionsViewController() const { return questions_; }
    std::shared_ptr<platform::UIView> loginContainerView() const { return container_; }

    void cancelButtonPressed();

    // LoginControllerDelegate.
    void userDidAuthenticateWithPassword(const std::string& password) override;
    void userDidSetupPassword(const std::string& password) override;
    void userDidCancelPasswordSetup() override;
    bool askSecurityQuestions() override;
    // ChooseLoginTypeViewControllerDelegate.
    void loginTypeViewControllerDidChoosePasswordType(const std::string& passwordType) override;
    // SecretQuestionsViewControllerDelegate.
    void secretQuestionsDidSucceedToRetrievePassword(const std::string& password) override;
    void secretQuestionsDidSetupWithQuestion1(const std::string& question1, const std::string& answer1,
                                              const std::string& question2, const std::string& answer2) override;
    void secretQuestionsDidCancel() override;

private:
    void initPasswordController();
    void showChooser(int transition);
    std::shared_ptr<SecretQuestionsViewController> makeQuestions(int mode);
    void askToDefineQuestions();
    void storeAndFinish(const std::string& question1, const std::string& answer1, const std::string& question2,
                        const std::string& answer2);
    void tellDelegate(const std::string& password);
    void setBackButtonShown(bool shown);
    std::weak_ptr<CategoryAuthenticationViewController> weakSelf();

    int mode_ = Open;
    std::shared_ptr<CategoryInteractionController> catIC_;
    std::weak_ptr<CategoryAuthenticationViewControllerDelegate> delegate_;
    std::string password_;
    std::optional<std::string> previousPassword_;
    std::optional<std::string> passwordType_;
    std::shared_ptr<LoginController> loginController_;
    std::shared_ptr<platform::UIViewController> chooser_;
    std::shared_ptr<SecretQuestionsViewController> questions_;
    std::shared_ptr<platform::UIView> container_;
    std::shared_ptr<platform::UIImageView> backgroundLoginView_;
    std::shared_ptr<platform::UIBarButtonItem> cancelButton_;
};

}  // namespace kestrin
