#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "ui/backup/BackupAuthenticationViewControllerDelegate.h"
#include "platform/foundation/FolderWatcher.h"
#include "ui/common/AdvancedTableViewController.h"

namespace kestrin {

class FirstInstallationInstaller;

// The backups of the file-sharing Documents folder, by name, kept current
// while the folder changes. Selecting one asks its backup password and
// restores that very file: the choice is kept by path, so a re-sorted or
// changed list never makes another file the one restored. Swipe to delete
// removes a file ("remove file" on failure). Main thread.
class BackupUploadFromDoc : public AdvancedTableViewController,
                            public BackupAuthenticationViewControllerDelegate,
                            public platform::FolderWatcherDelegate {
public:
    static constexpr const char* kSelectHeader = "Select the backup file you want to import";
    static constexpr const char* kNoBackupHeader =
        "No backup files (.vqb*) available.\nYou can add backup files using iTunes on your computer.";
    static constexpr const char* kCellIdentifier = "Cell";
    static constexpr const char* kRemoveFileContext = "remove file";

    BackupUploadFromDoc();
    ~BackupUploadFromDoc() override;

    std::optional<std::filesystem::path> fileToImport;
    std::shared_ptr<FirstInstallationInstaller> model;
    bool isBackupForFirstLaunch = false;
    const std::vector<std::filesystem::path>& urlFiles() const { return urlFiles_; }
    // The file the password is asked for.
    const std::optional<std::filesystem::path>& selectedFile() const { return selectedFile_; }

    void viewDidLoad() override;
    void refreshData();
    void folderDidChange(platform::FolderWatcher& watcher) override;

    void tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                          const platform::NSIndexPath& indexPath) override;
    bool tableViewCanEditRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override { return true; }
    void tableViewCommitEditingStyleForRowAtIndexPath(platform::UITableView& tableView,
                                                      platform::UITableViewCellEditingStyle style,
                                                      const platform::NSIndexPath& indexPath) override;
    void prepareForSegue(platform::UIStoryboardSegue& segue, const platform::UISender& sender) override;

    void backupAuthenticationControllerUserDidEnterBackupPasswordWithPasswordTypeForFilePath(
        BackupAuthenticationViewController& controller, const std::string& entry, const std::string& passwordType,
        const std::string& filePath) override;
    void userDidCancelBackupAuthentication() override;

protected:
    long numberOfRowsOfContent(platform::UITableView&, long) override { return static_cast<long>(urlFiles_.size()); }
    std::shared_ptr<platform::UITableViewCell> cellOfContent(platform::UITableView& tableView,
                                                             const platform::NSIndexPath& indexPath) override;
    std::optional<std::string> titleForHeaderOfContent(platform::UITableView&, long section) override;

private:
    std::shared_ptr<platform::FolderWatcher> docWatcher_;
    std::vector<std::filesystem::path> urlFiles_;
    std::optional<std::filesystem::path> selectedFile_;
};

}  // namespace kestrin
