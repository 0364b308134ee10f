#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/UITableViewController.h"

namespace platform {
class UIButton;
class UILabel;
class UIView;
}  // namespace platform

namespace kestrin {

class ContextInstallerManager;
class ContextKey;
class InstallProgressPanel;
struct InstallResult;

// The first-launch screen of an existing user who chose a remote store: it
// reaches the store and fetches its data (progress on the bar), then shows
//  - the success layout: open the store with the passcode of the device that
//    wrote the latest key record ("authenticate:", the device's description as
//    the button title), or set up a new passcode;
//  - the no-data layout when the store holds no key record: set up a passcode
//    or try again.
// With the other device's passcode accepted, the main passcode is set through
// the installer and "authenticationIsSuccessfulSegue" leads to the thumbnails
// step; it stops on the try-again alert instead when that device's keys were
// not imported or the passcode could not be set. A failed fetch shows the
// try-again alert; "Cancel" pops the screen. Views change on the main queue
// only. Main thread.
class ConnectingToExternalStorageController : public platform::UITableViewController {
public:
    static constexpr const char* kAuthenticationIsSuccessfulSegue = "authenticationIsSuccessfulSegue";
    static constexpr const char* kConnectionFailedSegue = "connectionToExternalStorageFailedSegue";

    ConnectingToExternalStorageController();
    ~ConnectingToExternalStorageController() override;

    const std::shared_ptr<ContextInstallerManager>& model() const { return model_; }
    void setModel(std::shared_ptr<ContextInstallerManager> model) { model_ = std::move(model); }
    const std::shared_ptr<ContextKey>& contextKey() const { return contextKey_; }
    const std::shared_ptr<InstallProgressPanel>& panel() const { return panel_; }
    const std::shared_ptr<platform::UIView>& resultView() const { return resultView_; }
    const std::shared_ptr<platform::UILabel>& resultExplanation() const { return resultExplanation_; }
    const std::shared_ptr<platform::UIButton>& authenticateButton() const { return authenticateButton_; }
    const std::shared_ptr<platform::UIView>& failedResultView() const { return failedResultView_; }
    const std::shared_ptr<platform::UILabel>& failedResultExplanation() const { return failedResultExplanation_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // The installation goes on with the next step: the thumbnails step, or the
    // passcode set-up of a new passcode.
    void prepareForSegue(platform::UIStoryboardSegue& segue, const platform::UISender& sender) override;
    long tableViewNumberOfRowsInSection(platform::UITableView&, long) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&,
                                                                              const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;

    // Starts (again): waiting layout, then the fetch.
    void startContextActivation();
    // Button actions.
    void authenticate();
    void setupMainPassword();
    void tryAgain();
    // The answers of the other device's passcode screen.
    void synchronizedContextAuthenticationDidSucceed(bool keysImported, const std::string& password,
                                                     const std::string& passwordType);
    void synchronizedContextAuthenticationDidCancel();

private:
    void setLayoutWaiting();
    void setLayoutOKWithInfo(const InstallResult& result);
    void setLayoutKO();
    void layoutHeader();
    void showTryAgain(const std::optional<std::string>& message);
    void dismissPasscodeScreen(std::function<void()> then);

    std::shared_ptr<ContextInstallerManager> model_;
    std::shared_ptr<ContextKey> contextKey_;
    std::shared_ptr<InstallProgressPanel> panel_;
    std::shared_ptr<platform::UIView> resultView_;
    std::shared_ptr<platform::UILabel> resultExplanation_;
    std::shared_ptr<platform::UIButton> authenticateButton_;
    std::shared_ptr<platform::UIButton> setupPasswordAnywayButton_;
    std::shared_ptr<platform::UIView> failedResultView_;
    std::shared_ptr<platform::UILabel> failedResultExplanation_;
    std::shared_ptr<platform::UIButton> setupPasswordButton_;
    std::shared_ptr<platform::UIButton> tryAgainButton_;
    std::shared_ptr<platform::UIViewController> passcodeScreen_;
};

}  // namespace kestrin
