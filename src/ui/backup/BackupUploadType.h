#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "ui/backup/BackupAuthenticationViewControllerDelegate.h"
#include "platform/uikit/UIDocumentPickerDelegate.h"
#include "ui/common/AdvancedTableViewController.h"

namespace platform {
class UITableViewCell;
}

namespace kestrin {

class FirstInstallationInstaller;

// Where a backup to restore comes from ("ImportBackup"): the Wi-Fi upload
// site ("wifiExport", refused with the no-Wi-Fi alert when there is no
// Wi-Fi), the file-sharing Documents folder ("iTunesUpload"), or the
// document picker for the five backup types, whose pick is restored here
// after the backup password. Main thread.
class BackupUploadType : public AdvancedTableViewController,
                         public BackupAuthenticationViewControllerDelegate,
                         public platform::UIDocumentPickerDelegate {
public:
    static constexpr const char* kTitle = "Import Backup";
    static constexpr const char* kWifiSegue = "wifiExport";
    static constexpr const char* kITunesSegue = "iTunesUpload";
    static constexpr const char* kRestoreBackupSegue = "RestoreBackup";
    static constexpr const char* kWifiTitle = "Wi-Fi";
    static constexpr const char* kITunesTitle = "iTunes File Sharing";
    static constexpr const char* kDocumentsProviderTitle = "Other locations (Files...)";
    static constexpr const char* kNoWifiDetail = "No Wifi connection available!";
    static constexpr double kPasswordDelay = 0.8;

    BackupUploadType();

    std::optional<std::filesystem::path> fileToImport;
    std::shared_ptr<FirstInstallationInstaller> model;
    bool isBackupForFirstLaunch = false;

    const std::shared_ptr<platform::UITableViewCell>& wifiCell() const { return wifiCell_; }
    const std::shared_ptr<platform::UITableViewCell>& iTunesCell() const { return iTunesCell_; }
    const std::shared_ptr<platform::UITableViewCell>& documentsProviderCell() const { return documentsProviderCell_; }

    // The five backup kinds as document types.
    static std::vector<std::string> backupDocumentTypes();
    // The alert shown when the Wi-Fi path is chosen without Wi-Fi.
    static void promptNoWifiError(platform::UIViewController& presenter);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                          const platform::NSIndexPath& indexPath) override;
    void prepareForSegue(platform::UIStoryboardSegue& segue, const platform::UISender& sender) override;

    void askForBackupPassword();
    void documentPickerDidPickDocumentAtURL(platform::UIDocumentPickerViewController&,
                                            const std::filesystem::path& url) override;

    void backupAuthenticationControllerUserDidEnterBackupPasswordWithPasswordTypeForFilePath(
        BackupAuthenticationViewController& controller, const std::string& entry, const std::string& passwordType,
        const std::string& filePath) override;
    void userDidCancelBackupAuthentication() override;

protected:
    long numberOfRowsOfContent(platform::UITableView&, long) override { return 3; }
    std::shared_ptr<platform::UITableViewCell> cellOfContent(platform::UITableView&,
                                                             const platform::NSIndexPath& indexPath) override;

private:
    void refreshWifiCell();

    std::shared_ptr<platform::UITableViewCell> wifiCell_;
    std::shared_ptr<platform::UITableViewCell> iTunesCell_;
    std::shared_ptr<platform::UITableViewCell> documentsProviderCell_;
};

}  // namespace kestrin
