/*
 * Asks for the passcode of another device and hands it to the key import, then tells the delegate
 * the outcome. A panel naming the device gives way to a chooser of passcode types, and the chosen
 * type opens a login screen that slides in over the chooser; going back reverses that last step.
 * The members chooser_, loginController_ and importing_ record how far the user has come, and the
 * handlers check them first, so late taps and animation callbacks do nothing. Once a passcode is
 * accepted, importing_ shuts all these ways, including cancelling.
 */
#include "ui/sync/SynchronizedContextAuthenticationViewController.h"

#include <algorithm>

#include "common/DeviceUtil.h"
#include "crypto/SecureBytes.h"
#include "items/CategoryInteractionController.h"
#include "items/CurrentCategoryManager.h"
#include "items/TextFormat.h"
#include "platform/foundation/NSBundle.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UIView.h"
#include "settings/UIFont+kestrin.h"
#include "store/ContextKey.h"
#include "sync/cloudkit/ContextKeysImport.h"
#include "ui/auth/AuthColors.h"
#include "ui/auth/ChildScreenSwitcher.h"
#include "ui/auth/ChooseLoginTypeViewController.h"
#include "ui/auth/LoginController.h"
#include "ui/common/AppearanceManager.h"
#include "ui/common/BlurImageManager.h"
#include "ui/common/UIBarButtonItem+util.h"
#include "ui/common/UIView+UTIL.h"
#include "ui/common/UIViewController+util.h"

namespace kestrin {

namespace {

using platform::CGRectMake;
using Transition = ChildScreenSwitcher::Transition;

// Taken off the view's height before the login container is centred on an iPhone.
constexpr double kNavigationBarBottom = 64;
// The dark blur of the category background behind the light scheme.
constexpr int kDarkBlurStyle = 2;

// Zeroes the characters before clearing, since clear() alone only sets the length to zero and
// leaves them in the buffer. It reaches this one string; copies made elsewhere keep their
// contents.
void wipe(std::string& secret) {
    secureZero(secret.data(), secret.size());
    secret.clear();
}

}  // namespace

SynchronizedContextAuthenticationViewController::SynchronizedContextAuthenticationViewController(
    std::shared_ptr<const ContextKeysImport> keysImport)
    : keysImport_(std::move(keysImport)) {}

// The factory holds the import by shared pointer, so the import lives as long as the registration.
// Each instantiation wraps a new screen in its own navigation controller, which gives the screen a
// bar for its Cancel and back buttons.
void SynchronizedContextAuthenticationViewController::registerStoryboard(
    std::shared_ptr<const ContextKeysImport> keysImport) {
    platform::UIStoryboard::registerScene(LoginController::kStoryboardName, kStoryboardIdentifier,
                                          [keysImport](platform::UIStoryboard&) {
                                              return std::make_shared<platform::UINavigationController>(
                                                  std::make_shared<SynchronizedContextAuthenticationViewController>(
                                                      keysImport));
                                          });
}

// Returns the navigation controller around the screen, not the screen itself. The result is null
// when the storyboard is unknown or the scene is of another type, so callers must check it.
std::shared_ptr<platform::UINavigationController>
SynchronizedContextAuthenticationViewController::instantiateFromStoryboard() {
    auto storyboard = platform::UIStoryboard::storyboardWithName(LoginController::kStoryboardName);
    if (!storyboard) return nullptr;
    return std::dynamic_pointer_cast<platform::UINavigationController>(
        storyboard->instantiateViewControllerWithIdentifier(kStoryboardIdentifier));
}

// For callbacks stored in buttons and animations. The screen holds those buttons itself, so a
// strong pointer in their handlers would form a cycle and keep the screen alive for good.
std::weak_ptr<SynchronizedContextAuthenticationViewController>
SynchronizedContextAuthenticationViewController::weakSelf() {
    return sharedAs<SynchronizedContextAuthenticationViewController>();
}

// Each setter clears the other pointer, so at most one of the two is set. The returned shared
// pointer keeps a weakly held delegate alive for the length of the caller's call.
std::shared_ptr<SynchronizedContextAuthenticationViewControllerDelegate>
SynchronizedContextAuthenticationViewController::delegate() const {
    return ownedDelegate_ ? ownedDelegate_ : delegate_.lock();
}

void SynchronizedContextAuthenticationViewController::setDelegate(
    const std::shared_ptr<SynchronizedContextAuthenticationViewControllerDelegate>& delegate) {
    ownedDelegate_.reset();
    delegate_ = delegate;
}

void SynchronizedContextAuthenticationViewController::setOwnedDelegate(
    std::shared_ptr<SynchronizedContextAuthenticationViewControllerDelegate> delegate) {
    delegate_.reset();
    ownedDelegate_ = std::move(delegate);
}

// ---- Loading ----

void SynchronizedContextAuthenticationViewController::viewDidLoad() {
    // The views must exist before anything below runs, as the labels, the button and the container
    // are all created in buildViews.
    platform::UIViewController::viewDidLoad();
    buildViews();
    // Without a key, or with a key that has no description, the sentence is filled with an empty
    // name.
    const std::string device = keyToAuthenticate_ ? keyToAuthenticate_->device_description().value_or("") : "";
    explanationLabel_->setText(TextFormat::fillFormat(platform::NSLocalizedString(kExplanationFormat), {device}));
    explanationLabel_->setFont(customBody());
    authenticateButton_->setTitle(platform::NSLocalizedString(kAuthenticateTitle), platform::UIControlStateNormal);
    UTIL::translateView(view());
    applyDarkMode(isDarkMode_);
    // A first authentication skips the device panel and starts at the chooser, without a fade
    // because nothing has been on screen yet.
    if (isFirstTimeAuthentication_) showPasswordView(false);
    // Scaling comes last because a view's frame is no longer meaningful once its transform is not
    // the identity. Child views are laid out by the container's bounds, which the transform leaves
    // alone.
    if (DeviceUtil::isCurrentDeviceiPhone4S())
        loginContainingView_->setTransform(platform::CGAffineTransformMakeScale(kSmallPhoneScale, kSmallPhoneScale));
}

void SynchronizedContextAuthenticationViewController::buildViews() {
    auto root = view();
    const platform::CGRect bounds = root->bounds();
    backgroundImageView_ = std::make_shared<platform::UIImageView>(bounds);
    backgroundImageView_->setContentMode(platform::UIViewContentMode::ScaleAspectFill);
    backgroundImageView_->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth |
                                              platform::UIViewAutoresizingFlexibleHeight);
    // Added before the container so that the picture lies beneath it.
    root->addSubview(backgroundImageView_);

