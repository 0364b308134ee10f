#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ui/auth/LoginControllerDelegate.h"
#include "ui/backup/BackupAuthenticationViewControllerDelegate.h"
#include "platform/uikit/UIViewController.h"
#include "ui/auth/LoginControllerDelegate.h"

namespace platform {
class UIButton;
class UILabel;
class UINavigationController;
class UIView;
}  // namespace platform

namespace kestrin {

class LoginController;

// Asks the secret of a backup file opened from outside: for an automatic
// backup, the passcode of the device that wrote it on that device's login
// screen, behind a panel naming the device and the backup date and an
// "Authenticate" button; for any other backup, the backup password on the
// long-password screen at once. The login screen runs in hand-over mode: it
// checks nothing and every complete entry goes to the delegate with the
// password type and the file. The password type must be one of the four
// login identifiers; any other text shows the long-password screen. The
// storyboard's "LoginBackup" is a navigation controller with this screen on
// top. Main thread.
class BackupAuthenticationViewController : public platform::UIViewController, public LoginControllerDelegate {
public:
    static constexpr const char* kStoryboardIdentifier = "LoginBackup";
    static constexpr const char* kExplanationFormat =
        "Please enter the Kestrin passcode that you set up on %@.\n\n-\n\nBackup date: %@";
    static constexpr const char* kAuthenticateTitle = "Authenticate";
    // The backup date's universal form.
    static constexpr const char* kBackupDateFormat = "yyyy'-'MM'-'dd'T'HH':'mm':'ss";
    static constexpr double kShowPasswordDuration = 0.3;

    // Registers "LoginBackup" in "LoginControllersStoryboard".
    static void registerStoryboard();
    static std::shared_ptr<platform::UINavigationController> instantiateFromStoryboard();
    // Whether a text names one of the four login screens.
    static bool isLoginIdentifier(const std::string& passwordType);

    void viewDidLoad() override;

    // ---- Set by the caller before the view loads ----
    void setDelegate(const std::shared_ptr<BackupAuthenticationViewControllerDelegate>& delegate) { delegate_ = delegate; }
    const std::string& passwordType() const { return passwordType_; }
    void setPasswordType(const std::optional<std::string>& type);
    const std::string& fileToImport() const { return fileToImport_; }
    void setFileToImport(std::string path) { fileToImport_ = std::move(path); }
    bool isAutomatedBackupImport() const { return isAutomatedBackupImport_; }
    void setIsAutomatedBackupImport(bool on) { isAutomatedBackupImport_ = on; }
    void setDeviceName(std::string name) { deviceName_ = std::move(name); }
    void setBackupDateString(std::string date) { backupDateString_ = std::move(date); }
    // A line shown below the login screen (already localised), set before the
    // view loads: what the code typed here will also become.
    const std::optional<std::string>& passcodeNotice() const { return passcodeNotice_; }
    void setPasscodeNotice(std::optional<std::string> notice) { passcodeNotice_ = std::move(notice); }

    // ---- State ----
    std::shared_ptr<LoginController> loginController() const { return loginController_; }
    std::shared_ptr<platform::UIView> showDeviceView() const { return showDeviceView_; }
    std::shared_ptr<platform::UILabel> explanationLabel() const { return explanationLabel_; }
    std::string explanationText() const;

    void showPasswordView();
    void authenticateButtonPressed();
    void cancelButtonPressed();
    // Clears the login screen's entry for another try.
    void resetController();
    // Gives the keyboard back to a password field (a keypad needs none), once
    // the notice of a wrong entry is gone.
    void giveKeyboardBack();
    double neededHeightContraintValueForLoginContainerView();

    // LoginControllerDelegate.
    void userDidEnterPassword(const std::string& entry) override;

private:
    void initPasswordController();
    void buildDevicePanel();

    std::weak_ptr<BackupAuthenticationViewControllerDelegate> delegate_;
    std::string passwordType_;
    std::string fileToImport_;
    bool isAutomatedBackupImport_ = false;
    std::string deviceName_;
    std::string backupDateString_;
    std::shared_ptr<LoginController> loginController_;
    std::shared_ptr<platform::UIView> loginContainingView_;
    std::shared_ptr<platform::UIView> showDeviceView_;
    std::shared_ptr<platform::UILabel> explanationLabel_;
    std::shared_ptr<platform::UIButton> authenticateButton_;
    std::optional<std::string> passcodeNotice_;
    std::shared_ptr<platform::UILabel> passcodeNoticeLabel_;
};

}  // namespace kestrin
