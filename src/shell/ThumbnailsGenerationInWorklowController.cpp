/*
 * Runs the closing step of an installation in a table of two fixed rows, one for progress and one
 * for Enter. The first appearance calls startContextActivation, which checks the login and the
 * model before handing the model its callbacks. Success passes through configurationFinished to
 * refreshLayoutProcessing, which sets thumbnailGenerated_, the flag a tap on Enter depends on.
 * Failure ends in showTryAgain, whose retry enters startContextActivation again and whose cancel
 * pops the screen. The model has to be set before the first appearance, since its absence also
 * ends on the alert.
 */
#include "shell/ThumbnailsGenerationInWorklowController.h"

#include "common/DoorNotifications.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIProgressView.h"
#include "platform/uikit/UITableViewCell.h"
#include "shell/ContextInstallerManager.h"
#include "shell/InstallProgressPanel.h"
#include "shell/InstallTryAgainAlert.h"
#include "store/AuthenticationManagement.h"

namespace kestrin {

namespace {

constexpr const char* kProcessingText =
    "Your app is being optimized for your device and will be ready in a moment.";
constexpr const char* kTitleText = "Almost there!";
constexpr const char* kPasscodeFromBackupText =
    "Your passcode is the code you typed to restore your backup: Kestrin opens with it from now on.";
constexpr const char* kNotLoggedInText = "Your vault is locked. Please go back and enter your passcode again.";
constexpr double kProcessingRowHeight = 220;
// Room for the line on the passcode of a restored backup.
constexpr double kProcessingRowHeightWithPasscodeText = 300;
constexpr double kMargin = 20;

}  // namespace

ThumbnailsGenerationInWorklowController::ThumbnailsGenerationInWorklowController()
    : UITableViewController(platform::UITableViewStyle::Grouped) {}
ThumbnailsGenerationInWorklowController::~ThumbnailsGenerationInWorklowController() = default;

void ThumbnailsGenerationInWorklowController::viewDidLoad() {
    UITableViewController::viewDidLoad();
    DDLogInfo("STEP 7");
    const platform::UIColor tint = InstallProgressPanel::tintColor();
    titleLabel_ = std::make_shared<platform::UILabel>();
    titleLabel_->setText(platform::NSLocalizedString(kTitleText));
    titleLabel_->setFont(platform::UIFont::preferredFontForTextStyle("UIFontTextStyleHeadline"));
    titleLabel_->setTextAlignment(platform::NSTextAlignment::Center);
    progressActivity_ = std::make_shared<platform::UIActivityIndicatorView>(platform::UIActivityIndicatorViewStyle::Gray);
    progressActivity_->color = tint;
    progressView_ = std::make_shared<platform::UIProgressView>();
    progressView_->progressTintColor = tint;
    progressView_->setProgress(0);
    progressLabel_ = std::make_shared<platform::UILabel>();
    progressLabel_->setNumberOfLines(0);
    progressLabel_->setTextAlignment(platform::NSTextAlignment::Center);
    progressLabel_->setFont(platform::UIFont::preferredFontForTextStyle("UIFontTextStyleBody"));

    processingCell_ = std::make_shared<platform::UITableViewCell>();
    processingCell_->setSelectionStyle(platform::UITableViewCellSelectionStyle::None);
    // The element type is spelled out because the four views have different classes: each pointer
    // is converted to the common UIView pointer, which a plain braced list could not deduce.
    for (const std::shared_ptr<platform::UIView>& view : std::initializer_list<std::shared_ptr<platform::UIView>>{
             titleLabel_, progressActivity_, progressView_, progressLabel_})
        processingCell_->contentView()->addSubview(view);
    enterButtonCell_ = std::make_shared<platform::UITableViewCell>();
    enterButtonCell_->textLabel()->setText(platform::NSLocalizedString("Enter"));
    enterButtonCell_->textLabel()->setTextAlignment(platform::NSTextAlignment::Center);

    navigationItem()->setHidesBackButton(true);
    // Has to come last, because it dereferences the labels, the bar, the activity view and the
    // Enter cell created above.
    refreshLayoutProcessing(true);
}

void ThumbnailsGenerationInWorklowController::viewWillAppear(bool animated) {
    UITableViewController::viewWillAppear(animated);
    // The frames depend on the table's width, which may not be final when the view loads, so they
    // are computed again at each appearance.
    layoutProcessingCell();
}

void ThumbnailsGenerationInWorklowController::viewDidAppear(bool animated) {
    UITableViewController::viewDidAppear(animated);
    // A screen can appear more than once, for instance after another one that covered it goes
    // away; the flag keeps that from starting a second installation. A retry calls
    // startContextActivation directly and so is not held back by it.
    if (started_) return;
    started_ = true;
    startContextActivation();
}

void ThumbnailsGenerationInWorklowController::layoutProcessingCell() {
    const double width = tableView()->bounds().size.width;
    // With a table 320 wide, inner is 280, the activity view starts at (320 - 37) / 2 = 141.5, and
    // the bar starts at 40 and is 240 wide.
    const double inner = width - 2 * kMargin;
    titleLabel_->setFrame({{kMargin, 16}, {inner, 28}});
    progressActivity_->setFrame({{(width - 37) / 2, 52}, {37, 37}});
    progressView_->setFrame({{2 * kMargin, 100}, {width - 4 * kMargin, 2}});
    // The label takes what the row leaves below the bar: in a row of 220 it is 100 high and ends
    // at 212, in one of 300 it is 180 high and ends at 292, so 8 points stay free at the bottom in
    // both cases.
    progressLabel_->setFrame({{kMargin, 112}, {inner, processingRowHeight() - 120}});
}

std::shared_ptr<platform::UITableViewCell> ThumbnailsGenerationInWorklowController::tableViewCellForRowAtIndexPath(
    platform::UITableView&, const platform::NSIndexPath& indexPath) {
    // Both cells are built once in viewDidLoad and handed out as they are, not taken from a reuse
    // queue, so the bar and labels that later updates change are the ones on display.
    return indexPath.section == 0 ? processingCell_ : enterButtonCell_;
}

double ThumbnailsGenerationInWorklowController::tableViewHeightForRowAtIndexPath(platform::UITableView&,
                                                                                 const platform::NSIndexPath& indexPath) {
    return indexPath.section == 0 ? processingRowHeight() : 44;
}

void ThumbnailsGenerationInWorklowController::tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                                                               const platform::NSIndexPath& indexPath) {
    // Done before the test, so that the highlight also goes away when the tap is ignored.
    tableView.deselectRowAtIndexPath(indexPath, true);
    // The grey text of the Enter row does not stop it from being selected; this flag is what makes
    // an early tap do nothing.
    if (indexPath.section == 1 && thumbnailGenerated_)
        platform::NSNotificationCenter::defaultCenter().postNotificationName(kInfoFirstLaunchDidFinishNotification,
                                                                             this);
}