    const double height = std::min(kContainerHeight, bounds.size.height);
    loginContainingView_ = std::make_shared<platform::UIView>(CGRectMake(0, 0, bounds.size.width, height));
    loginContainingView_->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth);
    root->addSubview(loginContainingView_);
    auto frame = loginContainingView_->frame();
    // Computed only now because the method reads the height of the container just created; earlier
    // it would have used the nominal kContainerHeight, even on a view shorter than that.
    frame.origin.y = neededHeightContraintValueForLoginContainerView();
    loginContainingView_->setFrame(frame);

    // The device panel fills the container until the chooser replaces it.
    showDeviceView_ = std::make_shared<platform::UIView>(loginContainingView_->bounds());
    showDeviceView_->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth);
    explanationLabel_ = std::make_shared<platform::UILabel>(CGRectMake(20, 60, bounds.size.width - 40, 160));
    explanationLabel_->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth);
    explanationLabel_->setNumberOfLines(0);
    explanationLabel_->setTextAlignment(platform::NSTextAlignment::Center);
    showDeviceView_->addSubview(explanationLabel_);
    authenticateButton_ = platform::UIButton::buttonWithType(platform::UIButtonType::System);
    authenticateButton_->setFrame(CGRectMake(20, 240, bounds.size.width - 40, 44));
    authenticateButton_->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth);
    auto weak = weakSelf();
    authenticateButton_->addTarget(nullptr, "authenticateButtonPressed:", [weak](platform::UIControl&) {
        if (auto self = weak.lock()) self->authenticateButtonPressed();
    }, platform::UIControlEventTouchUpInside);
    showDeviceView_->addSubview(authenticateButton_);
    loginContainingView_->addSubview(showDeviceView_);

    // Kept as a member because leaving a login screen puts this same button back in the bar.
    cancelButton_ = std::make_shared<platform::UIBarButtonItem>(platform::UIBarButtonSystemItem::Cancel);
    cancelButton_->setTargetAction({}, "cancelButtonPressed:", [weak](platform::UIBarButtonItem&) {
        if (auto self = weak.lock()) self->cancelButtonPressed();
    });
    navigationItem()->setLeftBarButtonItem(cancelButton_);
}

