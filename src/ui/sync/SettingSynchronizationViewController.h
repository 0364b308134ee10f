#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/common/AdvancedTableViewController.h"

namespace platform {
class UISwitch;
class UITableViewCell;
}  // namespace platform

namespace kestrin {

// The earlier synchronisation settings, presented modally and closed by
// "Close": a switch for the iCloud document synchronisation (disabled and
// marked "Not available" until the cloud account is known to be there), a
// switch for the Dropbox link showing the account's name, and a
// troubleshooting row under each. Turning iCloud off performs "stopiCloud";
// the iCloud troubleshooting row performs "troubleShooting". "SettingSynchronization"
// of the storyboard "SettingSynchronizationStoryboard"; no code of the app
// opens it. Main thread.
class SettingSynchronizationViewController : public AdvancedTableViewController {
public:
    static constexpr const char* kStoryboardName = "SettingSynchronizationStoryboard";
    static constexpr const char* kStoryboardIdentifier = "SettingSynchronization";
    static constexpr const char* kStopiCloudSegue = "stopiCloud";
    static constexpr const char* kTroubleShootingSegue = "troubleShooting";

    SettingSynchronizationViewController();
    ~SettingSynchronizationViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void updateIcloudInfo();
    void updateDropboxInfo();
    void setIsCloudAvailable(bool available);
    static double alphaForVisible(bool visible);
    void iCloudSwitchValueChanged();
    void dropboxSwitchValueChanged();
    void done();
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;

    bool isiCloudAvailable() const { return isiCloudAvailable_; }
    const std::shared_ptr<platform::UISwitch>& iCloudSwitch() const { return iCloudSwitch_; }
    const std::shared_ptr<platform::UISwitch>& dropboxSwitch() const { return dropboxSwitch_; }
    const std::shared_ptr<platform::UITableViewCell>& icloudMainCell() const { return icloudMainCell_; }
    const std::shared_ptr<platform::UITableViewCell>& dropboxMainCell() const { return dropboxMainCell_; }

protected:
    long numberOfSectionsOfContent(platform::UITableView&) override { return 2; }
    long numberOfRowsOfContent(platform::UITableView&, long section) override;
    std::shared_ptr<platform::UITableViewCell> cellOfContent(platform::UITableView&,
                                                             const platform::NSIndexPath&) override;

private:
    std::vector<std::shared_ptr<platform::UITableViewCell>> rowsOf(long section) const;
    // An alert titled "Notice" with the message and OK.
    void showNotice(const std::optional<std::string>& message);
    std::shared_ptr<platform::UISwitch> makeSwitch(const std::shared_ptr<platform::UITableViewCell>& cell,
                                                   void (SettingSynchronizationViewController::*action)());

    std::shared_ptr<platform::UITableViewCell> icloudMainCell_;
    std::shared_ptr<platform::UITableViewCell> icloudTroubleShootingCell_;
    std::shared_ptr<platform::UITableViewCell> dropboxMainCell_;
    std::shared_ptr<platform::UITableViewCell> dropboxTroubleShootingCell_;
    std::shared_ptr<platform::UISwitch> iCloudSwitch_;
    std::shared_ptr<platform::UISwitch> dropboxSwitch_;
    bool isiCloudAvailable_ = false;
    std::optional<std::string> icloudErrorMessage_;
};

}  // namespace kestrin
