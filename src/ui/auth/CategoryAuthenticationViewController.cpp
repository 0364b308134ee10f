/*
 * Asks for a category's password, sets one up or changes it, by swapping child screens inside
 * container_. Setup starts with the choice of a password type, other modes with the login screen.
 * In a change, the password entered or recovered there is kept as previousPassword_ before the
 * chooser appears. The chosen type opens a setup screen, whose result waits in password_ until the
 * secret questions are answered or declined. Then storeAndFinish writes everything at once and
 * informs the delegate. The child screens report back through the delegate methods, and the mode
 * decides where each report leads.
 */
#include "ui/auth/CategoryAuthenticationViewController.h"

#include "crypto/SecureBytes.h"
#include "items/CategoryInteractionController.h"
#include "items/CategoryPasswordBridge.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UIView.h"
#include "store/PasswordClass.h"
#include "store/PasswordClassCategory.h"
#include "ui/auth/AuthAlerts.h"
#include "ui/auth/AuthColors.h"
#include "ui/auth/ChildScreenSwitcher.h"
#include "ui/auth/LoginController.h"
#include "ui/auth/LoginScreens.h"
#include "ui/auth/PasscodeSetupAlerts.h"
#include "ui/auth/SecretQuestionsViewController.h"
#include "ui/common/BlurImageManager.h"
#include "ui/common/UIBarButtonItem+util.h"
#include "ui/common/UIView+UTIL.h"

namespace kestrin {

using Transition = ChildScreenSwitcher::Transition;

// Returns the navigation controller around this screen, not the screen itself. Null if the
// storyboard is not found or the identifier yields another kind of controller.
std::shared_ptr<platform::UINavigationController> CategoryAuthenticationViewController::instantiateFromStoryboard() {
    auto storyboard = platform::UIStoryboard::storyboardWithName(LoginController::kStoryboardName);
    if (!storyboard) return nullptr;
    return std::dynamic_pointer_cast<platform::UINavigationController>(
        storyboard->instantiateViewControllerWithIdentifier(kStoryboardIdentifier));
}

// For the callbacks of buttons and transitions. The Cancel button, for one, is owned by this
// object, so a strong pointer in its handler would keep the screen alive for good.
std::weak_ptr<CategoryAuthenticationViewController> CategoryAuthenticationViewController::weakSelf() {
    return sharedAs<CategoryAuthenticationViewController>();
}

// Overwrites both password members before the strings release their memory.
CategoryAuthenticationViewController::~CategoryAuthenticationViewController() {
    secureZero(password_.data(), password_.size());
    if (previousPassword_) secureZero(previousPassword_->data(), previousPassword_->size());
}

void CategoryAuthenticationViewController::viewDidLoad() {
    auto root = view();
    const platform::CGRect bounds = root->bounds();
    root->setBackgroundColor(AuthColors::lightBackground());
    backgroundLoginView_ = std::make_shared<platform::UIImageView>(bounds);
    backgroundLoginView_->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth |
                                              platform::UIViewAutoresizingFlexibleHeight);
    // Added before the container, so that the background image lies behind the child screens.
    root->addSubview(backgroundLoginView_);
    const double height = std::min(kContainerHeight, bounds.size.height);
    const bool phone = platform::UIDevice::currentDevice()->userInterfaceIdiom() == platform::UIUserInterfaceIdiom::Phone;
    // Centres the container on a phone after taking 64 off the height: a screen of 664 with a
    // container of 400 gives a top of 100. For a screen of 430 the result would be -17, so it is
    // raised to 0. Other devices use a fixed 8.
    const double top = phone ? std::max(0.0, (bounds.size.height - 64 - height) / 2) : 8;
    container_ = std::make_shared<platform::UIView>(platform::CGRectMake(0, top, bounds.size.width, height));
    container_->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth);
    root->addSubview(container_);

    auto weak = weakSelf();
    cancelButton_ = std::make_shared<platform::UIBarButtonItem>(platform::UIBarButtonSystemItem::Cancel);
    cancelButton_->setTargetAction({}, "cancelButtonPressed:", [weak](platform::UIBarButtonItem&) {
        if (auto self = weak.lock()) self->cancelButtonPressed();
    });
    navigationItem()->setLeftBarButtonItem(cancelButton_);

    // Needs container_, which both branches fill with their first child view. There is no outgoing
    // view yet, hence -1 for a chooser without animation.
    if (mode_ == Setup) showChooser(-1);
    else initPasswordController();

    if (catIC_) {
        if (auto name = catIC_->backgroundForiPad())
            backgroundLoginView_->setImage(BlurImageManager::imageNamed(*name, 2));
    }
    // Runs last, when the first child view is already part of the tree passed in.
    UTIL::translateView(root);
}