// The flag means dark content, not a dark background. That branch returns early and so never sets
// a background picture; the other one paints the door colour first, which stays visible when there
// is no category or the category has no background.
void SynchronizedContextAuthenticationViewController::applyDarkMode(bool dark) {
    if (dark) {
        // Dark content on the light background of the installer's screens.
        view()->setBackgroundColor(AuthColors::lightBackground());
        authenticateButton_->setTintColor(AppearanceManager::sharedInstance()->mainTintColor());
        authenticateButton_->setTitleColor(AppearanceManager::sharedInstance()->mainTintColor(),
                                           platform::UIControlStateNormal);
        explanationLabel_->setTextColor(platform::UIColor::blackColor());
        return;
    }
    view()->setBackgroundColor(AuthColors::doorBackground());
    explanationLabel_->setTextColor(platform::UIColor::whiteColor());
    if (auto category = CurrentCategoryManager::sharedInstance()->category())
        if (auto name = category->backgroundForiPad())
            backgroundImageView_->setImage(BlurImageManager::imageNamed(*name, kDarkBlurStyle));
}

// Centres the container in the height left after the bar: a view 568 high with a container of 300
// gives (568 - 64 - 300) * 0.5 = 102. Other devices get a fixed 8.
double SynchronizedContextAuthenticationViewController::neededHeightContraintValueForLoginContainerView() {
    if (!DeviceUtil::isCurrentDeviceiPhone()) return 8.0;
    const double height = loginContainingView_ ? loginContainingView_->frame().size.height : kContainerHeight;
    return (view()->bounds().size.height - kNavigationBarBottom - height) * 0.5;
}

bool SynchronizedContextAuthenticationViewController::shouldAutorotate() { return util::defaultShouldAutorotate(); }

platform::UIInterfaceOrientationMask SynchronizedContextAuthenticationViewController::supportedInterfaceOrientations() {
    return util::defaultSupportedInterfaceOrientations();
}

platform::UIInterfaceOrientation
SynchronizedContextAuthenticationViewController::preferredInterfaceOrientationForPresentation() {
    return util::defaultPreferredInterfaceOrientationForPresentation();
}

// ---- The chooser ----

void SynchronizedContextAuthenticationViewController::authenticateButtonPressed() { showPasswordView(true); }

void SynchronizedContextAuthenticationViewController::showPasswordView(bool animated) {
    // A second press during the fade finds chooser_ set and does not stack another chooser. When
    // creation fails below, chooser_ is null again, so a later press can retry.
    if (chooser_ || importing_) return;
    auto storyboard = platform::UIStoryboard::storyboardWithName(LoginController::kStoryboardName);
    chooser_ = storyboard ? std::dynamic_pointer_cast<ChooseLoginTypeViewController>(
                                storyboard->instantiateViewControllerWithIdentifier(
                                    ChooseLoginTypeViewController::kStoryboardIdentifier))
                          : nullptr;
    if (!chooser_) {
        DDLogError("the login-type chooser is not registered");
        return;
    }
    // Mode, colours and delegate are set before view() is first asked for, since that call loads
    // the view and the chooser may read them while loading.
    chooser_->setLoginMode(LoginController::DeviceKey);
    chooser_->setDarkMode(isDarkMode_);
    chooser_->setDelegate(sharedAs<SynchronizedContextAuthenticationViewController>());
    auto chooserView = chooser_->view();
    chooserView->setFrame(loginContainingView_->bounds());
    chooserView->setAlpha(0);
    loginContainingView_->addSubview(chooserView);
    // The closures hold the two views themselves instead of the screen, so the fade can finish
    // even if the screen is released meanwhile.
    auto panel = showDeviceView_;
    auto fade = [panel, chooserView] {
        panel->setAlpha(0);
        chooserView->setAlpha(1);
    };
    // The faded panel no longer takes touches meant for the chooser.
    auto done = [panel](bool) { panel->setHidden(true); };
    if (!animated) {
        // Runs the same two steps as the animation, one straight after the other, so both ways end
        // in the same state.
        fade();
        return done(true);
    }
    platform::UIView::animateWithDuration(kAnimationDuration, fade, done);
}

