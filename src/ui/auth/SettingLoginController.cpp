/*
 * Runs the passcode change as a chain of child screens swapped inside one container, where each
 * screen reports to a delegate method here that starts the next step. The proven passcode, the
 * chosen type and the new passcode wait in members until change() hands them to the main slot.
 * Success and failure end alike: the codes are wiped and the container fades back to its
 * explanation view. Handlers that need the controller hold it weakly, as alerts, animations and
 * notifications may fire after it has gone.
 */
#include "ui/auth/SettingLoginController.h"

#include "auth/TouchIDManager.h"
#include "common/DoorNotifications.h"
#include "crypto/SecureBytes.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIView.h"
#include "store/PasswordClass.h"
#include "store/PasswordClassMain.h"
#include "ui/auth/AuthAlerts.h"
#include "ui/auth/AuthColors.h"
#include "ui/auth/ChildScreenSwitcher.h"
#include "ui/auth/LoginController.h"
#include "ui/auth/LoginPromptViewController.h"
#include "ui/auth/LoginScreens.h"
#include "ui/auth/PasscodeSetupAlerts.h"
#include "ui/auth/SecretQuestionsViewController.h"
#include "ui/common/UIBarButtonItem+util.h"
#include "ui/common/UIView+UTIL.h"

namespace kestrin {
namespace {

// The characters are overwritten before the reset, because freeing the buffer alone would leave
// them in memory. An empty optional is left as it is, so wiping twice does no harm.
void wipe(std::optional<std::string>& text) {
    if (text) secureZero(text->data(), text->size());
    text.reset();
}

}  // namespace

using Transition = ChildScreenSwitcher::Transition;

SettingLoginController::~SettingLoginController() { clearCodes(); }

// Turns the owning pointer into a weak one, so that a stored handler does not keep the screen
// alive.
std::weak_ptr<SettingLoginController> SettingLoginController::weakSelf() {
    return sharedAs<SettingLoginController>();
}

// Must come after the last use of password_: presentTouchIDAlert() still reads the new passcode
// once the slot has been changed, so the success path wipes only after the Touch ID answer.
void SettingLoginController::clearCodes() {
    wipe(previousPassword_);
    wipe(password_);
    passwordType_.reset();
}

void SettingLoginController::viewDidLoad() {
    buildViews();
    auto weak = weakSelf();
    doorObserver_ = platform::NSNotificationCenter::defaultCenter().addObserverForName(
        kLockDoorWillCloseNotification, nullptr, [weak](const platform::NSNotification&) {
            if (auto self = weak.lock()) self->endPasswordModificationProcess();
        });
    // The prompt is presented once this screen is on screen.
    platform::DispatchQueue::main()->async([weak] {
        if (auto self = weak.lock()) self->askUserToAuthenticate();
    });
}

void SettingLoginController::viewWillAppear(bool animated) {
    platform::UIViewController::viewWillAppear(animated);
    // Under a translucent bar the view extends below it: the container starts under the bar.
    double top = 0;
    if (auto navigation = navigationController()) {
        auto bar = navigation->navigationBar();
        // A bar at y 20 with height 44 gives a top of 64, so a view 568 high leaves the container
        // 504. With a hidden or opaque bar the top stays 0 and the container fills the view.
        if (!navigation->isNavigationBarHidden() && bar->isTranslucent()) top = bar->frame().origin.y + bar->frame().size.height;
    }
    const platform::CGRect b = view()->bounds();
    container_->setFrame(platform::CGRectMake(0, top, b.size.width, b.size.height - top));
    // Applies the new frame at once, so that child layout is up to date before the screen shows.
    view()->layoutIfNeeded();
}

void SettingLoginController::buildViews() {
    auto root = view();
    const platform::CGRect b = root->bounds();
    root->setBackgroundColor(AuthColors::lightBackground());
    container_ = std::make_shared<platform::UIView>(b);
    container_->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth | platform::UIViewAutoresizingFlexibleHeight);
    root->addSubview(container_);
    emptyExplanationView_ = std::make_shared<platform::UIView>(b);
    container_->addSubview(emptyExplanationView_);
    emptyExplanationLabel_ = std::make_shared<platform::UILabel>(
        platform::CGRectMake(20, b.size.height * 0.3, b.size.width - 40, 66));
    emptyExplanationLabel_->setText(std::string("Prove your current unlock code to choose a new one."));
    emptyExplanationLabel_->setNumberOfLines(0);
    emptyExplanationLabel_->setTextAlignment(platform::NSTextAlignment::Center);
    emptyExplanationView_->addSubview(emptyExplanationLabel_);
    authenticateButton_ = platform::UIButton::buttonWithType(platform::UIButtonType::System);
    // The offset of 76 is the label's height of 66 plus a gap of 10: in a view 600 high the label
    // covers 180 to 246 and the button starts at 256.
    authenticateButton_->setFrame(platform::CGRectMake(20, b.size.height * 0.3 + 76, b.size.width - 40, 40));
    authenticateButton_->setTitle(std::string("Change Unlock Code"), platform::UIControlStateNormal);
    authenticateButton_->setTitleColor(AuthColors::mainTintForLightBackground(), platform::UIControlStateNormal);
    auto weak = weakSelf();
    authenticateButton_->addTarget(nullptr, "authenticateBbuttonPressed:", [weak](platform::UIControl&) {
        if (auto self = weak.lock()) self->authenticateBbuttonPressed();
    }, platform::UIControlEventTouchUpInside);
    emptyExplanationView_->addSubview(authenticateButton_);
    UTIL::translateView(root);
}

