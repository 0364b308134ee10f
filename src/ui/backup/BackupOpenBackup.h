#pragma once

#include <filesystem>
#include <memory>

#include "platform/uikit/UITextFieldDelegate.h"
#include "ui/common/AdvancedTableViewController.h"

namespace platform {
class UIBarButtonItem;
class UILabel;
class UITableViewCell;
class UITextField;
}  // namespace platform

namespace kestrin {

// Asks the key of a backup file and restores the file into the import store
// with it (the backup's data keys going to the key file of the vault now
// open). Next is enabled exactly while the key field holds text; Next or the
// return key opens the file under the progress bar. Then the contents screen
// follows ("RestoreBackup"), or, during the first launch,
// "FIRST_IMPORT_DID_FINISH" is posted with {"file": the file} (as its object
// and as its user info) for the first-start workflow. A wrong key shows
// "Notice" / "The Encryption Key is invalid." and keeps the text. The scene
// "BackupOpenBackup" of "BackupStoryBoard". Main thread.
class BackupOpenBackup : public AdvancedTableViewController, public platform::UITextFieldDelegate {
public:
    static constexpr const char* kStoryboardIdentifier = "BackupOpenBackup";
    static constexpr const char* kTitle = "Open Backup";
    static constexpr const char* kKeyCaption = "Backup key";
    static constexpr const char* kNextTitle = "Next";
    static constexpr const char* kNoticeTitle = "Notice";
    static constexpr const char* kInvalidKeyMessage = "The Encryption Key is invalid.";
    static constexpr double kOpenDelay = 0.4;

    // Registers the scene and its segue to the contents screen.
    static void registerScene();

    BackupOpenBackup();

    void setFileToImport(std::filesystem::path file) { fileToImport_ = std::move(file); }
    const std::filesystem::path& fileToImport() const { return fileToImport_; }
    void setIsBackupForFirstLaunch(bool on) { isBackupForFirstLaunch_ = on; }
    bool isBackupForFirstLaunch() const { return isBackupForFirstLaunch_; }
    const std::shared_ptr<platform::UITextField>& keyTextField() const { return keyTextField_; }
    const std::shared_ptr<platform::UIBarButtonItem>& nextButton() const { return nextButton_; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void prepareForSegue(platform::UIStoryboardSegue& segue, const platform::UISender& sender) override;

    void textFieldValueChanged();
    bool textFieldShouldReturn(platform::UITextField& field) override;
    void refreshNextButtonStatus();
    // Opens the file with the key typed (after the keyboard leaves and the
    // progress bar shows).
    void unzipFilesInImportContext();

protected:
    long numberOfRowsOfContent(platform::UITableView&, long) override { return 1; }
    std::shared_ptr<platform::UITableViewCell> cellOfContent(platform::UITableView&,
                                                             const platform::NSIndexPath&) override {
        return keyCell_;
    }

private:
    void unzipFiles();
    void opened(bool ok);
    void retry();

    std::filesystem::path fileToImport_;
    bool isBackupForFirstLaunch_ = false;
    bool opening_ = false;
    std::shared_ptr<platform::UITableViewCell> keyCell_;
    std::shared_ptr<platform::UILabel> keyLabel_;
    std::shared_ptr<platform::UITextField> keyTextField_;
    std::shared_ptr<platform::UIBarButtonItem> nextButton_;
};

}  // namespace kestrin
