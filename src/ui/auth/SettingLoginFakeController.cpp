/*
 * Sets or changes the decoy code inside one container. When a code exists it is asked for first
 * and kept in currentCode_, and the setup screen follows; otherwise setup comes at once. Whether
 * currentCode_ is filled later decides between a change and a first set-up, and both end by
 * popping to the root.
 */
#include "ui/auth/SettingLoginFakeController.h"

#include "auth/DecoyCodeChecker.h"
#include "crypto/SecureBytes.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIView.h"
#include "store/PasswordClass.h"
#include "store/PasswordClassFake.h"
#include "store/PasswordClassMain.h"
#include "ui/auth/AuthAlerts.h"
#include "ui/auth/AuthColors.h"
#include "ui/auth/ChildScreenSwitcher.h"
#include "ui/auth/LoginController.h"
#include "ui/auth/LoginScreens.h"

namespace kestrin {

// The old code is held until the screen goes away, so its characters are overwritten here before
// the string frees them.
SettingLoginFakeController::~SettingLoginFakeController() {
    if (currentCode_) secureZero(currentCode_->data(), currentCode_->size());
}

void SettingLoginFakeController::viewDidLoad() {
    auto root = view();
    root->setBackgroundColor(AuthColors::lightBackground());
    setTitle(platform::NSLocalizedString("Decoy Password"));
    loginContainerView_ = std::make_shared<platform::UIView>(root->bounds());
    loginContainerView_->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth |
                                             platform::UIViewAutoresizingFlexibleHeight);
    root->addSubview(loginContainerView_);
    auto fake = PasswordClass::fakePassword();
    if (!fake->hasFakeSafePasswordCode()) {
        initLoginControllerInSetupMode();
        return;
    }
    // The current decoy code first, on the screen of its own type.
    auto type = fake->getFakeSafePasswordCodeType();
    // The stored type can differ from the main one, for instance when the main type was changed
    // after the decoy was made. The main type serves only when none is recorded.
    auto check = LoginScreens::loginControllerForPasswordType(type ? type : PasswordClass::mainPassword()->passwordType());
    if (!check) return;
    askingCurrentCode_ = true;
    check->setMode(LoginController::Category);
    check->setCodeChecker(std::make_shared<DecoyCodeChecker>());
    showLoginController(check);
}

void SettingLoginFakeController::viewWillAppear(bool animated) {
    platform::UIViewController::viewWillAppear(animated);
    double top = 0;
    if (auto navigation = navigationController()) {
        auto bar = navigation->navigationBar();
        if (!navigation->isNavigationBarHidden() && bar->isTranslucent())
            top = bar->frame().origin.y + bar->frame().size.height;
    }
    const platform::CGRect b = view()->bounds();
    loginContainerView_->setFrame(platform::CGRectMake(0, top, b.size.width, b.size.height - top));
}

void SettingLoginFakeController::showLoginController(std::shared_ptr<LoginController> controller) {
    controller->setIsInSettings(true);
    controller->setIsDarkMode(true);
    controller->setDelegate(sharedAs<SettingLoginFakeController>());
    // Taken before loginController_ is replaced, which may release the old controller; this
    // pointer keeps its view alive for the slide.
    auto outgoing = loginController_ ? loginController_->view() : nullptr;
    loginController_ = std::move(controller);
    // The first screen has nothing to replace, so it is placed without a transition.
    if (!outgoing) {
        auto incoming = loginController_->view();
        incoming->setFrame(loginContainerView_->bounds());
        loginContainerView_->addSubview(incoming);
        return;
    }
    ChildScreenSwitcher::switchViews(loginContainerView_, outgoing, loginController_->view(),
                                     ChildScreenSwitcher::Transition::Forward);
}

void SettingLoginFakeController::initLoginControllerInSetupMode() {
    // A new decoy follows the type of the main passcode, whatever type the old decoy had, and
    // userDidSetupPassword() records that same type.
    auto setup = LoginScreens::loginControllerForPasswordType(PasswordClass::mainPassword()->passwordType());
    if (!setup) return;
    setup->setIsFake(true);
    setup->setMode(LoginController::Setup);
    showLoginController(setup);
}

void SettingLoginFakeController::userDidAuthenticateWithPassword(const std::string& password) {
    // The flag lets through one answer only, so a repeated call cannot replace currentCode_ or
    // open a second setup screen.
    if (!askingCurrentCode_) return;
    askingCurrentCode_ = false;
    currentCode_ = password;
    initLoginControllerInSetupMode();
}

void SettingLoginFakeController::userDidSetupPassword(const std::string& password) {
    auto fake = PasswordClass::fakePassword();
    const auto mainType = PasswordClass::mainPassword()->passwordType();
    bool done;
    // Filled only after the existing code was accepted, so an empty value means that there was no
    // decoy code when the view loaded.
    if (currentCode_) {
        done = fake->changeCurrentPassword(currentCode_, password, mainType, "", "", "", "");
        // The slot says nothing of a failed re-seal: the user is told here.
        if (!done) AuthAlerts::showAlertOnTopController(std::string("Notice"), kChangeFailedMessage);
    } else {
        // The slot reports a failed first set-up itself.
        done = fake->setPasswordForTheFirstTime(password, mainType, "", "", "", "");
    }
    (void)done;
    // Reached after success and failure alike, so another try starts on a new screen that looks up
    // the decoy code again.
    popToRoot();
}

void SettingLoginFakeController::popToRoot() {
    if (auto navigation = navigationController()) navigation->popToRootViewControllerAnimated(true);
}

}  // namespace kestrin
