/*
 * Runs the installation of data fetched from another device, showing its progress in a panel that
 * serves as the table's header. The first appearance calls start, the model fetches, and
 * fetchEnded chooses between finishing at once, asking for the other device's passcode first,
 * closing or offering another try. Retrying goes back to start, and the other paths end in done,
 * which tells the delegate. Callbacks hold the screen weakly, so one that arrives after the screen
 * has gone does nothing.
 */
#include "shell/ActivateViewController.h"

#include "crypto/DataKeyFactory.h"
#include "platform/foundation/NSBundle.h"
#include "platform/log/DDLog.h"
#include "shell/ContextInstallerManager.h"
#include "shell/ExternalPasscodeScreen.h"
#include "shell/InstallProgressPanel.h"
#include "shell/InstallTryAgainAlert.h"
#include "store/ContextKey.h"
#include "store/ContextManagement.h"
#include "store/Vault.h"

namespace kestrin {

namespace {

// These texts are also the keys for NSLocalizedString, so rewording one here detaches it from its
// translations.
constexpr const char* kRestoringText = "Restoring data...";
constexpr const char* kOptimizingText = "Your app is being optimized for your device and will be ready in a minute";
constexpr const char* kKeysNotImportedText =
    "The keys of your other device could not be imported on this one. Please try again.";
constexpr const char* kNoPasscodeScreenText =
    "Opening your data with the passcode of another device is not available in this version.";

}  // namespace

ActivateViewController::ActivateViewController() : UITableViewController(platform::UITableViewStyle::Grouped) {}
ActivateViewController::~ActivateViewController() = default;

void ActivateViewController::viewDidLoad() {
    UITableViewController::viewDidLoad();
    // The panel must exist before anything else runs, since setLayoutWaitingWithText and the
    // progress callbacks use it without a test.
    panel_ = InstallProgressPanel::panel();
    const double width = tableView()->bounds().size.width;
    panel_->setFrame({{0, 0}, {width, InstallProgressPanel::preferredHeight()}});
    tableView()->setTableHeaderView(panel_);
    setLayoutWaitingWithText(platform::NSLocalizedString(kRestoringText));
}

void ActivateViewController::viewDidAppear(bool animated) {
    UITableViewController::viewDidAppear(animated);
    // The installation starts once, when the screen is there to host what it shows.
    if (started_) return;
    started_ = true;
    start();
}

// The table has no rows because the header panel is the whole content, so the cell method below
// has nothing to supply.
long ActivateViewController::tableViewNumberOfRowsInSection(platform::UITableView&, long) { return 0; }

std::shared_ptr<platform::UITableViewCell> ActivateViewController::tableViewCellForRowAtIndexPath(
    platform::UITableView&, const platform::NSIndexPath&) {
    return nullptr;
}

// Besides showing the text this drops contextKey_, so call it only when the key is no longer
// needed. Without a model the panel gets no connection image.
void ActivateViewController::setLayoutWaitingWithText(const std::string& text) {
    panel_->showWaiting(model_ ? model_->imageConnectionName() : std::nullopt, text);
    contextKey_.reset();
    tableView()->reloadData();
}

// Also the entry point for another try, so it puts the panel back to waiting and forgets the
// previous key before fetching anew.
void ActivateViewController::start() {
    setLayoutWaitingWithText(platform::NSLocalizedString(kRestoringText));
    if (!model_) return showTryAgain(std::nullopt);
    std::weak_ptr<ActivateViewController> weak = sharedAs<ActivateViewController>();
    model_->createContextAndFetchDataWithNavigationController(
        navigationController(),
        [weak](float fraction) {
            if (auto self = weak.lock()) self->panel_->setProgress(fraction);
        },
        [weak](bool success, std::optional<InstallResult> result) {
            if (auto self = weak.lock()) self->fetchEnded(success, result);
        });
}

// A failure offers another try with the installer's message, if there is one. A success without a
// key has nothing to unlock and closes the screen. With a key, the path depends on whether this
// vault already holds the data key of the key's device.
void ActivateViewController::fetchEnded(bool success, const std::optional<InstallResult>& result) {
    panel_->showDone(platform::NSLocalizedString(kRestoringText));
    if (!success) return showTryAgain(result ? result->errorMessage : std::nullopt);
    contextKey_ = result ? result->contextKey : nullptr;
    if (!contextKey_) return done();
    const auto device = contextKey_->device_UUID();
    // A key that names no device cannot be looked up and goes to the passcode screen as well.
    if (device && Vault::app()->dataKeys()->hasDataKeyForDevice(*device)) {
        // This resets contextKey_, which is fine at this point because finishInstallation works
        // through the model and does not read it.
        setLayoutWaitingWithText(platform::NSLocalizedString(kOptimizingText));
        return finishInstallation();
    }
    askPasscode();
}

// Uses model_ without a test: both ways here follow a fetch that start began only after finding a
// model. A failure at this stage offers a new try from start, which means fetching again and not
// just repeating this step.
void ActivateViewController::finishInstallation() {
    std::weak_ptr<ActivateViewController> weak = sharedAs<ActivateViewController>();
    model_->finishInstallOnceAuthenticatedWithNavigationController(
        navigationController(),
        [weak](float fraction) {
            if (auto self = weak.lock()) self->panel_->setProgress(fraction);
        },
        [weak](bool success, std::optional<InstallResult> result) {
            auto self = weak.lock();
            if (!self) return;
            if (!success) return self->showTryAgain(result ? result->errorMessage : std::nullopt);
            self->done();
        });
}

void ActivateViewController::askPasscode() {
    std::weak_ptr<ActivateViewController> weak = sharedAs<ActivateViewController>();
    ExternalPasscodeScreen::Request request;
    // The key must still be set, so nothing may call setLayoutWaitingWithText between fetchEnded
    // storing it and this line.
    request.keyToAuthenticate = contextKey_;
    request.didAuthenticate = [weak](bool keysImported, const std::string& password, const std::string& type) {
        if (auto self = weak.lock()) self->synchronizedContextAuthenticationDidSucceed(keysImported, password, type);
    };
    request.didCancel = [weak] {
        if (auto self = weak.lock()) self->synchronizedContextAuthenticationDidCancel();
    };
    passcodeScreen_ = ExternalPasscodeScreen::present(*this, std::move(request));
    // No screen means none of the request's callbacks can carry the flow on, so the alert takes
    // over.
    if (!passcodeScreen_) showTryAgain(platform::NSLocalizedString(kNoPasscodeScreenText));
}

void ActivateViewController::synchronizedContextAuthenticationDidSucceed(bool keysImported,
                                                                         const std::string& password,
                                                                         const std::string& passwordType) {
    // The model has to have the password and its type before finishInstallation, which passes
    // neither.
    model_->setPassword(std::optional<std::string>(password));
    model_->setPasswordType(passwordType);
    std::weak_ptr<ActivateViewController> weak = sharedAs<ActivateViewController>();
    if (!keysImported) {
        // Without the other device's keys its data cannot be read here.
        DDLogError("Keys have not been properly restored !! NOT expected case");
        // The alert waits for the passcode screen to go, because UIKit does not present from a
        // controller that is still covered by another.
        return dismissPasscodeScreen([weak] {
            if (auto self = weak.lock()) self->showTryAgain(platform::NSLocalizedString(kKeysNotImportedText));
        });
    }
    setLayoutWaitingWithText(platform::NSLocalizedString(kOptimizingText));
    // Finishing also waits for the dismissal, so whatever it presents has a free screen.
    dismissPasscodeScreen([weak] {
        if (auto self = weak.lock()) self->finishInstallation();
    });
}

// Cancelling ends the whole activation through done; no other try is offered.
void ActivateViewController::synchronizedContextAuthenticationDidCancel() {
    std::weak_ptr<ActivateViewController> weak = sharedAs<ActivateViewController>();
    dismissPasscodeScreen([weak] {
        if (auto self = weak.lock()) self->done();
    });
}

void ActivateViewController::dismissPasscodeScreen(std::function<void()> then) {
    // Moving the screen out empties the member, so a later passcode request starts with none,
    // while the local variable keeps hold of it during the dismissal.
    auto shown = std::move(passcodeScreen_);
    ExternalPasscodeScreen::dismiss(shown, std::move(then));
}

void ActivateViewController::showTryAgain(const std::optional<std::string>& message) {
    std::weak_ptr<ActivateViewController> weak = sharedAs<ActivateViewController>();
    // The first handler is for trying again and restarts the flow, the second gives up and closes.
    // Without a message the alert is given none and has to do with its own text.
    InstallTryAgainAlert::present(
        sharedAs<platform::UIViewController>(), message,
        [weak] {
            if (auto self = weak.lock()) self->start();
        },
        [weak] {
            if (auto self = weak.lock()) self->done();
        });
}

// The screen does not dismiss itself; that is left to the delegate, which is told the same way
// after success, cancelling and giving up. If the delegate is gone, nothing happens.
void ActivateViewController::done() {
    if (auto delegate = delegate_.lock()) delegate->ActivateViewControllerDismiss(*this);
}

}  // namespace kestrin