// Prefers the password type recorded for this category and falls back to the slot's general type
// if there is no category or no type for it. If no controller fits the type, the container stays
// empty.
void CategoryAuthenticationViewController::initPasswordController() {
    auto slot = PasswordClass::categoryPassword();
    std::optional<std::string> type;
    if (catIC_) type = slot->passwordTypeForCatIC(CategoryPasswordBridge(catIC_));
    loginController_ = LoginScreens::loginControllerForPasswordType(type ? type : slot->passwordType());
    if (!loginController_) return;
    // The settings and the delegate come before view(), because in UIKit the first access to a
    // controller's view loads it.
    loginController_->setMode(LoginController::Category);
    loginController_->setIsDarkMode(true);
    loginController_->setIsInSettings(true);
    loginController_->setCatIC(catIC_);
    loginController_->setDelegate(sharedAs<CategoryAuthenticationViewController>());
    auto loginView = loginController_->view();
    loginView->setFrame(container_->bounds());
    container_->addSubview(loginView);
}

// A negative transition shows the chooser in place, without animation.
void CategoryAuthenticationViewController::showChooser(int transition) {
    chooser_ = LoginScreens::chooseLoginTypeController(mode_, sharedAs<CategoryAuthenticationViewController>());
    if (!chooser_) return;
    auto incoming = chooser_->view();
    if (transition < 0) {
        incoming->setFrame(container_->bounds());
        container_->addSubview(incoming);
        return;
    }
    // The questions come first: during a recovery loginController_ is still set, but the view on
    // screen is that of the questions.
    std::shared_ptr<platform::UIView> outgoing =
        questions_ ? questions_->view() : (loginController_ ? loginController_->view() : nullptr);
    auto weak = weakSelf();
    // The old controllers are released only in the completion, as their view is still needed while
    // the transition runs.
    ChildScreenSwitcher::switchViews(container_, outgoing, incoming, static_cast<Transition>(transition), [weak] {
        if (auto self = weak.lock()) {
            self->loginController_.reset();
            self->questions_.reset();
        }
    });
}

std::shared_ptr<SecretQuestionsViewController> CategoryAuthenticationViewController::makeQuestions(int mode) {
    return SecretQuestionsViewController::instantiate(mode, true, sharedAs<CategoryAuthenticationViewController>());
}

void CategoryAuthenticationViewController::cancelButtonPressed() {
    view()->endEditing(true);
    // Inside a navigation controller, that controller is the one to dismiss; the second call
    // serves a screen presented on its own.
    if (auto navigation = navigationController()) navigation->dismissViewControllerAnimated(true);
    else dismissViewControllerAnimated(true);
}

// Hiding the back button restores the Cancel button kept since viewDidLoad, while showing it
// builds a new one each time.
void CategoryAuthenticationViewController::setBackButtonShown(bool shown) {
    if (!shown) {
        navigationItem()->setLeftBarButtonItem(cancelButton_, true);
        return;
    }
    auto weak = weakSelf();
    auto back = util::initWithBackButtonWithTitle(platform::NSLocalizedString("Password type"), {},
                                                  "userDidCancelPasswordSetup", [weak](platform::UIControl&) {
                                                      if (auto self = weak.lock()) self->userDidCancelPasswordSetup();
                                                  });
    navigationItem()->setLeftBarButtonItem(back, true);
}

// ---- The login screen ----

void CategoryAuthenticationViewController::userDidAuthenticateWithPassword(const std::string& password) {
    // In a change this is just the first half: the password is kept for the store and the user
    // goes on to choose a type. In other modes it goes straight to the delegate.
    if (mode_ == Change) {
        // The slot replaces a password only for one who knows it.
        previousPassword_ = password;
        showChooser(static_cast<int>(Transition::Forward));
        return;
    }
    tellDelegate(password);
}

void CategoryAuthenticationViewController::loginTypeViewControllerDidChoosePasswordType(const std::string& type) {
    auto setup = LoginScreens::loginControllerForPasswordType(type);
    // Checked before any member changes, so a type without a screen leaves the chooser and the
    // current state as they were.
    if (!setup) return;
    passwordType_ = type;
    setup->setMode(LoginController::Setup);
    setup->setIsDarkMode(true);
    setup->setIsInSettings(true);
    setup->setDelegate(sharedAs<CategoryAuthenticationViewController>());
    // From here on loginController_ is the setup screen, no longer the one that asks for the
    // existing password.
    loginController_ = setup;
    auto weak = weakSelf();
    // The back button replaces Cancel once the transition has ended, not at its start.
    ChildScreenSwitcher::switchViews(container_, chooser_ ? chooser_->view() : nullptr, setup->view(),
                                     Transition::Forward, [weak] {
                                         if (auto self = weak.lock()) self->setBackButtonShown(true);
                                     });
}

// Returns from the setup screen or from the questions to the chooser. Without a chooser there is
// no step to go back to, and the call does nothing.
void CategoryAuthenticationViewController::userDidCancelPasswordSetup() {
    if (!chooser_) return;
    setBackButtonShown(false);
    // Reverse order to showChooser: here loginController_ is the setup screen if it is set, and it
    // has been released once the questions have replaced it.
    std::shared_ptr<platform::UIView> outgoing =
        loginController_ ? loginController_->view() : (questions_ ? questions_->view() : nullptr);
    if (outgoing) outgoing->endEditing(true);
    auto weak = weakSelf();
    ChildScreenSwitcher::switchViews(container_, outgoing, chooser_->view(), Transition::Back, [weak] {
        if (auto self = weak.lock()) {
            self->loginController_.reset();
            self->questions_.reset();
        }
    });
}

