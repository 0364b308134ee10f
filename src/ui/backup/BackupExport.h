#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "media/ExportDeliveryScreen.h"
#include "platform/uikit/MFMailComposeViewControllerDelegate.h"
#include "platform/uikit/UIDocumentPickerDelegate.h"
#include "ui/common/AdvancedTableViewController.h"

namespace platform {
class UITableViewCell;
}

namespace kestrin {

// The delivery screen of a finished backup or PDF export: the file goes to
// the file-sharing Documents folder ("exportToItunes"), over Wi-Fi (backups
// only, "exportViaWIFI"), by mail, or to the document provider. Mail and
// Wi-Fi ask first when the file is at or over their size limit (5 MiB, 10
// MiB). The time of the last backup is recorded only for a hand-over that
// succeeded: a mail saved or sent, a Wi-Fi transfer started, a copy in the
// Documents folder. A PDF export's file is removed when the screen goes.
// Main thread.
class BackupExport : public AdvancedTableViewController,
                     public ExportDeliveryScreen,
                     public platform::MFMailComposeViewControllerDelegate,
                     public platform::UIDocumentPickerDelegate {
public:
    static constexpr const char* kITunesTitle = "Export to iTunes";
    static constexpr const char* kWifiTitle = "Export via Wifi";
    static constexpr const char* kMailTitle = "Send by Email";
    static constexpr const char* kDocumentsProviderTitle = "iCloud Drive";
    static constexpr const char* kNoWifiDetail = "No Wifi connection available!";
    static constexpr const char* kBackupHeading = "Backup succesfully generated:";
    static constexpr const char* kPDFHeading = "PDF succesfully generated:";
    static constexpr const char* kSizeQuestionTitle = "Notice";
    static constexpr const char* kSizeQuestion =
        "The backup file is large (%@).\nYou should use the \"Export to iTunes\" option.";
    static constexpr const char* kBackupSubject = "Kestrin Backup";
    static constexpr const char* kPDFSubject = "Kestrin PDF export";
    static constexpr const char* kBackupBody =
        "To restore this backup, open the attachment in Kestrin, from your iPad or iPhone.";
    static constexpr const char* kMailErrorContext = "mailCompose";
    static constexpr const char* kExportToItunesSegue = "exportToItunes";
    // Said once the document picker has put the file somewhere.
    static constexpr const char* kSavedToCloudDriveTitle = "Saved to iCloud Drive";
    static constexpr const char* kSavedToCloudDriveMessage =
        "%@ is now in iCloud Drive, in Kestrin's folder.\nYour other devices signed in to the same iCloud account "
        "find it there: Import Backup, Other locations (Files...).";
    static constexpr const char* kSavedOnDeviceTitle = "Saved on this device";
    static constexpr const char* kSavedOnDeviceMessage =
        "%@ is now in Files on this device only.\nYour other devices cannot see it there.";

    BackupExport();
    ~BackupExport() override;

    void setBackupFileURL(const std::filesystem::path& url) override { backupFileURL_ = url; }
    void setIsPDFExport(bool isPDFExport) override { isPDFExport_ = isPDFExport; }
    const std::optional<std::filesystem::path>& backupFileURL() const { return backupFileURL_; }
    bool isPDFExport() const { return isPDFExport_; }

    // The rows offered, built afresh: Documents folder, Wi-Fi (backups only),
    // mail, document provider.
    std::vector<std::shared_ptr<platform::UITableViewCell>> currentAvailableExportModes();
    const std::vector<std::shared_ptr<platform::UITableViewCell>>& availableExportModes() const {
        return availableExportModes_;
    }
    // "<heading>\n<file name>\n (<size>)".
    std::string backupMessage() const;
    // Runs the block when the condition holds; else asks the size question
    // ("Continue" runs it, "Cancel" deselects the row).
    void executeOrCancelBlock(std::function<void()> block, bool condition);
    void exportByMail();
    void exportViaWifi();
    // Dismisses the modal flow that holds this screen.
    void doneButton();

    void viewDidLoad() override;
    std::shared_ptr<platform::UIView> tableViewViewForFooterInSection(platform::UITableView& tableView,
                                                                      long section) override;
    double tableViewHeightForFooterInSection(platform::UITableView& tableView, long section) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                          const platform::NSIndexPath& indexPath) override;
    void prepareForSegue(platform::UIStoryboardSegue& segue, const platform::UISender& sender) override;
    void mailComposeControllerDidFinishWithResultError(platform::MFMailComposeViewController& controller,
                                                       platform::MFMailComposeResult result,
                                                       const std::optional<platform::Error>& error) override;
    void documentPickerDidPickDocumentAtURL(platform::UIDocumentPickerViewController& picker,
                                            const std::filesystem::path& url) override;

protected:
    long numberOfSectionsOfContent(platform::UITableView&) override { return 2; }
    long numberOfRowsOfContent(platform::UITableView&, long section) override;
    std::shared_ptr<platform::UITableViewCell> cellOfContent(platform::UITableView& tableView,
                                                             const platform::NSIndexPath& indexPath) override;
    std::optional<std::string> titleForFooterOfContent(platform::UITableView&, long section) override;

private:
    void deselectSelectedRow();
    int64_t fileSize() const;
    std::string localizedFileSize() const;
    void removePDFExport();

    std::optional<std::filesystem::path> backupFileURL_;
    bool isPDFExport_ = false;
    std::vector<std::shared_ptr<platform::UITableViewCell>> availableExportModes_;
    std::shared_ptr<platform::UITableViewCell> iTunesCell_;
    std::shared_ptr<platform::UITableViewCell> wifiCell_;
    std::shared_ptr<platform::UITableViewCell> mailCell_;
    std::shared_ptr<platform::UITableViewCell> documentsProviderCell_;
};

}  // namespace kestrin
