/*
 * Walks the user from the security questions to a new main passcode, one screen at a time, in a
 * container lent by the host. The screens' reports arrive as method calls, which swap the views
 * with a fade or a slide and keep what the next step needs. The retrieved passcode, the new one
 * and its type wait in three optionals until change hands them to the main password slot. From
 * there control goes to fail, or through the Touch ID offer to finish; both clear the codes and
 * report to the host.
 */
#include "shell/DoorPasswordRecovery.h"

#include "auth/TouchIDManager.h"
#include "crypto/SecureBytes.h"
#include "platform/foundation/NSBundle.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIViewController.h"
#include "store/AuthenticationManagement.h"
#include "store/PasswordClass.h"
#include "store/PasswordClassMain.h"
#include "ui/auth/AuthAlerts.h"
#include "ui/auth/LoginController.h"
#include "ui/auth/LoginScreens.h"
#include "ui/auth/PasscodeSetupAlerts.h"
#include "ui/auth/SecretQuestionsViewController.h"

namespace kestrin {
namespace {

// Overwrites the characters before the string is let go, since reset alone would leave them in
// freed memory. An empty optional is accepted, so callers wipe without a test.
void wipe(std::optional<std::string>& text) {
    if (text) secureZero(text->data(), text->size());
    text.reset();
}

void placeIn(const std::shared_ptr<platform::UIView>& container, const std::shared_ptr<platform::UIView>& view,
             double x, double alpha) {
    platform::CGRect frame = container->bounds();
    frame.origin.x = x;
    view->setFrame(frame);
    view->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth | platform::UIViewAutoresizingFlexibleHeight);
    view->setAlpha(alpha);
    container->addSubview(view);
}

// Cross-fades two views of the container; the outgoing one is removed at the end.
void crossFade(const std::shared_ptr<platform::UIView>& container, const std::shared_ptr<platform::UIView>& outgoing,
               const std::shared_ptr<platform::UIView>& incoming, double duration, std::function<void()> done = {}) {
    // A view that is already in the container keeps its frame and opacity; one that comes from
    // elsewhere starts transparent, so that the fade has something to bring in.
    if (incoming && incoming->superview() != container) placeIn(container, incoming, 0, 0);
    platform::UIView::animateWithDuration(
        duration,
        [outgoing, incoming] {
            if (outgoing) outgoing->setAlpha(0);
            if (incoming) incoming->setAlpha(1);
        },
        [outgoing, done = std::move(done)](bool) {
            if (outgoing) outgoing->removeFromSuperview();
            if (done) done();
        });
}

// Slides the incoming view in from the right (forward) or the left (back); the outgoing one leaves the other way.
void slide(const std::shared_ptr<platform::UIView>& container, const std::shared_ptr<platform::UIView>& outgoing,
           const std::shared_ptr<platform::UIView>& incoming, bool forward, double duration,
           std::function<void()> done = {}) {
    // With a container 320 wide, a forward slide starts the incoming view at x 320 and sends the
    // outgoing one to -320; a slide back starts at -320 and sends the other to 320.
    const double width = container->bounds().size.width;
    placeIn(container, incoming, forward ? width : -width, 1);
    platform::UIView::animateWithDuration(
        duration,
        [container, outgoing, incoming, forward, width] {
            platform::CGRect in = container->bounds();
            incoming->setFrame(in);
            if (!outgoing) return;
            platform::CGRect out = container->bounds();
            out.origin.x = forward ? -width : width;
            outgoing->setFrame(out);
        },
        [outgoing, done = std::move(done)](bool) {
            if (outgoing) outgoing->removeFromSuperview();
            if (done) done();
        });
}

}  // namespace

DoorPasswordRecovery::~DoorPasswordRecovery() { clearCodes(); }

void DoorPasswordRecovery::clearCodes() {
    wipe(previousPassword_);
    wipe(password_);
    passwordType_.reset();
}

// The chooser is kept while the set-up or the new questions are shown, and during a slide two
// views are in the container at once. The later screens are therefore tested before the chooser.
std::shared_ptr<platform::UIView> DoorPasswordRecovery::visibleView() const {
    if (questions_ && questions_->isViewLoaded() && questions_->view()->superview()) return questions_->view();
    if (setup_ && setup_->isViewLoaded() && setup_->view()->superview()) return setup_->view();
    if (chooser_ && chooser_->isViewLoaded() && chooser_->view()->superview()) return chooser_->view();
    return nullptr;
}

