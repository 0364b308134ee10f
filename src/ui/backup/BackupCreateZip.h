#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/UITextFieldDelegate.h"
#include "ui/common/AdvancedTableViewController.h"

namespace platform {
class UIBarButtonItem;
}

namespace kestrin {

class KeyConfirmationCells;

// The backup key screen: the key typed twice with its strength; "Create"
// (or the return key with two equal, non-empty keys) writes the backup
// without the excluded categories, with the writer's progress in the bar,
// and leads to the delivery screen ("exportBackup") with the new file. A
// writer failure shows "Unexpected Error encrypting backup" and keeps no
// file. Main thread.
class BackupCreateZip : public AdvancedTableViewController, public platform::UITextFieldDelegate {
public:
    static constexpr const char* kFooter =
        "For serucirty sake, your backup will be encrypted.\nNote: this key will be necessary to restore it.";
    static constexpr const char* kMismatchTitle = "Error";
    static constexpr const char* kMismatchMessage = "The encryption key is empty or the confirmation key doesn't match.";
    static constexpr const char* kWriterFailure = "Unexpected Error encrypting backup";
    static constexpr const char* kExportBackupSegue = "exportBackup";
    static constexpr const char* kConfirmationTitle = "Create";
    // The run starts this long after the progress bar is shown, so it is drawn first.
    static constexpr double kStartDelay = 0.4;

    BackupCreateZip();
    ~BackupCreateZip() override;

    void setSelectedCatICsIDs(std::vector<std::string> ids) { selectedCatICsIDs_ = std::move(ids); }
    const std::vector<std::string>& selectedCatICsIDs() const { return selectedCatICsIDs_; }
    const std::optional<std::filesystem::path>& zipFilePath() const { return zipFilePath_; }

    std::shared_ptr<platform::UITextField> keyTextField() const;
    std::shared_ptr<platform::UITextField> confirmKeyTextField() const;
    std::shared_ptr<platform::UILabel> securityLevel() const;
    const std::shared_ptr<platform::UIBarButtonItem>& confirmationButton() const { return confirmationButton_; }

    // The key is not empty and equals its confirmation exactly.
    bool passwordsAreGood() const;
    void setLayoutSecurityForPassword(const std::string& text);
    void textDidChanged(platform::UITextField& field);
    void startEncryptBackup();
    void encryptBackup();
    void initNavigationBarButtons();
    void cancelButtonPressed();

    void viewDidLoad() override;
    std::shared_ptr<platform::UIView> tableViewViewForFooterInSection(platform::UITableView& tableView,
                                                                      long section) override;
    double tableViewHeightForFooterInSection(platform::UITableView& tableView, long section) override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool textFieldShouldReturn(platform::UITextField& field) override;
    void prepareForSegue(platform::UIStoryboardSegue& segue, const platform::UISender& sender) override;

protected:
    long numberOfRowsOfContent(platform::UITableView&, long) override;
    std::shared_ptr<platform::UITableViewCell> cellOfContent(platform::UITableView& tableView,
                                                             const platform::NSIndexPath& indexPath) override;
    std::optional<std::string> titleForFooterOfContent(platform::UITableView&, long section) override;

private:
    void setFieldsEnabled(bool enabled);
    void writerFinished(bool success, const std::optional<std::string>& path);

    std::unique_ptr<KeyConfirmationCells> cells_;
    std::vector<std::string> selectedCatICsIDs_;
    std::optional<std::filesystem::path> zipFilePath_;
    std::shared_ptr<platform::UIBarButtonItem> confirmationButton_;
    bool running_ = false;
};

}  // namespace kestrin
