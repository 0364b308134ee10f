/*
 * Runs the passcode step as a chain of screens and alerts whose callbacks lead back into this
 * controller. The passcode from the login screen is kept in password_; the question alert then
 * leads to setUpPassword, directly or by way of the questions screen, and a stored passcode leads
 * on to the Touch ID offer and the closing segue. password_ ties the chain together: it has to
 * last until the Touch ID offer is answered, and it is wiped before the segue or on cancelling.
 * The callbacks hold this controller weakly and do nothing once it is gone.
 */
#include "shell/InfoPasswordSetup.h"

#include "auth/TouchIDManager.h"
#include "crypto/SecureBytes.h"
#include "platform/foundation/NSBundle.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIStoryboardSegue.h"
#include "shell/BasicWorkflowViewController.h"
#include "shell/ContextInstallerManager.h"
#include "shell/WorkflowAppearance.h"
#include "store/AuthenticationManagement.h"
#include "store/PasswordClass.h"
#include "store/PasswordClassMain.h"
#include "ui/auth/ChildScreenSwitcher.h"
#include "ui/auth/LoginController.h"
#include "ui/auth/LoginScreens.h"
#include "ui/auth/PasscodeSetupAlerts.h"
#include "ui/auth/SecretQuestionsViewController.h"

namespace kestrin {
namespace {

// Zeroes the characters first, because clear() only resets the length and would leave the text
// readable in the buffer.
void wipe(std::string& text) {
    secureZero(text.data(), text.size());
    text.clear();
}

}  // namespace

using Transition = ChildScreenSwitcher::Transition;

InfoPasswordSetup::~InfoPasswordSetup() { clearCodes(); }

std::weak_ptr<InfoPasswordSetup> InfoPasswordSetup::weakSelf() { return sharedAs<InfoPasswordSetup>(); }

// Can be called with nothing held. The wipe comes before reset(), which would otherwise release
// the memory with the passcode still in it.
void InfoPasswordSetup::clearCodes() {
    if (password_) wipe(*password_);
    password_.reset();
}

void InfoPasswordSetup::viewDidLoad() {
    WorkflowViewController::viewDidLoad();
    setTitle(platform::NSLocalizedString(kTitle));
    auto root = view();
    double top = 0;
    if (auto navigation = navigationController()) {
        WorkflowAppearance::makeBarTransparent(*navigation->navigationBar(), false);
        // A visible navigation bar takes the top 64 points: in a view 568 points high the
        // container starts at 64 and is 504 high.
        if (!navigation->isNavigationBarHidden()) top = 64;
    }
    const platform::CGRect bounds = root->bounds();
    loginContainer_ = std::make_shared<platform::UIView>(
        platform::CGRectMake(0, top, bounds.size.width, bounds.size.height - top));
    loginContainer_->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth |
                                         platform::UIViewAutoresizingFlexibleHeight);
    root->addSubview(loginContainer_);
    if (WorkflowAppearance::isSmallScreen()) {
        loginContainer_->setTransform(platform::CGAffineTransformMakeScale(kSmallScreenScale, kSmallScreenScale));
    }

    auto login = LoginScreens::loginControllerForPasswordType(passwordType_);
    // Without a login screen the container stays empty and loginController_ stays null.
    if (!login) {
        DDLogError("No login screen for the chosen passcode type");
        return;
    }
    // Mode and delegate are set before view() is called below, because the first call to view()
    // loads the screen, which may already depend on them.
    login->setIsDarkMode(true);
    login->setMode(LoginController::Setup);
    login->setIsForFirstWorkflow(true);
    login->setDelegate(sharedAs<InfoPasswordSetup>());
    // The order is the one UIKit asks for when a child is added: add the controller, add its view,
    // then tell it that the move is complete.
    addChildViewController(login);
    auto screen = login->view();
    // The bounds are used, not the frame: a transform leaves the bounds alone, so on a small
    // screen the login view is laid out at full size and only drawn smaller.
    screen->setFrame(loginContainer_->bounds());
    screen->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth | platform::UIViewAutoresizingFlexibleHeight);
    loginContainer_->addSubview(screen);
    login->didMoveToParentViewController(sharedAs<platform::UIViewController>());
    loginController_ = login;
}

void InfoPasswordSetup::viewDidDisappear(bool animated) {
    WorkflowViewController::viewDidDisappear(animated);
    questions_.reset();
}

void InfoPasswordSetup::prepareForSegue(platform::UIStoryboardSegue& segue, const platform::UISender&) {
    BasicWorkflowViewController::handModelTo(segue.destinationViewController(), model_);
}

// ---- The set-up ----

void InfoPasswordSetup::userDidSetupPassword(const std::string& password) {
    // An earlier passcode is wiped first, since assigning over it could leave its characters
    // behind in memory.
    clearCodes();
    password_ = password;
    auto weak = weakSelf();
    // Declining the questions runs the same set-up with four empty strings.
    auto no = [weak] {
        if (auto self = weak.lock()) self->setUpPassword({});
    };
    auto yes = [weak] {
        auto self = weak.lock();
        if (!self) return;
        self->questions_ = SecretQuestionsViewController::instantiate(SecretQuestionsViewController::Define, true, self);
        if (!self->questions_) return;
        // The login view may be absent, in which case null is passed as the view to replace.
        ChildScreenSwitcher::switchViews(self->loginContainer_,
                                         self->loginController_ ? self->loginController_->view() : nullptr,
                                         self->questions_->view(), Transition::Fade, [weak] {
                                             // The login controller is let go only after the fade,
                                             // because its view is still on screen until then. The
                                             // weak pointer is locked again, as this controller
                                             // may have gone during the fade.
                                             auto s = weak.lock();
                                             if (!s || !s->loginController_) return;
                                             s->loginController_->removeFromParentViewController();
                                             s->loginController_.reset();
                                         });
    };
    presentViewController(PasscodeSetupAlerts::defineQuestionsAlert(no, yes), true);
}

