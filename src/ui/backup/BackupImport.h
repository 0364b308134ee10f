#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "ui/backup/BackupRestoreDestination.h"
#include "platform/foundation/Value.h"
#include "ui/common/AdvancedTableViewController.h"

namespace platform {
class UITableViewCell;
}

namespace kestrin {

class ContextObject;

// The contents of a restored backup and the choice of what to do with it.
// The backup's content already sits in the import store; the screen reads its
// counts ("Loading..." meanwhile), shows them in the first section's header
// ("Your backup contains:" then one bullet for the categories and one for the
// items) and offers two rows: append the backup to the vault (at once) or
// replace the vault with it (after a "Warning"). The merge runs under the
// progress bar; on success the lists reload ("REFRESH_DB"), the restore
// folder goes, and a final "Notice" closes the presentation. The scene
// "BackupImport" of "BackupStoryBoard". Main thread.
class BackupImport : public AdvancedTableViewController, public BackupRestoreDestination {
public:
    static constexpr const char* kStoryboardIdentifier = "BackupImport";
    static constexpr const char* kTitle = "Restore";
    static constexpr const char* kLoadingText = "Loading...";
    static constexpr const char* kContentsFormat = "%@\n• %@\n• %@";
    static constexpr const char* kContentsHeading = "Your backup contains:";
    static constexpr const char* kAppendTitle = "Add to my current data";
    static constexpr const char* kReplaceTitle = "Replace my current data";
    static constexpr const char* kWarningTitle = "Warning";
    static constexpr const char* kWarningMessage =
        "Do you want to restore your backup? Your current data will be lost permanently!";
    static constexpr const char* kCancelTitle = "Cancel";
    static constexpr const char* kRestoreTitle = "Restore";
    static constexpr const char* kNoticeTitle = "Notice";
    static constexpr const char* kRestoredMessage = "Your collection of items has been restored";
    static constexpr const char* kAccessErrorMessage = "error accessing backup file";
    static constexpr const char* kAppendFailedMessage = "appendMode Restore failed";

    // Registers the scene in "BackupStoryBoard".
    static void registerScene();

    BackupImport();

    void setFileToImport(const std::filesystem::path& file) override { fileToImport_ = file; }
    const std::filesystem::path& fileToImport() const { return fileToImport_; }
    void setShowCancelButton(bool show) { showCancelButton_ = show; }
    bool showCancelButton() const { return showCancelButton_; }
    const std::optional<platform::Value::Dictionary>& backupInformation() const { return backupInformation_; }
    // The first section's header once the counts are known.
    std::optional<std::string> contentsHeader() const;

    void viewDidLoad() override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                          const platform::NSIndexPath& indexPath) override;
    // The contents header is three lines: it gets their height and wraps.
    double tableViewHeightForHeaderInSection(platform::UITableView& tableView, long section) override;
    void tableViewWillDisplayHeaderViewForSection(platform::UITableView& tableView, platform::UIView& view,
                                                  long section) override;

    void appendModeButtonPressed();
    void replaceModeButtonPressed();
    void importInAppendMode();
    void importInReplaceMode();
    // The final "Notice"; its "OK" closes the presentation.
    void close();

protected:
    long numberOfRowsOfContent(platform::UITableView&, long) override { return 2; }
    std::shared_ptr<platform::UITableViewCell> cellOfContent(platform::UITableView&,
                                                             const platform::NSIndexPath& indexPath) override;
    std::optional<std::string> titleForHeaderOfContent(platform::UITableView&, long section) override;

private:
    void readBackupInformation();
    std::shared_ptr<platform::UITableViewCell> makeChoiceCell(const char* title);
    // After a merge that succeeded: the lists reload, the restore folder goes.
    void mergeSucceeded(bool refreshFirst);
    void restoreBackButton();

    std::filesystem::path fileToImport_;
    bool showCancelButton_ = false;
    bool merging_ = false;
    bool keepsBackButtonHidden_ = false;
    std::optional<platform::Value::Dictionary> backupInformation_;
    std::shared_ptr<platform::UITableViewCell> appendCell_;
    std::shared_ptr<platform::UITableViewCell> replaceCell_;
};

}  // namespace kestrin
