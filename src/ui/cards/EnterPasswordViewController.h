#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/UITextFieldDelegate.h"
#include "ui/common/AdvancedTableViewController.h"
#include "ui/cards/PDFGenerator.h"

namespace platform {
class UIBarButtonItem;
class UIProgressHUD;
}  // namespace platform

namespace kestrin {

class KeyConfirmationCells;

// The key screen of the PDF of all cards ("PDFEnterPassword" of the
// storyboard "ExportPDFStoryboard"): an optional key typed twice with its
// strength. Next (enabled while the key is empty, or equals its
// confirmation) writes the PDF under a HUD with its progress and pushes the
// delivery screen ("BackupExport" of "BackupStoryBoard") with the file. A
// failed export says so and hands nothing on. Main thread.
class EnterPasswordViewController : public AdvancedTableViewController, public platform::UITextFieldDelegate {
public:
    static constexpr const char* kStoryboardName = "ExportPDFStoryboard";
    static constexpr const char* kStoryboardIdentifier = "PDFEnterPassword";
    static constexpr const char* kTitle = "Export as PDF";
    static constexpr const char* kFooter =
        "You can encrypt your pdf with a key.\nNote: this key will be necessary to open it.";
    static constexpr const char* kMismatchMessage = "The encryption key is empty or the confirmation key doesn't match.";
    static constexpr const char* kCreatingText = "Creating PDF...";

    EnterPasswordViewController();
    ~EnterPasswordViewController() override;

    // Registers the scene of this screen.
    static void registerStoryboard();

    std::shared_ptr<platform::UITextField> keyTextField() const;
    std::shared_ptr<platform::UITextField> confirmKeyTextField() const;
    std::shared_ptr<platform::UILabel> securityLevel() const;
    const std::shared_ptr<platform::UIBarButtonItem>& confirmationButton() const { return confirmationButton_; }
    // The file of the last export, while its delivery screen has it.
    const std::optional<std::filesystem::path>& exportedFile() const { return exportedFile_; }

    // YES when the key is empty (no key wanted) or equals its confirmation.
    bool passwordsAreGood() const;
    void setLayoutSecurityForPassword(const std::string& text);
    void textDidChanged(platform::UITextField& field);
    void createAndSharePDF();
    void launchCreateAndSharePDF(PDFGenerator::Progress update, PDFGenerator::Completion completion);
    void sharePDFatFileURL(const std::filesystem::path& url);
    void cancelButtonPressed();

    void viewDidLoad() override;
    std::shared_ptr<platform::UIView> tableViewViewForFooterInSection(platform::UITableView& tableView,
                                                                      long section) override;
    double tableViewHeightForFooterInSection(platform::UITableView& tableView, long section) override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    bool textFieldShouldReturn(platform::UITextField& field) override;

protected:
    long numberOfRowsOfContent(platform::UITableView&, long) override;
    std::shared_ptr<platform::UITableViewCell> cellOfContent(platform::UITableView& tableView,
                                                             const platform::NSIndexPath& indexPath) override;
    std::optional<std::string> titleForFooterOfContent(platform::UITableView&, long section) override;

private:
    void start(bool fromKeyboard);
    void finished(bool success, const std::optional<std::filesystem::path>& file);

    std::unique_ptr<KeyConfirmationCells> cells_;
    std::shared_ptr<platform::UIBarButtonItem> confirmationButton_;
    std::shared_ptr<platform::UIProgressHUD> hud_;
    std::optional<std::filesystem::path> exportedFile_;
    bool running_ = false;
};

}  // namespace kestrin
