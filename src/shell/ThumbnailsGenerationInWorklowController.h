#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/UITableViewController.h"

namespace platform {
class UIActivityIndicatorView;
class UILabel;
class UIProgressView;
}  // namespace platform

namespace kestrin {

class ContextInstallerManager;

// The last first-launch step: finishes the installation (progress on the
// bar) and then turns the Enter row (section 1) on, under the closing text
// (which says so when the passcode is the code that opened a restored backup); selecting it posts
// "InfoFirstLaunchDidFinish" with the screen as object. Without a logged-in
// user it stops on the try-again alert before touching the installer; a
// failed installation shows the try-again alert with the installer's message
// and keeps the processing layout. "Cancel" pops the screen. Views change on
// the main queue only. Main thread.
class ThumbnailsGenerationInWorklowController : public platform::UITableViewController {
public:

    ThumbnailsGenerationInWorklowController();
    ~ThumbnailsGenerationInWorklowController() override;

    const std::shared_ptr<ContextInstallerManager>& model() const { return model_; }
    void setModel(std::shared_ptr<ContextInstallerManager> model) { model_ = std::move(model); }
    bool thumbnailGenerated() const { return thumbnailGenerated_; }
    const std::shared_ptr<platform::UIProgressView>& progressView() const { return progressView_; }
    const std::shared_ptr<platform::UILabel>& progressLabel() const { return progressLabel_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    long numberOfSectionsInTableView(platform::UITableView&) override { return 2; }
    long tableViewNumberOfRowsInSection(platform::UITableView&, long) override { return 1; }
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&,
                                                                              const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;

    // Starts (again) the installation.
    void startContextActivation();

private:
    void layoutProcessingCell();
    double processingRowHeight() const;
    void refreshLayoutProcessing(bool processing);
    void configurationFinished();
    void showTryAgain(const std::optional<std::string>& message);

    std::shared_ptr<ContextInstallerManager> model_;
    bool thumbnailGenerated_ = false;
    bool started_ = false;
    std::shared_ptr<platform::UIActivityIndicatorView> progressActivity_;
    std::shared_ptr<platform::UIProgressView> progressView_;
    std::shared_ptr<platform::UILabel> progressLabel_;
    std::shared_ptr<platform::UILabel> titleLabel_;
    std::shared_ptr<platform::UITableViewCell> processingCell_;
    std::shared_ptr<platform::UITableViewCell> enterButtonCell_;
};

}  // namespace kestrin
