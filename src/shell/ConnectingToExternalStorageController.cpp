/*
 * Runs the fetch from the remote store and turns its outcome into one of two layouts or an alert.
 * Loading builds the views and starts the fetch at once, so the model must be set before the view
 * loads. The layout methods share two overlapping result views and switch between them by alpha,
 * while contextKey_ carries the found key from the fetch to the passcode screen. The answers of
 * that screen lead to a segue, back to this layout, or to the alert, whose retry starts the whole
 * cycle again. Callbacks hold the controller weakly.
 */
#include "shell/ConnectingToExternalStorageController.h"

#include "platform/foundation/NSBundle.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIStoryboardSegue.h"
#include "shell/BasicWorkflowViewController.h"
#include "shell/ContextInstallerManager.h"
#include "shell/ExternalPasscodeScreen.h"
#include "shell/InstallProgressPanel.h"
#include "shell/InstallTryAgainAlert.h"
#include "store/ContextKey.h"
#include "store/ContextManagement.h"

namespace kestrin {

namespace {

constexpr const char* kConnectingRestoringText = "Restoring data...";
constexpr const char* kNoDataText = "No data has been found.";
constexpr const char* kSetUpPasscodeText = "To continue, set up your main passcode.";
constexpr const char* kConnectingKeysNotImportedText =
    "The keys of your other device could not be imported on this one. Please try again.";
constexpr const char* kPasscodeNotSetText = "Your passcode could not be set on this device. Please try again.";
constexpr const char* kConnectingNoPasscodeScreenText =
    "Opening your data with the passcode of another device is not available in this version.";
constexpr double kConnectingMargin = 20;
// The lowest button starts at 130 and is 44 high, so it ends at 174 and leaves 16 points below it.
constexpr double kResultHeight = 190;

// The title is a key for the localised strings. Title and tint share the panel's colour, so
// buttons and progress panel match.
std::shared_ptr<platform::UIButton> makeButton(const std::string& title) {
    auto button = platform::UIButton::buttonWithType(platform::UIButtonType::System);
    button->setTitle(platform::NSLocalizedString(title), platform::UIControlStateNormal);
    button->setTintColor(InstallProgressPanel::tintColor());
    button->setTitleColor(InstallProgressPanel::tintColor(), platform::UIControlStateNormal);
    return button;
}

std::shared_ptr<platform::UILabel> makeExplanation() {
    auto label = std::make_shared<platform::UILabel>();
    label->setNumberOfLines(0);
    label->setTextAlignment(platform::NSTextAlignment::Center);
    label->setFont(platform::UIFont::systemFontOfSize(15));
    return label;
}

}  // namespace

ConnectingToExternalStorageController::ConnectingToExternalStorageController()
    : UITableViewController(platform::UITableViewStyle::Grouped) {}
ConnectingToExternalStorageController::~ConnectingToExternalStorageController() = default;

// The order matters: the views must exist before the actions are attached, and both before the
// fetch starts, because the waiting layout writes to the panel and the result views.
void ConnectingToExternalStorageController::viewDidLoad() {
    UITableViewController::viewDidLoad();
    panel_ = InstallProgressPanel::panel();
    resultView_ = std::make_shared<platform::UIView>();
    resultExplanation_ = makeExplanation();
    authenticateButton_ = makeButton("Authenticate");
    setupPasswordAnywayButton_ = makeButton("Set up a new passcode");
    failedResultView_ = std::make_shared<platform::UIView>();
    failedResultExplanation_ = makeExplanation();
    failedResultExplanation_->setText(platform::NSLocalizedString(kSetUpPasscodeText));
    setupPasswordButton_ = makeButton("Set up my passcode");
    tryAgainButton_ = makeButton("Try again");
    // The list names its element type because labels and buttons have different pointer types,
    // which a plain braced list could not deduce.
    for (const auto& view : std::initializer_list<std::shared_ptr<platform::UIView>>{
             resultExplanation_, authenticateButton_, setupPasswordAnywayButton_})
        resultView_->addSubview(view);
    for (const auto& view : std::initializer_list<std::shared_ptr<platform::UIView>>{
             failedResultExplanation_, setupPasswordButton_, tryAgainButton_})
        failedResultView_->addSubview(view);

    // The controller owns the buttons and the buttons own their actions. A strong pointer in an
    // action would close that circle and keep the screen alive forever.
    std::weak_ptr<ConnectingToExternalStorageController> weak = sharedAs<ConnectingToExternalStorageController>();
    // Wraps a member function without arguments as a control handler. It does nothing if the
    // controller has gone by the time of the tap.
    auto action = [weak](void (ConnectingToExternalStorageController::*method)()) {
        return [weak, method](platform::UIControl&) {
            if (auto self = weak.lock()) ((*self).*method)();
        };
    };
    authenticateButton_->addTarget(nullptr, "authenticate:", action(&ConnectingToExternalStorageController::authenticate),
                                   platform::UIControlEventTouchUpInside);
    setupPasswordAnywayButton_->addTarget(nullptr, "setupMainPassword:",
                                          action(&ConnectingToExternalStorageController::setupMainPassword),
                                          platform::UIControlEventTouchUpInside);
    setupPasswordButton_->addTarget(nullptr, "setupMainPassword:",
                                    action(&ConnectingToExternalStorageController::setupMainPassword),
                                    platform::UIControlEventTouchUpInside);
    tryAgainButton_->addTarget(nullptr, "tryAgain:", action(&ConnectingToExternalStorageController::tryAgain),
                               platform::UIControlEventTouchUpInside);
    startContextActivation();
}

void ConnectingToExternalStorageController::viewWillAppear(bool animated) {
    UITableViewController::viewWillAppear(animated);
    // The bar is shared with the previous screens, one of which may have hidden it on a small
    // screen.
    if (navigationController()) navigationController()->setNavigationBarHidden(false, false);
    layoutHeader();
}

void ConnectingToExternalStorageController::prepareForSegue(platform::UIStoryboardSegue& segue,
                                                            const platform::UISender&) {
    BasicWorkflowViewController::handModelTo(segue.destinationViewController(), model_);
}

// Rebuilds the header from the current table width on each appearance. At a width of 320 the inner
// width is 280, with 20 points on either side. The content views are kept and move to the new
// header, so their text and alpha survive.
void ConnectingToExternalStorageController::layoutHeader() {
    const double width = tableView()->bounds().size.width;
    const double inner = width - 2 * kConnectingMargin;
    const double panelHeight = InstallProgressPanel::preferredHeight();
    auto header = std::make_shared<platform::UIView>();
    header->setFrame({{0, 0}, {width, panelHeight + kResultHeight}});
    panel_->setFrame({{0, 0}, {width, panelHeight}});
    // Both result views take the same place under the panel; at most one has an alpha of 1.
    for (const auto& result : {resultView_, failedResultView_}) result->setFrame({{0, panelHeight}, {width, kResultHeight}});
    resultExplanation_->setFrame({{kConnectingMargin, 0}, {inner, 70}});
    authenticateButton_->setFrame({{kConnectingMargin, 80}, {inner, 44}});
    setupPasswordAnywayButton_->setFrame({{kConnectingMargin, 130}, {inner, 44}});
    failedResultExplanation_->setFrame({{kConnectingMargin, 0}, {inner, 70}});
    setupPasswordButton_->setFrame({{kConnectingMargin, 80}, {inner, 44}});
    tryAgainButton_->setFrame({{kConnectingMargin, 130}, {inner, 44}});
    for (const auto& view : std::initializer_list<std::shared_ptr<platform::UIView>>{panel_, resultView_, failedResultView_})
        header->addSubview(view);
    // Set last, since the table reserves room according to the frame the header already has.
    tableView()->setTableHeaderView(header);
}

// Everything is shown in the header. With no rows the table has no reason to ask for a cell, so
// the null returned below is not reached that way.
long ConnectingToExternalStorageController::tableViewNumberOfRowsInSection(platform::UITableView&, long) { return 0; }

std::shared_ptr<platform::UITableViewCell> ConnectingToExternalStorageController::tableViewCellForRowAtIndexPath(
    platform::UITableView&, const platform::NSIndexPath&) {
    return nullptr;
}

double ConnectingToExternalStorageController::tableViewHeightForRowAtIndexPath(platform::UITableView&,
                                                                               const platform::NSIndexPath&) {
    return 44;
}

void ConnectingToExternalStorageController::startContextActivation() {
    setLayoutWaiting();
    // Without an installer there is nothing to fetch with, so the alert appears without a message
    // of its own.
    if (!model_) return showTryAgain(std::nullopt);
    std::weak_ptr<ConnectingToExternalStorageController> weak = sharedAs<ConnectingToExternalStorageController>();
    model_->createContextAndFetchDataWithNavigationController(
        navigationController(),
        [weak](float fraction) {
            if (auto self = weak.lock()) self->panel_->setProgress(fraction);
        },
        [weak](bool success, std::optional<InstallResult> result) {
            // The screen may be gone when the fetch ends; the result is then dropped.
            auto self = weak.lock();
            if (!self) return;
            // Three outcomes: a failure shows the alert, with the error message if there is one;
            // success with a key record shows the success layout; success without one shows the
            // no-data layout.
            if (!success) return self->showTryAgain(result ? result->errorMessage : std::nullopt);
            if (result && result->contextKey) return self->setLayoutOKWithInfo(*result);
            self->setLayoutKO();
        });
}

void ConnectingToExternalStorageController::setLayoutWaiting() {
    // Going back is blocked while the fetch runs. Both result layouts bring the button back; a
    // failure leaves the choice to the alert.
    navigationItem()->setHidesBackButton(true, true);
    panel_->showWaiting(model_ ? model_->imageConnectionName() : std::nullopt, platform::NSLocalizedString(kConnectingRestoringText));
    failedResultView_->setAlpha(0);
    resultView_->setAlpha(0);
    // Drops the key of an earlier attempt, so a retry that finds none cannot leave the old one
    // behind for authenticate().
    contextKey_.reset();
}

void ConnectingToExternalStorageController::setLayoutOKWithInfo(const InstallResult& result) {
    navigationItem()->setHidesBackButton(false, true);
    // Kept for authenticate(), which passes it to the passcode screen as the key to open.
    contextKey_ = result.contextKey;
    if (contextKey_)
        authenticateButton_->setTitle(contextKey_->device_description().value_or(std::string()),
                                      platform::UIControlStateNormal);
    panel_->showDone(result.message.value_or(std::string()));
    resultExplanation_->setText(result.subMessage.value_or(std::string()));
    failedResultView_->setAlpha(0);
    resultView_->setAlpha(1);
}

void ConnectingToExternalStorageController::setLayoutKO() {
    navigationItem()->setHidesBackButton(false, true);
    panel_->showDone(platform::NSLocalizedString(kNoDataText));
    failedResultView_->setAlpha(1);
    resultView_->setAlpha(0);
}

// Expects contextKey_ to be filled, which holds in the success layout, the only one that shows
// this button.
void ConnectingToExternalStorageController::authenticate() {
    std::weak_ptr<ConnectingToExternalStorageController> weak = sharedAs<ConnectingToExternalStorageController>();
    ExternalPasscodeScreen::Request request;
    request.keyToAuthenticate = contextKey_;
    request.isFirstTimeAuthentication = true;
    request.didAuthenticate = [weak](bool keysImported, const std::string& password, const std::string& type) {
        if (auto self = weak.lock()) self->synchronizedContextAuthenticationDidSucceed(keysImported, password, type);
    };
    request.didCancel = [weak] {
        if (auto self = weak.lock()) self->synchronizedContextAuthenticationDidCancel();
    };
    // The screen is kept so that it can be dismissed once it has answered. A null result means
    // none could be shown, and the alert says so.
    passcodeScreen_ = ExternalPasscodeScreen::present(*this, std::move(request));
    if (!passcodeScreen_) showTryAgain(platform::NSLocalizedString(kConnectingNoPasscodeScreenText));
}

void ConnectingToExternalStorageController::setupMainPassword() {
    // Used by the buttons of both layouts. The segue passes through prepareForSegue, which hands
    // the installer on.
    performSegueWithIdentifier(kConnectionFailedSegue, sharedAs<platform::UIViewController>());
}

void ConnectingToExternalStorageController::tryAgain() { startContextActivation(); }

void ConnectingToExternalStorageController::synchronizedContextAuthenticationDidSucceed(
    bool keysImported, const std::string& password, const std::string& passwordType) {
    std::weak_ptr<ConnectingToExternalStorageController> weak = sharedAs<ConnectingToExternalStorageController>();
    // Closes the passcode screen first and shows the alert only in the completion, since UIKit
    // does not present a second screen from a controller that is still presenting one. The text is
    // captured as a bare pointer, so callers must pass string constants.
    auto stop = [weak](const char* text) {
        auto self = weak.lock();
        if (!self) return;
        self->dismissPasscodeScreen([weak, text] {
            if (auto self = weak.lock()) self->showTryAgain(platform::NSLocalizedString(text));
        });
    };
    if (!keysImported) {
        // Without the other device's keys its data cannot be read here.
        DDLogError("Keys have not been properly restored !! NOT expected case");
        return stop(kConnectingKeysNotImportedText);
    }
    // The missing installer is tested first, so setPassword is never called on null. Either
    // failure ends here, before the segue.
    if (!model_ || !model_->setPassword(password, passwordType, "", "", "", "")) return stop(kPasscodeNotSetText);
    performSegueWithIdentifier(kAuthenticationIsSuccessfulSegue, sharedAs<platform::UIViewController>());
    dismissPasscodeScreen(nullptr);
}

void ConnectingToExternalStorageController::synchronizedContextAuthenticationDidCancel() { dismissPasscodeScreen(nullptr); }

void ConnectingToExternalStorageController::dismissPasscodeScreen(std::function<void()> then) {
    // Moving the pointer out empties the member before the dismissal starts, so a completion that
    // opens a new passcode screen would not have it overwritten.
    auto shown = std::move(passcodeScreen_);
    ExternalPasscodeScreen::dismiss(shown, std::move(then));
}

// Both answers are held weakly, as the alert can outlast the controller. Retrying runs the full
// fetch again, even when it was the passcode step that failed.
void ConnectingToExternalStorageController::showTryAgain(const std::optional<std::string>& message) {
    std::weak_ptr<ConnectingToExternalStorageController> weak = sharedAs<ConnectingToExternalStorageController>();
    InstallTryAgainAlert::present(
        sharedAs<platform::UIViewController>(), message,
        [weak] {
            if (auto self = weak.lock()) self->startContextActivation();
        },
        [weak] {
            auto self = weak.lock();
            if (self && self->navigationController()) self->navigationController()->popViewControllerAnimated(true);
        });
}

}  // namespace kestrin
