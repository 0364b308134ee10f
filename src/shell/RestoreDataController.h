#pragma once

#include <memory>
#include <string>
#include <vector>

#include "shell/BasicWorkflowViewController.h"

namespace platform {
class NotificationObserver;
class UIImageView;
class UILabel;
class UITableViewCell;
}  // namespace platform

namespace kestrin {

// The first-launch screen of a user who already has data: where it comes
// from. A backup opens the restore screens ("ImportBackup" of
// "BackupStoryBoard") in their first-start mode and waits for
// "FIRST_IMPORT_DID_FINISH"; CloudKit, iCloud Drive and Dropbox set the
// installer's install type (1, 2, 3) and follow "connectToRemote". The first
// row only explains and cannot be chosen. Main thread.
class RestoreDataController : public BasicWorkflowViewController {
public:
    static constexpr const char* kConnectToRemoteSegue = "connectToRemote";
    static constexpr const char* kBackupIsImportedSegue = "backupIsImported";
    static constexpr double kDismissDelay = 0.3;
    static constexpr long kExplanationRow = 0;

    RestoreDataController();
    ~RestoreDataController() override;

    const std::vector<std::string>& actions() const { return actions_; }

    void viewDidLoad() override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                          const platform::NSIndexPath& indexPath) override;
    std::optional<platform::NSIndexPath> tableViewWillSelectRowAtIndexPath(platform::UITableView& tableView,
                                                                          const platform::NSIndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView& tableView,
                                            const platform::NSIndexPath& indexPath) override;

    // Where the restore screens start: their choice of source, or, for a
    // backup another app handed over, its password prompt over that choice.
    enum class BackupSource { Choice, Handed };
    void importABackup(BackupSource source = BackupSource::Choice);
    // "FIRST_IMPORT_DID_FINISH": the restored file goes to the installer.
    void returnFromBackupWithSuccess(const std::string& file);

protected:
    SmallScreenBar navigationBarOnSmallScreen() const override { return SmallScreenBar::Shown; }

private:
    std::vector<std::string> actions_;
    std::shared_ptr<platform::NotificationObserver> importObserver_;
    std::shared_ptr<platform::UILabel> welcomeBackLabel_;
    std::shared_ptr<platform::UILabel> howToLabel_;
};

}  // namespace kestrin
