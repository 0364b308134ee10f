#pragma once

#include <memory>

#include "platform/uikit/UIViewController.h"
#include "sharing/SharingReceiver.h"

namespace platform {
class UIActivityIndicatorView;
class UIAlertController;
class UILabel;
}  // namespace platform

namespace kestrin {

// The first receiving screen: it checks that the pending share still exists
// and may still be imported, showing its waiting state meanwhile (the check
// runs in the background), then goes on to the access-key screen
// ("itemAvailable"). A share it cannot read offers "OK" and "Retry"; a share
// that is gone offers "OK". "OK" ends the flow and forgets the share. Main
// thread.
class SharingCheckImportViewController : public platform::UIViewController {
public:
    static constexpr const char* kTitle = "Secured Sharing";
    static constexpr const char* kWaitingText = "Checking the shared items...";
    static constexpr const char* kErrorTitle = "Unable to import the shared Items";
    static constexpr const char* kUnreachableMessage =
        "Sorry, we were unable to download the information. Please check your internet connectivity.";
    static constexpr const char* kNotAvailableMessage =
        "For security reasons, the data you are trying to access is no longer available";
    static constexpr const char* kRetryTitle = "Retry";

    explicit SharingCheckImportViewController(std::shared_ptr<SharingReceiver> receiver);

    // The alert shown, kept so that it goes with the screen.
    std::shared_ptr<platform::UIAlertController> alertView;

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

    // Starts the check; the waiting state shows until it answers.
    void firstStep();
    // Ends the flow: "endItemSharing", the pending share forgotten, the
    // presented navigation controller dismissed.
    void dismiss();

    bool isChecking() const { return checking_; }

private:
    void checked(SharingReceiver::ShareCheck check);
    void setWaiting(bool waiting);
    void showAlert(const char* message, bool offerRetry);

    std::shared_ptr<SharingReceiver> receiver_;
    std::shared_ptr<platform::UIActivityIndicatorView> spinner_;
    std::shared_ptr<platform::UILabel> waitingLabel_;
    bool checking_ = false;
};

}  // namespace kestrin
