#pragma once

#include <memory>
#include <string>
#include <vector>

#include "shell/BasicWorkflowViewController.h"

namespace platform {
class UIImageView;
class UILabel;
}  // namespace platform

namespace kestrin {

// The choice of where the vault's data lives: five storyboard rows, the
// explanation (no action), CloudKit, iCloud Drive, Dropbox and this device.
// A row with an action sets the installer's install type from it and follows
// "cloudSetupFinishSegue" (sender: the row's index path) to the last step.
// The back button is hidden: the passcode is set by then. Main thread.
class DataStorageController : public BasicWorkflowViewController {
public:
    static constexpr const char* kCloudSetupFinishSegue = "cloudSetupFinishSegue";
    // The local row's action: matches no store kind, so it gives the local type.
    static constexpr const char* kLocalAction = "Rien non plus mais quand meme pas vide";
    static constexpr long kExplanationRow = 0;
    static constexpr long kLocalRow = 4;

    void viewDidLoad() override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                          const platform::NSIndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView& tableView,
                                            const platform::NSIndexPath& indexPath) override;

    const std::vector<std::string>& actions() const { return actions_; }
    std::shared_ptr<platform::UITableViewCell> localCell() const { return localCell_; }
    std::shared_ptr<platform::UIImageView> localIcon() const { return localIcon_; }
    std::shared_ptr<platform::UIImageView> dropboxIcon() const { return dropboxIcon_; }
    std::shared_ptr<platform::UIImageView> iCloudIcon() const { return iCloudIcon_; }
    std::shared_ptr<platform::UIImageView> cloudKitIcon() const { return cloudKitIcon_; }
    std::shared_ptr<platform::UILabel> whereLabel() const { return whereLabel_; }

protected:
    SmallScreenBar navigationBarOnSmallScreen() const override { return SmallScreenBar::Shown; }

private:
    std::shared_ptr<platform::UITableViewCell> storageCell(const std::string& text, const std::string& icon,
                                                           std::shared_ptr<platform::UIImageView>& iconView);

    std::vector<std::string> actions_;
    std::shared_ptr<platform::UITableViewCell> localCell_;
    std::shared_ptr<platform::UIImageView> localIcon_;
    std::shared_ptr<platform::UIImageView> dropboxIcon_;
    std::shared_ptr<platform::UIImageView> iCloudIcon_;
    std::shared_ptr<platform::UIImageView> cloudKitIcon_;
    std::shared_ptr<platform::UILabel> whereLabel_;
};

}  // namespace kestrin