void SettingLoginController::askUserToAuthenticate() {
    auto navigation = LoginPromptViewController::instantiateFromStoryboard();
    // Without a prompt the explanation and its button stay in place, so the user can ask again.
    if (!navigation) return;
    if (auto prompt = std::dynamic_pointer_cast<LoginPromptViewController>(navigation->topViewController()))
        prompt->setDelegate(sharedAs<SettingLoginController>());
    if (platform::UIDevice::currentDevice()->userInterfaceIdiom() == platform::UIUserInterfaceIdiom::Pad)
        navigation->setModalPresentationStyle(platform::UIModalPresentationStyle::FormSheet);
    presentViewController(navigation, true);
}

// ---- The steps ----

void SettingLoginController::userDidAuthenticateToLoginPromptWithPassword(const std::string& password) {
    chooser_ = LoginScreens::chooseLoginTypeController(kChooserLoginMode, sharedAs<SettingLoginController>());
    // Checked before anything is hidden or stored, so a missing chooser leaves the screen at rest
    // with no passcode taken over.
    if (!chooser_) return;
    emptyExplanationView_->setHidden(true);
    // A code from an earlier attempt may still be held. It is wiped first because plain assignment
    // may free or reuse the old buffer without clearing it.
    wipe(previousPassword_);
    previousPassword_ = password;
    auto chooserView = chooser_->view();
    // The chooser is the first child, so it is put in place directly and sized to the container;
    // the later screens come in through the switcher.
    chooserView->setFrame(container_->bounds());
    container_->addSubview(chooserView);
}

void SettingLoginController::loginTypeViewControllerDidChoosePasswordType(const std::string& passwordType) {
    auto setup = LoginScreens::loginControllerForPasswordType(passwordType);
    // An unknown type leaves the chooser showing and the type held so far unchanged.
    if (!setup) return;
    passwordType_ = passwordType;
    setup->setIsInSettings(true);
    setup->setIsDarkMode(true);
    // The mode and the other settings are given before view() is asked for below, since a view
    // controller loads its view on first use and may read them then.
    setup->setMode(LoginController::Setup);
    setup->setDelegate(sharedAs<SettingLoginController>());
    loginController_ = setup;
    auto weak = weakSelf();
    ChildScreenSwitcher::switchViews(container_, chooser_ ? chooser_->view() : nullptr, setup->view(),
                                     Transition::Forward, [weak] {
                                         // The back button appears only when the slide has ended,
                                         // so it cannot start the reverse transition while this
                                         // one is running.
                                         auto self = weak.lock();
                                         if (!self) return;
                                         auto back = util::initWithBackButtonWithTitle(
                                             platform::NSLocalizedString("Password type"), {},
                                             "userDidCancelPasswordSetup", [weak](platform::UIControl&) {
                                                 if (auto s = weak.lock()) s->userDidCancelPasswordSetup();
                                             });
                                         self->navigationItem()->setLeftBarButtonItem(back, true);
                                     });
}

void SettingLoginController::userDidCancelPasswordSetup() {
    // The chooser is kept through all the steps so that it can be brought back here. At rest there
    // is none, and nothing to go back to.
    if (!chooser_) return;
    navigationItem()->setLeftBarButtonItem(nullptr, true);
    // While the new passcode is typed loginController_ gives the outgoing view. Once the questions
    // have slid in it has been released, and questions_ gives the view instead.
    std::shared_ptr<platform::UIView> outgoing =
        loginController_ ? loginController_->view() : (questions_ ? questions_->view() : nullptr);
    auto weak = weakSelf();
    ChildScreenSwitcher::switchViews(container_, outgoing, chooser_->view(), Transition::Back, [weak] {
        if (auto self = weak.lock()) {
            // Released only after the slide, so that the controller behind the outgoing view lives
            // as long as the view is shown moving.
            self->loginController_.reset();
            self->questions_.reset();
        }
    });
}

