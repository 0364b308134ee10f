#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/UITableViewController.h"
#include "ui/sync/SynchronizationSettingsServices.h"

namespace platform {
class NotificationObserver;
class UILabel;
class UISwitch;
class UITableViewCell;
}  // namespace platform

namespace kestrin {

class ContextObject;

// The synchronisation settings: one switch per storage location (CloudKit,
// iCloud Drive, Dropbox). Switching one on opens the installer of that kind
// (no default categories); switching one off unlinks the kind's linked store
// after the user chose to keep or remove its categories. A "Troubleshooting"
// row follows each switch that is on, and a first section leads to the full
// explanation. Nothing is cached: every refresh reads the stores' utilities
// again (on load, on each appearance, on "cloudKitAccountSpaceUpdate", after
// an installer closed and after every unlink, which also post "REFRESH_DB").
// A failed unlink is told to the user. "ContextManager" of the storyboard
// "ContextManager". Main thread.
class ContextManagerViewController : public platform::UITableViewController {
public:
    static constexpr const char* kStoryboardName = "ContextManager";
    static constexpr const char* kStoryboardIdentifier = "ContextManager";
    static constexpr const char* kSetupNewContextSegue = "setupNewContext";
    static constexpr const char* kLearnMoreSegue = "learnMore";
    // The Dropbox troubleshooting screen, registered by the Dropbox screens.
    static constexpr const char* kDropboxStoryboardName = "DropboxSettingStoryboard";
    static constexpr const char* kDropboxTroubleshootingIdentifier = "DropboxTroubleShootingViewController";
    static constexpr const char* kNotEnoughStorage = "Not Enough Storage";
    static constexpr const char* kUnlinkFailedMessage = "The account could not be unlinked. Please try again.";
    static constexpr double kFooterHeight = 64;

    explicit ContextManagerViewController(SynchronizationSettingsServices services);
    ~ContextManagerViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Re-reads the switches and the storage-full state and reloads the table.
    void refreshData();

    // Table.
    long numberOfSectionsInTableView(platform::UITableView&) override { return 4; }
    long tableViewNumberOfRowsInSection(platform::UITableView&, long section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&,
                                                                              const platform::NSIndexPath&) override;
    std::optional<std::string> tableViewTitleForFooterInSection(platform::UITableView&, long section) override;
    // The explanations under the locations wrap over several lines.
    std::shared_ptr<platform::UIView> tableViewViewForFooterInSection(platform::UITableView&, long section) override;
    double tableViewHeightForFooterInSection(platform::UITableView& tableView, long section) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;

    // Switch actions.
    void cloudKitSwitchDidChange();
    void icloudSwitchDidChange();
    void dropboxSwitchValueChanged();
    // Opens the installer of the kind over this screen.
    void presentInstallerForType(SynchronizationInstallType type);
    // The unlink dialog for the store; `mySwitch` goes back on when cancelled.
    void desactivateContext(const std::shared_ptr<ContextObject>& store,
                            const std::shared_ptr<platform::UISwitch>& mySwitch);
    // The installer has finished or was given up.
    void installerDidFinish();

    const std::shared_ptr<platform::UISwitch>& cloudKitSwitch() const { return cloudKitSwitch_; }
    const std::shared_ptr<platform::UISwitch>& iCloudSwitch() const { return iCloudSwitch_; }
    const std::shared_ptr<platform::UISwitch>& dropBoxSwitch() const { return dropBoxSwitch_; }
    const std::shared_ptr<platform::UITableViewCell>& cloudKitCell() const { return cloudKitCell_; }

private:
    std::shared_ptr<platform::UISwitch> makeSwitchRow(std::shared_ptr<platform::UITableViewCell>& cell,
                                                      const std::string& title, void (ContextManagerViewController::*action)());
    void switchedOff(const char* kindPrefix, const std::shared_ptr<platform::UISwitch>& mySwitch,
                     const char* missingLine);
    void unlink(const std::shared_ptr<ContextObject>& store, bool keep);
    void unlinkEnded(bool success);
    void pushTroubleshooting(const std::string& title, const char* kindPrefix);
    void pushDropboxTroubleshooting();

    SynchronizationSettingsServices services_;
    std::shared_ptr<platform::UISwitch> cloudKitSwitch_;
    std::shared_ptr<platform::UISwitch> iCloudSwitch_;
    std::shared_ptr<platform::UISwitch> dropBoxSwitch_;
    std::shared_ptr<platform::UITableViewCell> cloudKitCell_;
    std::shared_ptr<platform::UITableViewCell> iCloudCell_;
    std::shared_ptr<platform::UITableViewCell> dropboxCell_;
    std::shared_ptr<platform::UITableViewCell> troubleshootingCloudKitCell_;
    std::shared_ptr<platform::UITableViewCell> troubleshootingiCloudCell_;
    std::shared_ptr<platform::UITableViewCell> troubleshootingDropboxCell_;
    std::shared_ptr<platform::UITableViewCell> explanationCell_;
    std::vector<std::shared_ptr<platform::UILabel>> troubleshootingsCell_;
    std::shared_ptr<platform::NotificationObserver> spaceObserver_;
};

}  // namespace kestrin
