#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class UIView;
class UIViewController;
}  // namespace platform

namespace kestrin {

class ChooseLoginTypeViewControllerDelegate;
class LoginController;
class LoginControllerDelegate;
class SecretQuestionsViewController;
class SecretQuestionsViewControllerDelegate;

// The recovery of a forgotten main passcode inside the lock door: the two
// security questions give back the passcode, the user picks a type and a new
// passcode (with new questions or none), the main password slot makes the
// change, the vault is tried with the new passcode, Touch ID is offered, and
// the door reopens with the new passcode. A change or a login that fails
// shows an error, keeps the old passcode valid (the slot changes nothing on
// failure) and puts the door's login screen back: the door stays closed.
// The door owns one recovery, hosts its screens in the login container and
// forwards the screens' delegate calls to it; the screens' delegate is the
// door. The codes held are wiped at the end and on release. Main thread.
class DoorPasswordRecovery : public std::enable_shared_from_this<DoorPasswordRecovery> {
public:
    static constexpr double kFadeDuration = 0.2;
    static constexpr double kSlideDuration = 0.3;
    static constexpr const char* kNoticeTitle = "Notice";
    static constexpr const char* kAnsweredMessage =
        "You answered correctly the secret question, please set up your new password.";
    static constexpr const char* kErrorTitle = "Error";
    static constexpr const char* kLoginFailedMessage =
        "Your new passcode could not open Kestrin. Please try again with your previous passcode.";

    // What the recovery needs of the door.
    class Host {
    public:
        virtual ~Host() = default;
        // The view the login screens live in.
        virtual std::shared_ptr<platform::UIView> recoveryContainer() = 0;
        // The door's login screen of mode 0, if it has one.
        virtual std::shared_ptr<LoginController> recoveryLoginController() = 0;
        // The door lets its login screen go (its view is already out).
        virtual void releaseLoginController() = 0;
        // Presents alerts.
        virtual std::shared_ptr<platform::UIViewController> recoveryPresenter() = 0;
        // The delegate given to every screen of the recovery (the door).
        virtual std::shared_ptr<SecretQuestionsViewControllerDelegate> questionsDelegate() = 0;
        virtual std::shared_ptr<ChooseLoginTypeViewControllerDelegate> chooserDelegate() = 0;
        virtual std::shared_ptr<LoginControllerDelegate> loginDelegate() = 0;
        // The recovery ended: with the new passcode the door opens with it; without
        // one the door shows its login screen again.
        virtual void recoveryDidEnd(const std::optional<std::string>& newPassword) = 0;
    };

    explicit DoorPasswordRecovery(std::weak_ptr<Host> host) : host_(std::move(host)) {}
    ~DoorPasswordRecovery();
    DoorPasswordRecovery(const DoorPasswordRecovery&) = delete;
    DoorPasswordRecovery& operator=(const DoorPasswordRecovery&) = delete;

    // ---- The steps, as the screens report them ----
    void askSecurityQuestions();
    void secretQuestionsDidSucceedToRetrievePassword(const std::string& password);
    void secretQuestionsDidSetupWithQuestion1(const std::string& question1, const std::string& answer1,
                                              const std::string& question2, const std::string& answer2);
    void secretQuestionsDidCancel();
    void loginTypeViewControllerDidChoosePasswordType(const std::string& passwordType);
    void userDidSetupPassword(const std::string& password);
    void userDidCancelPasswordSetup();
    // The offer to use Touch ID, then the end of the recovery.
    void presentTouchIDAlert();

    // ---- State ----
    bool isRunning() const { return questions_ || chooser_ || setup_ || previousPassword_.has_value(); }
    std::shared_ptr<SecretQuestionsViewController> secretQuestionsViewController() const { return questions_; }
    std::shared_ptr<platform::UIViewController> chooseLoginTypeViewController() const { return chooser_; }
    std::shared_ptr<LoginController> setupController() const { return setup_; }
    const std::optional<std::string>& passwordType() const { return passwordType_; }
    // The view of the screen shown now, if any (the door fades it out when it reopens).
    std::shared_ptr<platform::UIView> visibleView() const;
    // Takes every recovery screen out of the container and forgets them.
    void removeScreens();

private:
    void change(const std::string& question1, const std::string& answer1, const std::string& question2,
                const std::string& answer2);
    void fail(const std::optional<std::string>& message);
    void finish();
    void clearCodes();
    void showAlert(const std::string& title, const std::string& message);
    std::shared_ptr<Host> host() const { return host_.lock(); }

    std::weak_ptr<Host> host_;
    std::shared_ptr<SecretQuestionsViewController> questions_;
    std::shared_ptr<platform::UIViewController> chooser_;
    std::shared_ptr<LoginController> setup_;
    std::optional<std::string> previousPassword_;
    std::optional<std::string> password_;
    std::optional<std::string> passwordType_;
};

}  // namespace kestrin
