#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/UITableViewController.h"

namespace kestrin {

class ActivateViewController;
class ContextInstallerManager;
class ContextKey;
class InstallProgressPanel;
struct InstallResult;

// Told when the activation screen is done, whatever the outcome; it removes
// the screen.
class ActivateViewControllerDelegate {
public:
    virtual ~ActivateViewControllerDelegate() = default;
    virtual void ActivateViewControllerDismiss(ActivateViewController& controller) = 0;
};

// Turns a storage location on from the synchronisation settings: once the
// screen is on screen (a kind's link may show its own sheet over it, which a
// screen still being presented cannot host), runs the installer's fetch with
// its progress on the bar, then
//  - no key record: done;
//  - a record of a device whose data key is already in memory: finishes the
//    installation ("optimising") and is done;
//  - otherwise asks that device's passcode (the "SynchronizedAuthentication"
//    screen), stores it in the installer, finishes the installation and is done.
// Failures stop on the try-again alert: the fetch, a passcode accepted
// whose keys were not imported, or a finishing step that failed. "Try again"
// starts the screen's work again; "Cancel" tells the delegate. Views change
// on the main queue only. Main thread.
class ActivateViewController : public platform::UITableViewController {
public:
    ActivateViewController();
    ~ActivateViewController() override;

    const std::shared_ptr<ContextInstallerManager>& model() const { return model_; }
    void setModel(std::shared_ptr<ContextInstallerManager> model) { model_ = std::move(model); }
    void setDelegate(std::weak_ptr<ActivateViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::shared_ptr<ContextKey>& contextKey() const { return contextKey_; }
    const std::shared_ptr<InstallProgressPanel>& panel() const { return panel_; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    long tableViewNumberOfRowsInSection(platform::UITableView&, long) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&,
                                                                              const platform::NSIndexPath&) override;

    // Starts (again): waiting layout, then the fetch.
    void start();
    // The answers of the other device's passcode screen.
    void synchronizedContextAuthenticationDidSucceed(bool keysImported, const std::string& password,
                                                     const std::string& passwordType);
    void synchronizedContextAuthenticationDidCancel();

private:
    void setLayoutWaitingWithText(const std::string& text);
    void fetchEnded(bool success, const std::optional<InstallResult>& result);
    void finishInstallation();
    void askPasscode();
    void dismissPasscodeScreen(std::function<void()> then);
    void showTryAgain(const std::optional<std::string>& message);
    void done();

    std::shared_ptr<ContextInstallerManager> model_;
    std::weak_ptr<ActivateViewControllerDelegate> delegate_;
    std::shared_ptr<ContextKey> contextKey_;
    std::shared_ptr<InstallProgressPanel> panel_;
    std::shared_ptr<platform::UIViewController> passcodeScreen_;
    bool started_ = false;
};

}  // namespace kestrin