void SynchronizedContextAuthenticationViewController::loginTypeViewControllerDidChoosePasswordType(
    const std::string& passwordType) {
    // One login screen at a time; none once a passcode was accepted.
    if (importing_ || loginController_ || !chooser_) return;
    // The passcode type doubles as the scene identifier of its login screen, so an unknown type
    // ends in the log message below with nothing changed.
    auto storyboard = platform::UIStoryboard::storyboardWithName(LoginController::kStoryboardName);
    auto login = storyboard ? std::dynamic_pointer_cast<LoginController>(
                                  storyboard->instantiateViewControllerWithIdentifier(passwordType))
                            : nullptr;
    if (!login) {
        DDLogError("no login screen for the passcode type {}", passwordType);
        return;
    }
    // Stored only once a login screen exists. It is handed on with the passcode later, so it has
    // to match the screen on which that passcode is typed.
    passwordType_ = passwordType;
    login->setIsDarkMode(isDarkMode_);
    login->setMode(LoginController::DeviceKey);
    login->setContextToAuthenticate(contextToAuthenticate_);
    login->setKeyToAuthenticate(keyToAuthenticate_);
    login->setDelegate(sharedAs<SynchronizedContextAuthenticationViewController>());
    // Set before the animation starts, so a second choice made while the views are still sliding
    // is refused by the check at the top.
    loginController_ = login;
    auto weak = weakSelf();
    // The back button appears only when the switch has ended; until then Cancel stays in the bar,
    // and the user cannot start the way back in the middle of the way forward.
    ChildScreenSwitcher::switchViews(loginContainingView_, chooser_->view(), login->view(), Transition::Forward,
                                     [weak] {
                                         if (auto self = weak.lock()) self->showBackButton();
                                     });
}

void SynchronizedContextAuthenticationViewController::showBackButton() {
    // Checked again because this runs after an animation: a passcode accepted in the meantime has
    // removed the bar button, and it must not come back during the import.
    if (importing_ || !loginController_) return;
    auto weak = weakSelf();
    auto back = util::initWithBackButtonWithTitle(platform::NSLocalizedString(kPasswordTypeTitle), {},
                                                  "userDidCancelPasswordSetup", [weak](platform::UIControl&) {
                                                      if (auto self = weak.lock()) self->userDidCancelPasswordSetup();
                                                  });
    navigationItem()->setLeftBarButtonItem(back, true);
}

void SynchronizedContextAuthenticationViewController::userDidCancelPasswordSetup() {
    if (importing_ || !loginController_ || !chooser_) return;
    navigationItem()->setLeftBarButtonItem(cancelButton_);
    // The login screen stays in loginController_ until the switch back has ended, which blocks a
    // new choice in the meantime. The completion compares it with the screen that left, so it can
    // never release a different one.
    auto leaving = loginController_;
    auto loginView = leaving->view();
    loginView->endEditing(true);
    auto weak = weakSelf();
    ChildScreenSwitcher::switchViews(loginContainingView_, loginView, chooser_->view(), Transition::Back,
                                     [weak, leaving] {
                                         auto self = weak.lock();
                                         if (self && self->loginController_ == leaving) self->loginController_.reset();
                                     });
}

// ---- The outcome ----

void SynchronizedContextAuthenticationViewController::userDidAuthenticateWithPassword(const std::string& password) {
    if (importing_) return;
    // Raised before any other work, so a passcode reported twice starts one import. This method
    // does not lower it after a failure either; what happens next is left to the delegate.
    importing_ = true;
    // From here on the import cannot be interrupted.
    navigationItem()->setLeftBarButtonItem(nullptr, true);
    // Kept alive through the delegate, which may dismiss and let go of the screen.
    auto self = sharedAs<SynchronizedContextAuthenticationViewController>();
    // A private copy that can be wiped at the end, as the caller's string is const. The type is
    // copied too, so it stays the same whatever the delegate does to the screen.
    std::string passcode = password;
    const std::string type = passwordType_;
    // Holds references to the local strings, so it may be called only before this method returns;
    // kept for later, it would read strings that are gone. The delegate is looked up at the moment
    // of the call, and without one the outcome goes unreported.
    auto tell = [self, &passcode, &type](bool success) {
        if (auto d = self->delegate()) d->SynchronizedContextAuthentication(*self, success, passcode, type);
    };
    if (keysImport_) {
        keysImport_->importKeysMatchingPassword(contextToAuthenticate_, passcode, type, tell);
    } else {
        DDLogError("no key import for the passcode of another device");
        // A missing import is reported as a failure through the same path, so the delegate still
        // gets an answer and the user is not left on a screen without buttons.
        tell(false);
    }
    // Has to follow the import and the delegate's call, which both read this string. A delegate
    // that needs the passcode afterwards must copy it during its call.
    wipe(passcode);
}

// Ignored once the import has begun, in case a tap was already on its way when the button was
// removed. Otherwise the keyboard is put away first, and closing the screen is left to the
// delegate.
void SynchronizedContextAuthenticationViewController::cancelButtonPressed() {
    if (importing_) return;
    view()->endEditing(true);
    if (auto d = delegate()) d->SynchronizedContextAuthenticationUserDidCancelExternalAuthentication(*this);
}

}  // namespace kestrin
