/*
 * Walks the user from an optional device panel to a login screen and passes what is typed there to
 * the delegate. viewDidLoad reads the caller's settings once and builds everything from them, so
 * type, file, import flag, device name, date and notice have to be set before the view loads. The
 * import flag decides which layer shows first: with it, the login screen starts transparent under
 * the panel until authenticateButtonPressed swaps the two. Entries come back through
 * userDidEnterPassword, and the delegate then either closes the screen or calls resetController
 * for another try.
 */
#include "ui/backup/BackupAuthenticationViewController.h"

#include <algorithm>

#include "common/NSDate+Formatter.h"
#include "crypto/PasswordTypes.h"
#include "items/TextFormat.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSDateFormatter.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UIView.h"
#include "ui/auth/AuthColors.h"
#include "ui/auth/LoginController.h"
#include "ui/auth/LoginLongPasswordViewController.h"
#include "ui/auth/LoginPasswordField.h"
#include "ui/auth/LoginScreens.h"
#include "ui/common/AppearanceManager.h"
#include "ui/common/UIView+UTIL.h"

namespace kestrin {

namespace {

// Upper bound for the login area; in a view lower than this, viewDidLoad takes the view's own
// height instead.
constexpr double kContainerHeight = 440;

bool isPhone() {
    return platform::UIDevice::currentDevice()->userInterfaceIdiom() == platform::UIUserInterfaceIdiom::Phone;
}

}  // namespace

// Each run of the factory makes a new navigation controller with a new screen in it, so settings
// from one import don't carry over to the next.
void BackupAuthenticationViewController::registerStoryboard() {
    platform::UIStoryboard::registerScene(LoginController::kStoryboardName, kStoryboardIdentifier,
                                          [](platform::UIStoryboard&) {
                                              return std::make_shared<platform::UINavigationController>(
                                                  std::make_shared<BackupAuthenticationViewController>());
                                          });
}

// Returns null when the storyboard isn't found or the scene isn't a navigation controller, so the
// caller has to check. The backup screen itself is the root inside the returned controller.
std::shared_ptr<platform::UINavigationController> BackupAuthenticationViewController::instantiateFromStoryboard() {
    auto storyboard = platform::UIStoryboard::storyboardWithName(LoginController::kStoryboardName);
    if (!storyboard) return nullptr;
    return std::dynamic_pointer_cast<platform::UINavigationController>(
        storyboard->instantiateViewControllerWithIdentifier(kStoryboardIdentifier));
}

bool BackupAuthenticationViewController::isLoginIdentifier(const std::string& type) {
    return type == PasswordTypes::kFourDigit || type == PasswordTypes::kLongPassword || type == PasswordTypes::kTriPin ||
           type == PasswordTypes::kPatternLock;
}

// The && binds tighter than the ?:, so the optional is read only when it holds a value. An absent
// type therefore ends the same way as an unknown one, and passwordType_ is never left empty here.
void BackupAuthenticationViewController::setPasswordType(const std::optional<std::string>& type) {
    // Only the four login screens can be shown; anything else asks for a password.
    passwordType_ = type && isLoginIdentifier(*type) ? *type : std::string(PasswordTypes::kLongPassword);
}

void BackupAuthenticationViewController::viewDidLoad() {
    // Covers a caller that never called setPasswordType, since the field starts out empty.
    if (passwordType_.empty()) passwordType_ = PasswordTypes::kLongPassword;
    auto root = view();
    const platform::CGRect bounds = root->bounds();
    root->setBackgroundColor(AuthColors::lightBackground());
    const double height = std::min(kContainerHeight, bounds.size.height);
    loginContainingView_ = std::make_shared<platform::UIView>(platform::CGRectMake(0, 0, bounds.size.width, height));
    loginContainingView_->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth);
    root->addSubview(loginContainingView_);
    auto frame = loginContainingView_->frame();
    // The container must exist with its final height by now, because the offset is worked out from
    // its frame.
    frame.origin.y = neededHeightContraintValueForLoginContainerView();
    loginContainingView_->setFrame(frame);