void DoorPasswordRecovery::removeScreens() {
    for (const auto& screen : {std::shared_ptr<platform::UIViewController>(questions_),
                               std::shared_ptr<platform::UIViewController>(setup_), chooser_}) {
        // Asking a controller for its view would load it, so a screen that was not loaded is
        // passed over.
        if (screen && screen->isViewLoaded()) screen->view()->removeFromSuperview();
    }
    questions_.reset();
    setup_.reset();
    chooser_.reset();
}

void DoorPasswordRecovery::showAlert(const std::string& title, const std::string& message) {
    auto h = host();
    if (!h) return;
    AuthAlerts::showAlert(h->recoveryPresenter(), title, message);
}

// ---- Answering the questions ----

void DoorPasswordRecovery::askSecurityQuestions() {
    auto h = host();
    if (!h) return;
    questions_ = SecretQuestionsViewController::instantiate(SecretQuestionsViewController::RecoverMain, false,
                                                            h->questionsDelegate());
    if (!questions_) return;
    auto login = h->recoveryLoginController();
    crossFade(h->recoveryContainer(), login ? login->view() : nullptr, questions_->view(), kFadeDuration);
}

// Goes back one screen, and the mode tells which: answering returns to the login screen, defining
// new questions returns to the passcode type chooser. Other modes are ignored.
void DoorPasswordRecovery::secretQuestionsDidCancel() {
    auto h = host();
    if (!h || !questions_) return;
    std::shared_ptr<platform::UIView> back;
    if (questions_->mode() == SecretQuestionsViewController::RecoverMain) {
        auto login = h->recoveryLoginController();
        back = login ? login->view() : nullptr;
    } else if (questions_->mode() == SecretQuestionsViewController::Define) {
        back = chooser_ ? chooser_->view() : nullptr;
    } else {
        return;
    }
    auto leaving = questions_;
    const bool answering = leaving->mode() == SecretQuestionsViewController::RecoverMain;
    // The member is emptied before the fade so that isRunning no longer counts this screen; the
    // empty completion block keeps the controller alive until its view has faded out.
    questions_.reset();
    crossFade(h->recoveryContainer(), leaving->view(), back, kFadeDuration, [leaving] {});
    // Back on the lock screen: nothing of the recovery is kept.
    if (answering) clearCodes();
}

void DoorPasswordRecovery::secretQuestionsDidSucceedToRetrievePassword(const std::string& password) {
    auto h = host();
    if (!h || !questions_) return;
    wipe(previousPassword_);
    // The retrieved passcode is kept because the password slot asks for the old one when it makes
    // the change.
    previousPassword_ = password;
    showAlert(kNoticeTitle, kAnsweredMessage);
    chooser_ = LoginScreens::chooseLoginTypeController(0, h->chooserDelegate());
    if (!chooser_) return;
    auto leaving = questions_;
    questions_.reset();
    // The login screen was built for the old passcode type. With it released, the host has to
    // build one for the type stored when the recovery ends.
    h->releaseLoginController();
    slide(h->recoveryContainer(), leaving->view(), chooser_->view(), true, kSlideDuration, [leaving] {});
}

// ---- The new passcode ----

void DoorPasswordRecovery::loginTypeViewControllerDidChoosePasswordType(const std::string& passwordType) {
    auto h = host();
    if (!h || !chooser_) return;
    auto setup = LoginScreens::loginControllerForPasswordType(passwordType);
    if (!setup) return;
    // Recorded only once a set-up screen exists for the type, so a type without a screen leaves
    // the chooser and the earlier state untouched.
    passwordType_ = passwordType;
    setup->setMode(LoginController::Setup);
    setup->setDelegate(h->loginDelegate());
    setup_ = setup;
    auto chooserView = chooser_->view();
    slide(h->recoveryContainer(), chooserView, setup->view(), true, kFadeDuration);
}

// Back from the set-up screen to the chooser: the type and any new passcode are forgotten, while
// the retrieved passcode stays for the next choice.
void DoorPasswordRecovery::userDidCancelPasswordSetup() {
    auto h = host();
    if (!h || !chooser_ || !setup_) return;
    auto leaving = setup_;
    setup_.reset();
    passwordType_.reset();
    wipe(password_);
    slide(h->recoveryContainer(), leaving->view(), chooser_->view(), false, kFadeDuration, [leaving] {});
}

