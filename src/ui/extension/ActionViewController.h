#pragma once

#include <memory>
#include <optional>
#include <string>

#include "extension/ExtensionContext.h"
#include "extension/ExtensionSharedGroupManager.h"
#include "platform/uikit/UIViewController.h"
#include "ui/auth/LoginControllerDelegate.h"
#include "ui/extension/ExtensionItemsListDelegate.h"

namespace platform {
class UIImageView;
class UILabel;
class UIView;
}  // namespace platform

namespace kestrin {

class ExtensionItemsListViewController;
class LoginController;

// The extension's principal screen: over a blurred background it shows the
// app's unlock screen for the stored passcode type, and once a passcode or a
// fingerprint opened the shared keys, fades it out to uncover the list of
// saved web logins; the login picked is handed back to the page. Without
// usable shared data (or without a known passcode type) it shows only that no
// web login is saved. The cancel button ends the request with nothing.
// Portrait only. Main thread.
class ActionViewController : public platform::UIViewController,
                             public LoginControllerDelegate,
                             public ExtensionItemsListDelegate {
public:
    static constexpr const char* kNoItemsMessage = "You currently have no web accounts saved into Kestrin.";
    static constexpr double kFadeDuration = 0.3;

    ActionViewController(std::shared_ptr<extension::ExtensionSharedGroupManager> manager,
                         std::shared_ptr<extension::ExtensionContext> context);

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    bool shouldAutorotate() override { return false; }
    platform::UIInterfaceOrientationMask supportedInterfaceOrientations() override;

    void updateBackground();
    void cancelButtonPressed();

    // LoginControllerDelegate
    void userDidAuthenticateWithPassword(const std::string& password) override;
    void loginControllerDidOpen() override;
    // ExtensionItemsListDelegate
    void sendLoginInfoWithLogin(const std::optional<std::string>& login, const std::optional<std::string>& loginName,
                                const std::optional<std::string>& password,
                                const std::optional<std::string>& passwordName) override;

    std::shared_ptr<LoginController> loginController() const { return loginController_; }
    std::shared_ptr<ExtensionItemsListViewController> itemsListViewController() const { return itemsList_; }
    std::shared_ptr<platform::UILabel> noItemsLabel() const { return noItemsLabel_; }
    std::shared_ptr<platform::UIView> loginView() const { return loginView_; }

private:
    void buildViews();
    void showNoItems();

    std::shared_ptr<extension::ExtensionSharedGroupManager> manager_;
    std::shared_ptr<extension::ExtensionContext> context_;
    std::shared_ptr<platform::UIImageView> backgroundImageView_;
    std::shared_ptr<platform::UIView> loginView_;
    std::shared_ptr<platform::UIView> loginControllerContainerView_;
    std::shared_ptr<platform::UILabel> noItemsLabel_;
    std::shared_ptr<LoginController> loginController_;
    std::shared_ptr<ExtensionItemsListViewController> itemsList_;
};

}  // namespace kestrin
