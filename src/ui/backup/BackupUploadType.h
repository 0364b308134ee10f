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

class FileImportManager;
class FirstInstallationInstaller;

// Where a backup to restore comes from ("ImportBackup"): a backup another app
// handed over, while it waits for import (its own section, first), the Wi-Fi
// upload site ("wifiExport", refused with the no-Wi-Fi alert when there is no
// Wi-Fi), the file-sharing Documents folder ("iTunesUpload"), or the
// document picker for the five backup types. A handed backup and a pick are
// restored here after the backup password; a handed backup keeps waiting
// until its restore succeeds, and then moves to the temporary folder. Main
// thread.
class BackupUploadType : public AdvancedTableViewController,
                         public BackupAuthenticationViewControllerDelegate,
                         public platform::UIDocumentPickerDelegate {
public:
    static constexpr const char* kTitle = "Import Backup";
    static constexpr const char* kWifiSegue = "wifiExport";
    static constexpr const char* kITunesSegue = "iTunesUpload";
    static constexpr const char* kWifiTitle = "Wi-Fi";
    static constexpr const char* kITunesTitle = "iTunes File Sharing";
    static constexpr const char* kDocumentsProviderTitle = "Other locations (Files...)";
    static constexpr const char* kNoWifiDetail = "No Wifi connection available!";
    static constexpr const char* kHandedBackupHeader = "Received from another app";
    static constexpr double kPasswordDelay = 0.8;

    // `handedFiles`: the files waiting for import, whose backup is listed;
    // none lists no handed backup.
    explicit BackupUploadType(std::shared_ptr<FileImportManager> handedFiles = nullptr);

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
    double tableViewHeightForRowAtIndexPath(platform::UITableView& tableView,
                                            const platform::NSIndexPath& indexPath) override;

    void askForBackupPassword();
    // The handed backup's row, when one waits: asks for its password.
    // Answers whether one waits.
    bool restoreHandedBackup();
    const std::optional<std::filesystem::path>& handedBackup() const { return handedBackup_; }
    void documentPickerDidPickDocumentAtURL(platform::UIDocumentPickerViewController&,
                                            const std::filesystem::path& url) override;

    void backupAuthenticationControllerUserDidEnterBackupPasswordWithPasswordTypeForFilePath(
        BackupAuthenticationViewController& controller, const std::string& entry, const std::string& passwordType,
        const std::string& filePath) override;
    void userDidCancelBackupAuthentication() override;

protected:
    long numberOfSectionsOfContent(platform::UITableView&) override { return handedBackup_ ? 2 : 1; }
    long numberOfRowsOfContent(platform::UITableView&, long section) override;
    std::shared_ptr<platform::UITableViewCell> cellOfContent(platform::UITableView&,
                                                             const platform::NSIndexPath& indexPath) override;
    std::optional<std::string> titleForHeaderOfContent(platform::UITableView&, long section) override;

private:
    enum class Source { HandedBackup, Wifi, ITunes, DocumentsProvider };
    Source sourceAt(const platform::NSIndexPath& indexPath) const;
    void refreshWifiCell();
    void refreshHandedBackup();

    std::shared_ptr<FileImportManager> handedFiles_;
    std::optional<std::filesystem::path> handedBackup_;
    std::shared_ptr<platform::UITableViewCell> handedBackupCell_;

    std::shared_ptr<platform::UITableViewCell> wifiCell_;
    std::shared_ptr<platform::UITableViewCell> iTunesCell_;
    std::shared_ptr<platform::UITableViewCell> documentsProviderCell_;
};

}  // namespace kestrin