// Nothing is stored yet. The password waits in password_ because the questions and answers go to
// the store in the same call.
void CategoryAuthenticationViewController::userDidSetupPassword(const std::string& password) {
    password_ = password;
    askToDefineQuestions();
}

void CategoryAuthenticationViewController::askToDefineQuestions() {
    auto weak = weakSelf();
    auto no = [weak] {
        // Declining stores the password at once, with four empty strings in place of the questions
        // and answers.
        if (auto self = weak.lock()) self->storeAndFinish("", "", "", "");
    };
    auto yes = [weak] {
        auto self = weak.lock();
        if (!self) return;
        self->questions_ = self->makeQuestions(SecretQuestionsViewController::Define);
        // If the questions screen cannot be made, nothing is stored and the setup screen stays in
        // place.
        if (!self->questions_) return;
        ChildScreenSwitcher::switchViews(self->container_, self->loginController_ ? self->loginController_->view() : nullptr,
                                         self->questions_->view(), Transition::Fade, [weak] {
                                             if (auto s = weak.lock()) s->loginController_.reset();
                                         });
    };
    presentViewController(PasscodeSetupAlerts::defineQuestionsAlert(no, yes), true);
}

// Replaces the login screen with the recovery questions; false means that they could not be made
// and the view has not changed. loginController_ is kept on purpose of the way back, which
// secretQuestionsDidCancel takes.
bool CategoryAuthenticationViewController::askSecurityQuestions() {
    questions_ = makeQuestions(SecretQuestionsViewController::RecoverCategory);
    if (!questions_) return false;
    ChildScreenSwitcher::switchViews(container_, loginController_ ? loginController_->view() : nullptr,
                                     questions_->view(), Transition::Fade);
    return true;
}

// ---- The questions ----

void CategoryAuthenticationViewController::secretQuestionsDidSucceedToRetrievePassword(const std::string& password) {
    // When confirming, the recovered password counts like an entered one and goes to the delegate.
    // Otherwise it takes the role of the old password, and the choice of a new type follows.
    if (mode_ == Confirm) {
        tellDelegate(password);
        return;
    }
    previousPassword_ = password;
    showChooser(static_cast<int>(Transition::Forward));
}

void CategoryAuthenticationViewController::secretQuestionsDidSetupWithQuestion1(const std::string& question1,
                                                                                const std::string& answer1,
                                                                                const std::string& question2,
                                                                                const std::string& answer2) {
    // The password itself is already in password_, set by userDidSetupPassword before the
    // questions appeared.
    storeAndFinish(question1, answer1, question2, answer2);
}

void CategoryAuthenticationViewController::secretQuestionsDidCancel() {
    if (!questions_) return;
    auto outgoing = questions_->view();
    std::shared_ptr<platform::UIView> incoming;
    // Cancelling a recovery leads back to the login screen. Cancelling the definition of questions
    // leads to the chooser, where Cancel takes the place of the back button again; the password is
    // not stored in that case.
    if (questions_->mode() == SecretQuestionsViewController::RecoverCategory) {
        incoming = loginController_ ? loginController_->view() : nullptr;
    } else {
        incoming = chooser_ ? chooser_->view() : nullptr;
        setBackButtonShown(false);
    }
    if (!incoming) return;
    auto weak = weakSelf();
    ChildScreenSwitcher::switchViews(container_, outgoing, incoming, Transition::Fade, [weak] {
        if (auto self = weak.lock()) self->questions_.reset();
    });
}

// ---- The end ----

void CategoryAuthenticationViewController::storeAndFinish(const std::string& question1, const std::string& answer1,
                                                          const std::string& question2, const std::string& answer2) {
    // previousPassword_ is empty for a first setup and filled in a change, either by the login
    // screen or by the recovery questions. passwordType_ is the type picked in the chooser.
    const bool stored = PasswordClass::categoryPassword()->changeCurrentPassword(
        previousPassword_, password_, passwordType_, question1, answer1, question2, answer2);
    if (!stored) {
        // Reported, never told as a success: the category keeps what it had.
        AuthAlerts::showAlertOnTopController(std::nullopt, kStoreFailedMessage);
        return;
    }
    // Reached only after a successful store; on failure the delegate hears nothing and the screen
    // stays open.
    tellDelegate(password_);
}

// Shared end of confirming, setup and change. If the delegate no longer exists, nothing happens;
// the screen does not dismiss itself here.
void CategoryAuthenticationViewController::tellDelegate(const std::string& password) {
    if (auto delegate = delegate_.lock()) delegate->userDidAuthenticateSuccessfully(*this, password);
}

}  // namespace kestrin