void SettingLoginController::userDidSetupPassword(const std::string& password) {
    wipe(password_);
    password_ = password;
    auto weak = weakSelf();
    // Declining passes four empty strings, and the change goes ahead without questions.
    auto no = [weak] {
        if (auto self = weak.lock()) self->change("", "", "", "");
    };
    auto yes = [weak] {
        auto self = weak.lock();
        if (!self) return;
        self->questions_ = SecretQuestionsViewController::instantiate(SecretQuestionsViewController::Define, true, self);
        if (!self->questions_) return;
        ChildScreenSwitcher::switchViews(self->container_,
                                         self->loginController_ ? self->loginController_->view() : nullptr,
                                         self->questions_->view(), Transition::Forward, [weak] {
                                             // The passcode screen is let go once it is out of
                                             // sight; from then on the back button finds
                                             // questions_ alone.
                                             if (auto s = weak.lock()) s->loginController_.reset();
                                         });
    };
    presentViewController(PasscodeSetupAlerts::defineQuestionsAlert(no, yes), true);
}

void SettingLoginController::secretQuestionsDidSetupWithQuestion1(const std::string& question1,
                                                                  const std::string& answer1,
                                                                  const std::string& question2,
                                                                  const std::string& answer2) {
    change(question1, answer1, question2, answer2);
}

// Returns to the choice of type, not to the passcode, whose screen was released when the questions
// came in. The slot has not been touched yet, and the next passcode set up replaces the one held.
void SettingLoginController::secretQuestionsDidCancel() {
    if (!questions_ || !chooser_) return;
    auto weak = weakSelf();
    ChildScreenSwitcher::switchViews(container_, questions_->view(), chooser_->view(), Transition::Fade, [weak] {
        if (auto self = weak.lock()) self->questions_.reset();
    });
}

// ---- The change ----

void SettingLoginController::change(const std::string& question1, const std::string& answer1,
                                    const std::string& question2, const std::string& answer2) {
    // The slot reports its own failure; nothing has changed then.
    const bool changed = PasswordClass::mainPassword()->changeCurrentPassword(
        previousPassword_, password_, passwordType_, question1, answer1, question2, answer2);
    // The return skips both the Touch ID step and the success alert, and the codes do not outlive
    // the failed attempt.
    if (!changed) {
        clearCodes();
        endPasswordModificationProcess();
        return;
    }
    presentTouchIDAlert();
}

void SettingLoginController::presentTouchIDAlert() {
    // With no Touch ID there is no question to wait for, so the closing steps of the handler below
    // run straight away.
    if (!TouchIDManager::isTouchIDAvailable()) {
        clearCodes();
        endPasswordModificationProcess();
        displayChangeSuccessAlert();
        return;
    }
    auto weak = weakSelf();
    // Both buttons of the alert end here, so the wipe, the return to rest and the success message
    // follow either answer in the same order.
    auto finish = [weak](bool use) {
        auto self = weak.lock();
        if (!self) return;
        // Activation needs the passcode, so it comes before clearCodes(). Declining also turns
        // Touch ID off, since a copy kept from before would belong to the old passcode.
        if (use && self->password_) TouchIDManager::activateTouchIDWithPassword(*self->password_);
        else TouchIDManager::deactivateTouchID();
        self->clearCodes();
        self->endPasswordModificationProcess();
        self->displayChangeSuccessAlert();
    };
    presentViewController(PasscodeSetupAlerts::touchIDAlert([finish] { finish(false); }, [finish] { finish(true); }),
                          true);
}

void SettingLoginController::displayChangeSuccessAlert() {
    AuthAlerts::showAlert(sharedAs<platform::UIViewController>(), std::string("Notice"), kSuccessMessage);
}

void SettingLoginController::endPasswordModificationProcess() {
    if (!container_) return;
    navigationItem()->setLeftBarButtonItem(nullptr, false);
    // Made transparent before it is unhidden, so the explanation fades in together with the fading
    // out of the child screens and does not pop up at full strength.
    emptyExplanationView_->setAlpha(0);
    emptyExplanationView_->setHidden(false);
    auto container = container_;
    auto explanation = emptyExplanationView_;
    // The blocks hold the two views themselves and not the controller, so the fade can finish and
    // clean up even if the screen goes away meanwhile.
    platform::UIView::animateWithDuration(
        ChildScreenSwitcher::kDuration,
        [container, explanation] {
            for (const auto& sub : container->subviews()) sub->setAlpha(sub == explanation ? 1 : 0);
        },
        [container, explanation](bool) {
            // Walks a copy of the list, because removeFromSuperview() changes the container's own
            // list during the loop.
            for (const auto& sub : std::vector<std::shared_ptr<platform::UIView>>(container->subviews()))
                if (sub != explanation) sub->removeFromSuperview();
        });
    // The controllers can go before the fade ends: the container still holds their views until the
    // completion removes them.
    loginController_.reset();
    questions_.reset();
    chooser_.reset();
}

}  // namespace kestrin
