#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/UITableViewController.h"

namespace platform {
class UILabel;
class UIProgressHUD;
}  // namespace platform

namespace kestrin {

class DropboxStoreMaintenance;

// The Dropbox troubleshooting screen, pushed by the synchronisation
// settings (which give it its title): "Rebuild Cache" fetches the local copy
// of the Dropbox store again from Dropbox, keeping the account linked;
// "Dropbox Reset" deletes every category of the store, here and in Dropbox,
// after a confirmation. The reset row shows the size of the store's local
// files, computed off the main thread on each appearance, one computation at
// a time. Each action runs under a progress HUD; success closes the screen,
// a failure (no started store, changes still waiting to be sent, a failed
// fetch or deletion) hides the HUD and keeps the screen open with an alert
// telling what went wrong. Main thread.
class DropboxTroubleShootingViewController : public platform::UITableViewController {
public:
    static constexpr const char* kCellIdentifier = "Cell";
    static constexpr const char* kRebuildTitle = "Rebuild Cache";
    static constexpr const char* kResetTitle = "Dropbox Reset";
    static constexpr const char* kRebuildImage = "SyncIcon_RefreshCache.png";
    static constexpr const char* kResetImage = "SyncIcon_ResetiCloud.png";
    static constexpr const char* kProcessingText = "Processing...";
    static constexpr const char* kRebuildFooter = "Remove cache and rebuild it from Dropbox";
    static constexpr const char* kResetFooter = "Clean Dropbox account. All data under the Dropbox section will be lost";
    static constexpr const char* kHUDText = "Synchronization";
    static constexpr const char* kNoticeTitle = "Notice";
    static constexpr const char* kResetQuestion =
        "This process will erase all your data from Dropbox.\nAre you sure you want to continue?";
    static constexpr const char* kErrorTitle = "Error";
    static constexpr double kFooterHeight = 50;
    static constexpr double kFooterViewHeight = 44;

    explicit DropboxTroubleShootingViewController(std::shared_ptr<DropboxStoreMaintenance> maintenance);
    // The screen over the Dropbox store of the linked account, as the
    // synchronisation settings push it.
    static std::shared_ptr<DropboxTroubleShootingViewController> makeForLinkedStore();

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    long numberOfSectionsInTableView(platform::UITableView&) override { return 2; }
    long tableViewNumberOfRowsInSection(platform::UITableView&, long) override { return 1; }
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(
        platform::UITableView& tableView, const platform::NSIndexPath& indexPath) override;
    double tableViewHeightForFooterInSection(platform::UITableView&, long) override { return kFooterHeight; }
    std::shared_ptr<platform::UIView> tableViewViewForFooterInSection(platform::UITableView& tableView,
                                                                      long section) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                          const platform::NSIndexPath& indexPath) override;

    // The two actions, as the rows start them.
    void rebuildCache();
    void confirmReset();
    void reset();

    const std::shared_ptr<platform::UILabel>& sizeLabel() const { return sizeLabel_; }
    // The last failure shown; none after a success.
    const std::optional<std::string>& lastFailure() const { return lastFailure_; }
    bool isComputingSize() const { return computingSize_; }

private:
    void finish(const std::shared_ptr<platform::UIProgressHUD>& hud, bool success,
                const std::optional<std::string>& failure);
    void refreshSize();
    void deselect();

    std::shared_ptr<DropboxStoreMaintenance> maintenance_;
    std::shared_ptr<platform::UILabel> sizeLabel_;
    std::optional<std::string> sizeText_;
    std::optional<std::string> lastFailure_;
    bool computingSize_ = false;
    bool working_ = false;
};

}  // namespace kestrin
