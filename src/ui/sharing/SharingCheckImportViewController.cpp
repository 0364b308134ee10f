/*
 * Checks the pending share and routes the answer either to the next screen or into an alert.
 * firstStep starts the check, checked receives the result, and Retry in the alert leads back to
 * firstStep, so the cycle can repeat until the user confirms with OK, which runs dismiss. The
 * checking_ flag is set from the start of a check until its answer and keeps two checks from
 * overlapping. Callbacks hold the screen weakly, so an answer that comes after it is gone is
 * dropped.
 */
#include "ui/sharing/SharingCheckImportViewController.h"

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationItem.h"
#include "ui/common/UIView+UTIL.h"
#include "ui/sharing/SharingImportStoryboard.h"
#include "ui/sharing/SharingSendSteps.h"

namespace kestrin {

SharingCheckImportViewController::SharingCheckImportViewController(std::shared_ptr<SharingReceiver> receiver)
    : receiver_(std::move(receiver)) {}

void SharingCheckImportViewController::viewDidLoad() {
    platform::UIViewController::viewDidLoad();
    auto root = view();
    const platform::CGRect bounds = root->bounds();
    root->setBackgroundColor(platform::UIColor::whiteColor());
    spinner_ = std::make_shared<platform::UIActivityIndicatorView>(platform::UIActivityIndicatorViewStyle::Gray);
    // Centred across the screen, with its lower edge 10 points above the label. In a 320 x 480
    // view the spinner covers y 180 to 220 and the label starts at 230.
    spinner_->setFrame(platform::CGRectMake(bounds.size.width / 2 - 20, bounds.size.height / 2 - 60, 40, 40));
    // Two flexible side margins keep the spinner centred when the width changes; the label below
    // stretches instead.
    spinner_->setAutoresizingMask(platform::UIViewAutoresizingFlexibleLeftMargin |
                                  platform::UIViewAutoresizingFlexibleRightMargin);
    root->addSubview(spinner_);
    waitingLabel_ = std::make_shared<platform::UILabel>(
        platform::CGRectMake(20, bounds.size.height / 2 - 10, bounds.size.width - 40, 30));
    waitingLabel_->setText(std::string(kWaitingText));
    waitingLabel_->setTextAlignment(platform::NSTextAlignment::Center);
    waitingLabel_->setTextColor(platform::UIColor::grayColor());
    waitingLabel_->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth);
    root->addSubview(waitingLabel_);
    UTIL::translateView(root);
    navigationItem()->setTitle(platform::NSLocalizedString(kTitle));
    // The check starts last because setWaiting uses the spinner and the label, which must exist by
    // then.
    firstStep();
}

void SharingCheckImportViewController::setWaiting(bool waiting) {
    checking_ = waiting;
    if (waiting) {
        spinner_->startAnimating();
    } else {
        spinner_->stopAnimating();
    }
    waitingLabel_->setHidden(!waiting);
}

void SharingCheckImportViewController::firstStep() {
    if (checking_) return;
    // The waiting state is set before the receiver is asked. In the reverse order, an answer
    // delivered at once would be overwritten and checking_ would stay true, blocking further
    // checks.
    setWaiting(true);
    std::weak_ptr<SharingCheckImportViewController> weak = sharedAs<SharingCheckImportViewController>();
    receiver_->checkPendingShare([weak](SharingReceiver::ShareCheck check) {
        if (auto self = weak.lock()) self->checked(check);
    });
}

void SharingCheckImportViewController::checked(SharingReceiver::ShareCheck check) {
    // Resetting the flag first lets Retry pass the guard in firstStep.
    setWaiting(false);
    switch (check) {
        case SharingReceiver::ShareCheck::Available:
            performSegueWithIdentifier(SharingImportStoryboard::kItemAvailableSegue, {});
            return;
        case SharingReceiver::ShareCheck::Unreachable:
            return showAlert(kUnreachableMessage, true);
        case SharingReceiver::ShareCheck::NotAvailable:
            return showAlert(kNotAvailableMessage, false);
    }
}

void SharingCheckImportViewController::showAlert(const char* message, bool offerRetry) {
    using platform::UIAlertAction;
    alertView = platform::UIAlertController::alertControllerWithTitle(
        platform::NSLocalizedString(kErrorTitle), platform::NSLocalizedString(message),
        platform::UIAlertControllerStyle::Alert);
    // The alert is owned by this screen through alertView and keeps its action handlers, so a
    // strong capture would form a cycle that keeps both alive.
    std::weak_ptr<SharingCheckImportViewController> weak = sharedAs<SharingCheckImportViewController>();
    alertView->addAction(UIAlertAction::actionWithTitle(platform::NSLocalizedString("OK"), platform::UIAlertActionStyle::Cancel,
                                                        [weak](UIAlertAction&) {
                                                            if (auto self = weak.lock()) self->dismiss();
                                                        }));
    if (offerRetry) {
        alertView->addAction(UIAlertAction::actionWithTitle(platform::NSLocalizedString(kRetryTitle),
                                                            platform::UIAlertActionStyle::Default,
                                                            [weak](UIAlertAction&) {
                                                                if (auto self = weak.lock()) self->firstStep();
                                                            }));
    }
    presentViewController(alertView, true);
}

void SharingCheckImportViewController::dismiss() {
    // The end of sharing is announced and the share forgotten before the flow closes, so neither
    // step depends on this screen outliving the close.
    platform::NSNotificationCenter::defaultCenter().postNotificationName(SharingSendSteps::kEndItemSharing);
    receiver_->clearPendingShare();
    SharingImportStoryboard::closeFlow(*this);
}

void SharingCheckImportViewController::viewWillDisappear(bool animated) {
    platform::UIViewController::viewWillDisappear(animated);
    // Only this screen's own alert is dismissed. UIKit passes a dismissal on to the presenting
    // controller when nothing is presented here, so an unchecked call could close the whole flow.
    if (alertView && presentedViewController() == alertView) dismissViewControllerAnimated(true);
}

}  // namespace kestrin