    auto cancel = std::make_shared<platform::UIBarButtonItem>(platform::UIBarButtonSystemItem::Cancel);
    // The bar button ends up owned by this screen through its navigation item, so a strong capture
    // would keep the screen alive for good.
    std::weak_ptr<BackupAuthenticationViewController> weakSelf = sharedAs<BackupAuthenticationViewController>();
    cancel->setTargetAction({}, "cancelButtonPressed:", [weakSelf](platform::UIBarButtonItem&) {
        if (auto self = weakSelf.lock()) self->cancelButtonPressed();
    });
    navigationItem()->setLeftBarButtonItem(cancel);

    // Needs loginContainingView_, which it fills. The device panel comes after it so that it lies
    // above the login screen.
    initPasswordController();
    if (isAutomatedBackupImport_) buildDevicePanel();
    UTIL::translateView(root);
    if (passcodeNotice_) {
        // Below the login screen; added after the translation, as the text is
        // localised already.
        const double top = frame.origin.y + frame.size.height + 8;
        // On a phone view 667 high the container sits at 81.5, so top is 81.5 + 440 + 8 = 529.5
        // and the label gets 667 - 529.5 - 8 = 129.5. The clamp to 0 stops a low view from giving
        // a negative height.
        passcodeNoticeLabel_ = std::make_shared<platform::UILabel>(
            platform::CGRectMake(20, top, bounds.size.width - 40, std::max(0.0, bounds.size.height - top - 8)));
        passcodeNoticeLabel_->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth);
        passcodeNoticeLabel_->setNumberOfLines(0);
        passcodeNoticeLabel_->setTextAlignment(platform::NSTextAlignment::Center);
        passcodeNoticeLabel_->setText(*passcodeNotice_);
        root->addSubview(passcodeNoticeLabel_);
    }
}

void BackupAuthenticationViewController::initPasswordController() {
    loginController_ = LoginScreens::loginControllerForPasswordType(passwordType_);
    // Without a login controller the container stays empty; the other methods test the pointer
    // before using it.
    if (!loginController_) return;
    loginController_->setIsDarkMode(true);
    loginController_->setMode(LoginController::Collect);
    loginController_->setDelegate(sharedAs<BackupAuthenticationViewController>());
    auto loginView = loginController_->view();
    loginView->setFrame(loginContainingView_->bounds());
    // The view is created in both cases and only made transparent for an automatic backup, so
    // showing it later is just a change of alpha that can be animated.
    loginView->setAlpha(isAutomatedBackupImport_ ? 0 : 1);
    loginContainingView_->addSubview(loginView);
}

// Reads the backup date as UTC, so a time part of 14:30:00 means 14:30 UTC whatever the device's
// zone. A date that doesn't parse is shown exactly as it was received. The device name fills the
// first placeholder and the date the second.
std::string BackupAuthenticationViewController::explanationText() const {
    platform::NSDateFormatter universal(kBackupDateFormat);
    universal.setTimeZone(platform::NSDateFormatter::TimeZone::utc());
    const auto date = universal.dateFromString(backupDateString_);
    const std::string shown = date ? Formatter::dayMonthYearHourDateString(*date) : backupDateString_;
    return TextFormat::fillFormat(platform::NSLocalizedString(kExplanationFormat), {deviceName_, shown});
}

