#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "ui/common/AdvancedTableViewController.h"

namespace kestrin {

// Copies the exported file into the file-sharing Documents folder (replacing
// a file of that name, owner-only, through a temporary file) and says where
// it is. A good copy records the time of the last backup; a failed one shows
// the critical error "exportToiTunesDoc" and records nothing. Main thread.
class BackupExportToiTunes : public AdvancedTableViewController {
public:
    static constexpr const char* kDoneHeader =
        "Your backup is now available in your iTunes sharing folder.\nYou can access this folder from iTunes on "
        "your computer.";
    static constexpr const char* kExportingText = "exporting...";
    static constexpr const char* kErrorContext = "exportToiTunesDoc";

    BackupExportToiTunes();

    void setBackupFileURL(const std::filesystem::path& url) { backupFileURL_ = url; }
    // Whether the copy is in the Documents folder.
    bool exported() const { return exported_; }
    // The copy itself; YES when the file is in the Documents folder.
    bool exportToItunesSharedDoc();
    void doneButton();

    void viewDidLoad() override;

protected:
    std::optional<std::string> titleForHeaderOfContent(platform::UITableView&, long section) override;

private:
    std::optional<std::filesystem::path> backupFileURL_;
    bool exported_ = false;
};

}  // namespace kestrin