void ThumbnailsGenerationInWorklowController::startContextActivation() {
    DDLogInfo("STEP 8");
    // Also reached from a retry; it clears thumbnailGenerated_, so Enter stays without effect
    // while the installation runs.
    refreshLayoutProcessing(true);
    if (!AuthenticationManagement::isAuthenticated()) {
        // The installation needs the vault open: nothing is started without it.
        DDLogError("the last installation step was reached without a login");
        return showTryAgain(platform::NSLocalizedString(kNotLoggedInText));
    }
    if (!model_) return showTryAgain(std::nullopt);
    // This screen owns the model, so a strong reference in a callback the model keeps would tie
    // the two into a cycle. With the weak one, a call that comes after the screen is gone does
    // nothing.
    std::weak_ptr<ThumbnailsGenerationInWorklowController> weak =
        sharedAs<ThumbnailsGenerationInWorklowController>();
    progressActivity_->startAnimating();
    model_->finishInstallOnceAuthenticatedWithNavigationController(
        navigationController(),
        [weak](float fraction) {
            if (auto self = weak.lock()) self->progressView_->setProgress(fraction);
        },
        [weak](bool success, std::optional<InstallResult> result) {
            auto self = weak.lock();
            if (!self) return;
            if (success) return self->configurationFinished();
            self->showTryAgain(result ? result->errorMessage : std::nullopt);
        });
}

double ThumbnailsGenerationInWorklowController::processingRowHeight() const {
    // Used for both the row's height and the label's frame, so the two grow together. Without a
    // model the lower height applies.
    return model_ && model_->passcodeFromBackup() ? kProcessingRowHeightWithPasscodeText : kProcessingRowHeight;
}

void ThumbnailsGenerationInWorklowController::refreshLayoutProcessing(bool processing) {
    // The bar, title and activity view are made transparent rather than removed, so the label
    // keeps its frame below them and the change can be animated.
    const double alpha = processing ? 1 : 0;
    progressView_->setAlpha(alpha);
    titleLabel_->setAlpha(alpha);
    progressActivity_->setAlpha(alpha);
    if (processing)
        progressActivity_->startAnimating();
    else
        progressActivity_->stopAnimating();
    std::string done = ContextInstallerManager::lastStringForConfiguration();
    // The passcode is not one the user chose on these screens: say which it is.
    if (model_ && model_->passcodeFromBackup()) done += "\n\n" + platform::NSLocalizedString(kPasscodeFromBackupText);
    progressLabel_->setText(processing ? platform::NSLocalizedString(kProcessingText) : done);
    progressLabel_->setFont(platform::UIFont::preferredFontForTextStyle("UIFontTextStyleBody"));
    enterButtonCell_->textLabel()->setTextColor(processing ? platform::UIColor::lightGrayColor()
                                                           : InstallProgressPanel::tintColor());
    // Set in the same step that colours the Enter row, so what the row shows and what a tap does
    // stay in agreement.
    thumbnailGenerated_ = !processing;
}

void ThumbnailsGenerationInWorklowController::configurationFinished() {
    std::weak_ptr<ThumbnailsGenerationInWorklowController> weak =
        sharedAs<ThumbnailsGenerationInWorklowController>();
    // The layout change is made inside the block so that the alpha values fade over 0.2 seconds
    // instead of jumping.
    platform::UIView::animateWithDuration(0.2, [weak] {
        if (auto self = weak.lock()) self->refreshLayoutProcessing(false);
    });
}

void ThumbnailsGenerationInWorklowController::showTryAgain(const std::optional<std::string>& message) {
    std::weak_ptr<ThumbnailsGenerationInWorklowController> weak =
        sharedAs<ThumbnailsGenerationInWorklowController>();
    InstallTryAgainAlert::present(
        sharedAs<platform::UIViewController>(), message,
        [weak] {
            if (auto self = weak.lock()) self->startContextActivation();
        },
        [weak] {
            auto self = weak.lock();
            // The navigation controller is tested as well, because the screen may already have
            // left its stack when the answer comes.
            if (self && self->navigationController()) self->navigationController()->popViewControllerAnimated(true);
        });
}

}  // namespace kestrin
