#pragma once

#include <memory>
#include <string>

#include "ui/common/AdvancedTableViewController.h"

namespace platform {
class NotificationObserver;
class UIActivityIndicatorView;
class UILabel;
class UISwitch;
class UITableViewCell;
class UITextField;
}  // namespace platform

namespace kestrin {

// "Backup options" ("BackupAdvancedSettings", from the settings row): how
// often the automatic backup runs, whether automatic backups are copied to
// iCloud Drive, an automatic backup now with its running indicator, and the
// port of the Wi-Fi transfer sites. Every setting is stored at once; a port
// is stored only when it is one (1 to 65535), else the field turns red and
// the stored port stays. Main thread.
class BackupOptionViewController : public AdvancedTableViewController {
public:
    static constexpr const char* kTitle = "Backup options";
    static constexpr const char* kFrequencyTitle = "Automatic Backup";
    static constexpr const char* kFrequencyHeader = "How often would you like Kestrin to automatically backup your data?";
    static constexpr const char* kICloudTitle = "Copy to iCloud Drive";
    static constexpr const char* kBackupNowTitle = "Backup now";
    static constexpr const char* kPortTitle = "Wi-Fi transfer port";

    BackupOptionViewController();

    const std::shared_ptr<platform::UITextField>& httpPortTextField() const { return httpPortTextField_; }
    const std::shared_ptr<platform::UILabel>& httpPortLabel() const { return httpPortLabel_; }
    const std::shared_ptr<platform::UITableViewCell>& backupReminderCell() const { return backupReminderCell_; }
    const std::shared_ptr<platform::UITableViewCell>& andCopyToiCloudCell() const { return andCopyToiCloudCell_; }
    const std::shared_ptr<platform::UISwitch>& backupToiCloudSwitch() const { return backupToiCloudSwitch_; }
    const std::shared_ptr<platform::UITableViewCell>& backupNowCell() const { return backupNowCell_; }
    const std::shared_ptr<platform::UILabel>& backupNowLabel() const { return backupNowLabel_; }
    const std::shared_ptr<platform::UIActivityIndicatorView>& backupActivityView() const { return backupActivityView_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                          const platform::NSIndexPath& indexPath) override;

    void iCloudSwitchValueChanged(platform::UISwitch& sender);
    void textDidChanged();
    void autoBackupNowPressed();
    void updateBackupNowState();
    void automaticBackupStarted();
    void automaticBackupEnded();

protected:
    long numberOfSectionsOfContent(platform::UITableView&) override { return 2; }
    long numberOfRowsOfContent(platform::UITableView&, long section) override { return section == 0 ? 3 : 1; }
    std::shared_ptr<platform::UITableViewCell> cellOfContent(platform::UITableView&,
                                                             const platform::NSIndexPath& indexPath) override;

private:
    void refreshFrequency();

    std::shared_ptr<platform::UITextField> httpPortTextField_;
    std::shared_ptr<platform::UILabel> httpPortLabel_;
    std::shared_ptr<platform::UITableViewCell> portCell_;
    std::shared_ptr<platform::UITableViewCell> backupReminderCell_;
    std::shared_ptr<platform::UITableViewCell> andCopyToiCloudCell_;
    std::shared_ptr<platform::UISwitch> backupToiCloudSwitch_;
    std::shared_ptr<platform::UITableViewCell> backupNowCell_;
    std::shared_ptr<platform::UILabel> backupNowLabel_;
    std::shared_ptr<platform::UIActivityIndicatorView> backupActivityView_;
    std::shared_ptr<platform::NotificationObserver> startedObserver_;
    std::shared_ptr<platform::NotificationObserver> endedObserver_;
};

}  // namespace kestrin
