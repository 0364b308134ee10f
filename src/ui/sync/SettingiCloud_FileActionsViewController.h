#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "ui/common/AdvancedTableViewController.h"

namespace platform {
class UIProgressHUD;
}

namespace kestrin {

class FileExplorerRoot;

// The actions on one item of the file explorer: download it from iCloud,
// evict the device's copy, delete it, or export it to the file-sharing
// Documents folder. Each runs under a progress HUD; the delete closes the
// screen once done. A failure hides the HUD and shows what went wrong; the
// screen stays. Nothing outside the explorer's root is touched. Scene
// "FileActions" of "iCloudSettingStoryboard". Main thread.
class SettingiCloud_FileActionsViewController : public AdvancedTableViewController {
public:
    static constexpr const char* kCellIdentifier = "Cell";
    static constexpr const char* kDownloadTitle = "Download from iCloud";
    static constexpr const char* kEvictTitle = "Evict local copy";
    static constexpr const char* kDeleteTitle = "Delete";
    static constexpr const char* kExportTitle = "Export to File Sharing";
    static constexpr const char* kDownloadingText = "downloading";
    static constexpr const char* kEvictingText = "evicting..";
    static constexpr const char* kDeletingText = "Deleting";
    static constexpr const char* kExportingText = "Exporting";
    static constexpr const char* kErrorTitle = "Error";
    static constexpr double kFooterHeight = 180;

    SettingiCloud_FileActionsViewController();

    // ---- Set by the explorer before the view loads ----
    const std::filesystem::path& url() const { return url_; }
    void setUrl(std::filesystem::path url) { url_ = std::move(url); }
    void setExplorerRoot(std::shared_ptr<FileExplorerRoot> root) { root_ = std::move(root); }

    void viewDidLoad() override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                          const platform::NSIndexPath& indexPath) override;
    // Below the rows: the item's size, date and cloud attributes, one a line.
    std::shared_ptr<platform::UIView> tableViewViewForFooterInSection(platform::UITableView& tableView,
                                                                      long section) override;
    double tableViewHeightForFooterInSection(platform::UITableView&, long) override { return kFooterHeight; }
    std::string footerText() const;

    // The four rows.
    const std::shared_ptr<platform::UITableViewCell>& forceDownload() const { return forceDownload_; }
    const std::shared_ptr<platform::UITableViewCell>& evict() const { return evict_; }
    const std::shared_ptr<platform::UITableViewCell>& deleteCell() const { return delete_; }
    const std::shared_ptr<platform::UITableViewCell>& exportToiTunesSharing() const { return exportToiTunesSharing_; }
    const std::optional<std::string>& lastFailure() const { return lastFailure_; }

protected:
    long numberOfRowsOfContent(platform::UITableView&, long) override { return 4; }
    std::shared_ptr<platform::UITableViewCell> cellOfContent(platform::UITableView& tableView,
                                                             const platform::NSIndexPath& indexPath) override;

private:
    enum class Action { Download, Evict, Delete, Export };
    void run(Action action);
    void finish(const std::shared_ptr<platform::UIProgressHUD>& hud, Action action, bool done,
                const std::string& failure);

    std::filesystem::path url_;
    std::shared_ptr<FileExplorerRoot> root_;
    std::shared_ptr<platform::UITableViewCell> forceDownload_;
    std::shared_ptr<platform::UITableViewCell> evict_;
    std::shared_ptr<platform::UITableViewCell> delete_;
    std::shared_ptr<platform::UITableViewCell> exportToiTunesSharing_;
    std::optional<std::string> lastFailure_;
    bool working_ = false;
};

}  // namespace kestrin
