#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/FolderWatcher.h"
#include "ui/common/AdvancedTableViewController.h"

namespace platform {
class UIImage;
class UbiquitySyncAgent;
}  // namespace platform

namespace kestrin {

class FileExplorerRoot;

// A diagnostic look into a folder of the device (the cloud container, as
// the iCloud troubleshooting opens it): one row per item (name; size, date
// and cloud attributes; a picture of its kind), kept current by a watcher of
// the folder. A folder row opens a new explorer on it, a property-list row
// opens its detail, the accessory button opens the item's actions; a swipe
// deletes the item (the watcher then refreshes the list); the add button
// creates a "TEST" folder or one named by a new identifier. Everything stays
// inside the folder the first explorer was opened on: the explorers pushed
// from it share its root. Failures are shown; the screen stays. Scene
// "FileExplorer" of "iCloudSettingStoryboard". Main thread.
class SettingiCloud_FileExplorer : public AdvancedTableViewController, public platform::FolderWatcherDelegate {
public:
    static constexpr const char* kStoryboardName = "iCloudSettingStoryboard";
    static constexpr const char* kSceneIdentifier = "FileExplorer";
    static constexpr const char* kActionsSceneIdentifier = "FileActions";
    static constexpr const char* kDetailSceneIdentifier = "FileExplorerDetail";
    static constexpr const char* kActionsSegue = "actions";
    static constexpr const char* kReadFileSegue = "readFile";
    static constexpr const char* kCellIdentifier = "Cell";
    static constexpr const char* kFolderIcon = "BackupIcon_Backup.png";
    static constexpr const char* kPropertyListIcon = "IconCategory_BlueNotePad.png";
    static constexpr const char* kFileIcon = "Icon_Encryption.png";
    static constexpr const char* kCreateTestTitle = "create Test Directory";
    static constexpr const char* kCreateRandomTitle = "create Random Directory";
    static constexpr const char* kTestFolderName = "TEST";
    static constexpr const char* kErrorTitle = "Error";
    static constexpr double kRowHeight = 72;
    static constexpr double kIconSize = 36;

    // The cloud container's sync agent, for explorers of its folders (none
    // when no account is signed in).
    using AgentLookup = std::function<std::shared_ptr<platform::UbiquitySyncAgent>()>;

    explicit SettingiCloud_FileExplorer(AgentLookup agent);
    ~SettingiCloud_FileExplorer() override;

    // Registers the explorer, its actions and its detail, and the segues
    // between them, in "iCloudSettingStoryboard".
    static void registerScenes(AgentLookup agent);

    // ---- Set by the opener before the view loads ----
    const std::filesystem::path& pathContent() const { return pathContent_; }
    void setPathContent(std::filesystem::path path) { pathContent_ = std::move(path); }
    // The root shared with the explorer that pushed this one; none: the
    // screen's own folder is the root.
    void setExplorerRoot(std::shared_ptr<FileExplorerRoot> root) { root_ = std::move(root); }
    const std::shared_ptr<FileExplorerRoot>& explorerRoot() const { return root_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void folderDidChange(platform::FolderWatcher& watcher) override;
    void refreshData();
    const std::vector<std::filesystem::path>& urlFiles() const { return urlFiles_; }
    const std::shared_ptr<platform::FolderWatcher>& docWatcher() const { return docWatcher_; }

    static std::string iconNameForURL(const FileExplorerRoot& root, const std::filesystem::path& url);
    void addButtonPressed();
    void createFolderNamed(const std::string& name);
    const std::optional<std::string>& lastFailure() const { return lastFailure_; }

    void tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                          const platform::NSIndexPath& indexPath) override;
    void tableViewAccessoryButtonTappedForRowWithIndexPath(platform::UITableView& tableView,
                                                          const platform::NSIndexPath& indexPath) override;
    bool tableViewCanEditRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override { return true; }
    void tableViewCommitEditingStyleForRowAtIndexPath(platform::UITableView& tableView,
                                                      platform::UITableViewCellEditingStyle style,
                                                      const platform::NSIndexPath& indexPath) override;
    void prepareForSegue(platform::UIStoryboardSegue& segue, const platform::UISender& sender) override;

protected:
    long numberOfRowsOfContent(platform::UITableView&, long) override { return static_cast<long>(urlFiles_.size()); }
    std::shared_ptr<platform::UITableViewCell> cellOfContent(platform::UITableView& tableView,
                                                             const platform::NSIndexPath& indexPath) override;

private:
    std::optional<std::filesystem::path> itemAt(const platform::NSIndexPath& indexPath) const;
    void showFailure(const std::string& failure);
    // The icon of that name at the size of a row, made once.
    std::shared_ptr<platform::UIImage> icon(const std::string& name);

    AgentLookup agent_;
    std::filesystem::path pathContent_;
    std::shared_ptr<FileExplorerRoot> root_;
    std::vector<std::filesystem::path> urlFiles_;
    std::shared_ptr<platform::FolderWatcher> docWatcher_;
    std::optional<std::string> lastFailure_;
    std::map<std::string, std::shared_ptr<platform::UIImage>> icons_;
};

}  // namespace kestrin
