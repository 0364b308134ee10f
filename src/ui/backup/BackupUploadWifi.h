#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "ui/backup/BackupAuthenticationViewControllerDelegate.h"
#include "ui/backup/BackupWifi.h"

namespace kestrin {

class FirstInstallationInstaller;

// The upload site's screen: the computer sends a backup to the address
// shown; as soon as one arrives (in the foreground) the backup password is
// asked for it and the backup is restored (BackupPasswordRestore), then the
// restore-mode screen opens ("RestoreBackup"), or during the first start the
// first-start choice takes over. Before the site starts only the upload
// folder is emptied, and the site does not start while a backup is being
// written. Disappearing stops the site.
class BackupUploadWifi : public BackupWifi,
                         public BackupAuthenticationViewControllerDelegate {
public:
    static constexpr const char* kRunningHeader = "Open your browser at the address above and send your backup file.";
    static constexpr const char* kRunningFooter =
        "Note: keep this screen open till your backup is fully uploaded from your computer";
    static constexpr const char* kBackingUpHeader = "A backup is being written. Please try again once it is done.";

    BackupUploadWifi();

    std::optional<std::filesystem::path> fileToImport;
    std::shared_ptr<FirstInstallationInstaller> model;
    bool isBackupForFirstLaunch = false;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void prepareForSegue(platform::UIStoryboardSegue& segue, const platform::UISender& sender) override;

    // A received file: ignored in the background, else the password is asked.
    void fileHasBeenUploaded(const std::filesystem::path& file);
    void askBackupPassword();

    void backupAuthenticationControllerUserDidEnterBackupPasswordWithPasswordTypeForFilePath(
        BackupAuthenticationViewController& controller, const std::string& entry, const std::string& passwordType,
        const std::string& filePath) override;

protected:
    bool canStartServer() override;
    void prepareBeforeStart() override;
    std::optional<std::string> runningHeader() const override { return kRunningHeader; }
    std::optional<std::string> runningFooter() const override { return kRunningFooter; }
};

}  // namespace kestrin