void BackupAuthenticationViewController::buildDevicePanel() {
    const platform::CGRect bounds = view()->bounds();
    // Starts at 64, the same top strip that neededHeightContraintValueForLoginContainerView leaves
    // out on phones, and reaches down to 364. Inside it the label ends at 200 and the button takes
    // 220 to 264.
    showDeviceView_ = std::make_shared<platform::UIView>(platform::CGRectMake(0, 64, bounds.size.width, 300));
    showDeviceView_->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth);
    explanationLabel_ = std::make_shared<platform::UILabel>(platform::CGRectMake(20, 20, bounds.size.width - 40, 180));
    explanationLabel_->setNumberOfLines(0);
    explanationLabel_->setTextAlignment(platform::NSTextAlignment::Center);
    explanationLabel_->setText(explanationText());
    showDeviceView_->addSubview(explanationLabel_);
    authenticateButton_ = platform::UIButton::buttonWithType(platform::UIButtonType::System);
    authenticateButton_->setFrame(platform::CGRectMake(20, 220, bounds.size.width - 40, 44));
    authenticateButton_->setTitle(platform::NSLocalizedString(kAuthenticateTitle), platform::UIControlStateNormal);
    authenticateButton_->setTitleColor(AppearanceManager::sharedInstance()->mainTintColor(),
                                       platform::UIControlStateNormal);
    std::weak_ptr<BackupAuthenticationViewController> weakSelf = sharedAs<BackupAuthenticationViewController>();
    authenticateButton_->addTarget(nullptr, "authenticateButtonPressed:", [weakSelf](platform::UIControl&) {
        if (auto self = weakSelf.lock()) self->authenticateButtonPressed();
    }, platform::UIControlEventTouchUpInside);
    showDeviceView_->addSubview(authenticateButton_);
    view()->addSubview(showDeviceView_);
}

// Also works without animation and when no panel was built, as each layer is tested separately.
void BackupAuthenticationViewController::showPasswordView() {
    if (showDeviceView_) showDeviceView_->setAlpha(0);
    if (loginController_) loginController_->view()->setAlpha(1);
}

void BackupAuthenticationViewController::authenticateButtonPressed() {
    std::weak_ptr<BackupAuthenticationViewController> weakSelf = sharedAs<BackupAuthenticationViewController>();
    // The block only changes alpha values, which is what lets the swap fade. No method here brings
    // the panel back, so the step is one-way for this instance.
    platform::UIView::animateWithDuration(kShowPasswordDuration, [weakSelf] {
        if (auto self = weakSelf.lock()) self->showPasswordView();
    });
    // The panel no longer takes touches meant for the login screen.
    if (showDeviceView_) showDeviceView_->setHidden(true);
}

// Ends editing first, then tells the delegate, and only then dismisses. The dismissal goes through
// the navigation controller when there is one, as this screen is its root.
void BackupAuthenticationViewController::cancelButtonPressed() {
    view()->endEditing(true);
    if (auto delegate = delegate_.lock()) delegate->userDidCancelBackupAuthentication();
    if (auto navigation = navigationController()) navigation->dismissViewControllerAnimated(true);
    else dismissViewControllerAnimated(true);
}

void BackupAuthenticationViewController::resetController() {
    if (loginController_) loginController_->resetLoginController();
}

// For the other login screens, or before any login controller exists, the cast gives null and
// nothing happens. Interaction is switched on again before the field is asked to take focus.
void BackupAuthenticationViewController::giveKeyboardBack() {
    auto longPassword = std::dynamic_pointer_cast<LoginLongPasswordViewController>(loginController_);
    if (!longPassword || !longPassword->passwordField()) return;
    longPassword->passwordField()->setUserInteractionEnabled(true);
    longPassword->passwordField()->becomeFirstResponder();
}

double BackupAuthenticationViewController::neededHeightContraintValueForLoginContainerView() {
    if (!isPhone()) return 8.0;
    const double height = loginContainingView_ ? loginContainingView_->frame().size.height : kContainerHeight;
    // Centres the container in the space below the top 64 points. A view 667 high gives (667 - 64
    // - 440) / 2 = 81.5; one 480 high gives -12, which is raised to 0 so the container doesn't
    // start above the view.
    return std::max(0.0, (view()->bounds().size.height - 64 - height) / 2);
}

// The entry is dropped if the delegate is gone. Type and file travel with it, so the delegate need
// not remember which import it belongs to. Nothing is cleared here, which leaves the choice of a
// retry to the delegate.
void BackupAuthenticationViewController::userDidEnterPassword(const std::string& entry) {
    auto delegate = delegate_.lock();
    if (!delegate) return;
    delegate->backupAuthenticationControllerUserDidEnterBackupPasswordWithPasswordTypeForFilePath(
        *this, entry, passwordType_, fileToImport_);
}

}  // namespace kestrin