// Holds the new passcode and asks whether to define questions. Nothing is changed in the vault
// yet: a refusal calls change at once, an acceptance shows the questions screen, whose report
// calls change later.
void DoorPasswordRecovery::userDidSetupPassword(const std::string& password) {
    auto h = host();
    if (!h) return;
    wipe(password_);
    password_ = password;
    std::weak_ptr<DoorPasswordRecovery> weak = weak_from_this();
    auto no = [weak] {
        if (auto self = weak.lock()) self->change("", "", "", "");
    };
    auto yes = [weak] {
        auto self = weak.lock();
        auto door = self ? self->host() : nullptr;
        if (!door || !self->setup_) return;
        self->questions_ = SecretQuestionsViewController::instantiate(SecretQuestionsViewController::Define, false,
                                                                      door->questionsDelegate());
        if (!self->questions_) return;
        auto leaving = self->setup_;
        self->setup_.reset();
        crossFade(door->recoveryContainer(), leaving->view(), self->questions_->view(), kFadeDuration, [leaving] {});
    };
    if (auto presenter = h->recoveryPresenter())
        presenter->presentViewController(PasscodeSetupAlerts::defineQuestionsAlert(no, yes), true);
}

void DoorPasswordRecovery::secretQuestionsDidSetupWithQuestion1(const std::string& question1,
                                                                const std::string& answer1,
                                                                const std::string& question2,
                                                                const std::string& answer2) {
    change(question1, answer1, question2, answer2);
}

void DoorPasswordRecovery::change(const std::string& question1, const std::string& answer1,
                                  const std::string& question2, const std::string& answer2) {
    // Both codes are needed; a late report that comes after clearCodes finds them empty and ends
    // here.
    if (!previousPassword_ || !password_) return;
    // The slot reports its own failure and then has changed nothing: the old
    // passcode still opens the vault.
    if (!PasswordClass::mainPassword()->changeCurrentPassword(previousPassword_, password_, passwordType_, question1,
                                                              answer1, question2, answer2)) {
        fail(std::nullopt);
        return;
    }
    // The change alone is not taken as success: the new passcode has to log in before Touch ID is
    // offered and the host is told to open.
    if (!AuthenticationManagement::authenticateWithMainPassword(password_)) {
        fail(std::string(kLoginFailedMessage));
        return;
    }
    presentTouchIDAlert();
}

// Common end of a failed change and a failed login. A null message means that the slot has already
// told the user, so no second alert is shown.
void DoorPasswordRecovery::fail(const std::optional<std::string>& message) {
    DDLogError("The passcode recovery did not complete; the door stays closed");
    // Logging out comes first, so that no session is left from the attempt when the host shows its
    // login screen again.
    AuthenticationManagement::logOut();
    clearCodes();
    if (message) showAlert(kErrorTitle, *message);
    if (auto h = host()) h->recoveryDidEnd(std::nullopt);
}

void DoorPasswordRecovery::presentTouchIDAlert() {
    auto h = host();
    if (!h) return;
    if (!TouchIDManager::isTouchIDAvailable()) {
        finish();
        return;
    }
    std::weak_ptr<DoorPasswordRecovery> weak = weak_from_this();
    // The code is read when the alert asks for it, not when the alert is made; if the recovery has
    // gone by then, the answer is empty.
    auto password = [weak]() -> std::optional<std::string> {
        auto self = weak.lock();
        return self ? self->password_ : std::nullopt;
    };
    auto done = [weak] {
        if (auto self = weak.lock()) self->finish();
    };
    if (auto presenter = h->recoveryPresenter())
        presenter->presentViewController(PasscodeSetupAlerts::touchIDOfferAlert(password, done), true);
}

// The optimiser of GCC 12 wrongly reports the copy below as maybe used
// uninitialised when it is destroyed (inside the standard library's string);
// it is always constructed. Clang has no such check.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
void DoorPasswordRecovery::finish() {
    // The code goes to the host in a copy of its own; the recovery's copy is
    // wiped at once.
    std::optional<std::string> newPassword = password_;
    clearCodes();
    if (auto h = host()) h->recoveryDidEnd(newPassword);
    // The host's copy is wiped as soon as the call returns, so a host that needs the code later,
    // such as after an animation, has to copy it during the call.
    wipe(newPassword);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

}  // namespace kestrin