void InfoPasswordSetup::secretQuestionsDidSetupWithQuestion1(const std::string& question1, const std::string& answer1,
                                                             const std::string& question2,
                                                             const std::string& answer2) {
    // The passcode itself is not passed along; it has been waiting in password_ since the login
    // screen delivered it.
    setUpPassword({question1, answer1, question2, answer2});
}

// Reached from the question alert, the questions screen and "Try again". It does nothing once the
// passcode has been let go, for example after a cancel.
void InfoPasswordSetup::setUpPassword(Questions questions) {
    if (!password_) return;
    // The slot writes the key file first and everything else after it; on a
    // failure it reports the error and has stored nothing.
    const bool stored = PasswordClass::mainPassword()->setPasswordForTheFirstTime(
        password_, passwordType_, questions.question1, questions.answer1, questions.question2, questions.answer2);
    if (!stored) {
        // The passcode stays in password_ here, so that another try does not need it typed again.
        presentSetupFailedAlert(std::move(questions));
        return;
    }
    wipe(questions.answer1);
    wipe(questions.answer2);
    // Comes after the check of `stored`, so the installer never receives a passcode that has no
    // vault.
    if (model_) {
        model_->setPassword(*password_);
        model_->setPasswordType(passwordType_);
    }
    // The passcode is already stored at this point, so a failed opening is logged and the step
    // still goes on to Touch ID.
    if (!AuthenticationManagement::authenticateWithMainPassword(password_))
        DDLogError("The new vault did not open with the passcode just set up");
    presentTouchIDAlert();
}

// "Try again" repeats the whole set-up with the same questions and answers, and may end in this
// alert again. "Cancel" takes the same way out as cancelling on the login screen.
void InfoPasswordSetup::presentSetupFailedAlert(Questions questions) {
    auto alert = platform::UIAlertController::alertControllerWithTitle(
        platform::NSLocalizedString(kSetupFailedTitle), platform::NSLocalizedString(kSetupFailedMessage),
        platform::UIAlertControllerStyle::Alert);
    auto weak = weakSelf();
    alert->addAction(platform::UIAlertAction::actionWithTitle(
        platform::NSLocalizedString(kCancelButton), platform::UIAlertActionStyle::Cancel,
        [weak](platform::UIAlertAction&) {
            if (auto self = weak.lock()) self->userDidCancelPasswordSetup();
        }));
    alert->addAction(platform::UIAlertAction::actionWithTitle(
        platform::NSLocalizedString(kTryAgainButton), platform::UIAlertActionStyle::Default,
        [weak, questions = std::move(questions)](platform::UIAlertAction&) {
            if (auto self = weak.lock()) self->setUpPassword(questions);
        }));
    presentViewController(alert, true);
}

// Also the way out of the questions screen and the failure alert. The passcode is wiped before the
// screen is popped, and this happens even without a navigation controller.
void InfoPasswordSetup::userDidCancelPasswordSetup() {
    clearCodes();
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void InfoPasswordSetup::secretQuestionsDidCancel() { userDidCancelPasswordSetup(); }

// ---- Closing sequence ----

void InfoPasswordSetup::presentTouchIDAlert() {
    // The answer to the offer is ignored: the step goes on either way. The wipe must wait for this
    // callback, because the alert reads the passcode through password_.
    auto weak = weakSelf();
    presentTouchIDAlertWithCompletion([weak](bool) {
        auto self = weak.lock();
        if (!self) return;
        self->clearCodes();
        self->passwordSetupIsFinished();
    });
}

void InfoPasswordSetup::presentTouchIDAlertWithCompletion(std::function<void(bool)> completion) {
    if (!TouchIDManager::isTouchIDAvailable()) {
        if (completion) completion(true);
        return;
    }
    auto weak = weakSelf();
    // The alert gets a function instead of the passcode, so the closure holds no copy of it. It
    // yields nullopt once the codes are cleared or the controller is gone.
    auto password = [weak]() -> std::optional<std::string> {
        auto self = weak.lock();
        return self ? self->password_ : std::nullopt;
    };
    auto done = [weak, completion] {
        // If the controller has gone in the meantime, the completion is dropped.
        if (weak.lock() && completion) completion(true);
    };
    presentViewController(PasscodeSetupAlerts::touchIDOfferAlert(password, done), true);
}

void InfoPasswordSetup::passwordSetupIsFinished() {
    // Without a model the user counts as new and takes the "userHasAPasswordSegue" way.
    const bool existingUser = model_ && model_->isExistingUser();
    performSegueWithIdentifier(existingUser ? kExistingUserHasAPasswordSegue : kUserHasAPasswordSegue,
                               sharedAs<platform::UIViewController>());
}

}  // namespace kestrin
