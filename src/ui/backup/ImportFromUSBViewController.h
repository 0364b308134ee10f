#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "items/DocumentType.h"
#include "platform/foundation/FolderWatcher.h"
#include "ui/common/AdvancedTableViewController.h"

namespace platform {
class UIBarButtonItem;
class UIImage;
class UILabel;
class UIProgressView;
class UIView;
}  // namespace platform

namespace kestrin {

class CategoryInteractionController;
class ItemInterationController;

// Turns files copied into the file-sharing Documents folder into new items of
// a category: the importable files (every document type but backups and the
// unsupported type) listed by type, then by name, following the folder while
// it changes; the user selects some or all and "Add" imports them one after
// the other, in name order, under a progress bar. Each item is titled with
// its file name and takes the file into the vault, so it leaves the folder. A
// file that cannot be imported does not stop the others: at the end a
// "Notice" tells how many of the selected files were imported and names the
// ones that were not. The screen closes when the import ends. Main thread.
class ImportFromUSBViewController : public AdvancedTableViewController, public platform::FolderWatcherDelegate {
public:
    static constexpr const char* kCellIdentifier = "Cell";
    static constexpr const char* kSelectAllTitle = "Select All";
    static constexpr const char* kSelectNoneTitle = "Select None";
    static constexpr const char* kAddTitle = "Add";
    static constexpr const char* kNoSelectionTitle = "Select Items";
    static constexpr const char* kOneSelectedTitle = "1 item selected";
    static constexpr const char* kSelectedFormat = "%d items selected";
    static constexpr const char* kImportingText = "importing ...";
    static constexpr const char* kImportedText = "imported";
    static constexpr const char* kNoFileText =
        "Copy files into Kestrin's Documents folder from your computer to import them here.";
    static constexpr const char* kPickCategoryTitle = "Select a category";
    static constexpr const char* kNoticeTitle = "Notice";
    static constexpr const char* kReportFormat = "%d of %d files imported.";
    static constexpr const char* kFailedHeading = "Not imported:";
    static constexpr const char* kRemoveFileContext = "remove file";
    static constexpr double kFirstImportDelay = 0.1;
    // Files are committed in batches of at most this many files and bytes
    // (a larger file goes alone), so the progress moves between batches.
    static constexpr size_t kBatchFileCount = 16;
    static constexpr std::uintmax_t kBatchBytes = 256ull << 20;
    static constexpr int32_t kPickerSmartViewType = 2;

    // What the item creation screen hands over: the category that receives the items.
    struct CreationContext {
        std::shared_ptr<CategoryInteractionController> catIC;
    };

    // Registers the scene in the creation screen's storyboard.
    static void registerScene(const std::string& storyboardName);

    ImportFromUSBViewController();
    ~ImportFromUSBViewController() override;

    void setCreationContext(CreationContext context) { creationContext_ = std::move(context); }
    const CreationContext& creationContext() const { return creationContext_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    platform::UIInterfaceOrientationMask supportedInterfaceOrientations() override;

    // ---- The folder ----
    void folderDidChange(platform::FolderWatcher& watcher) override;
    void refreshData();
    const std::vector<DocumentType>& fileTypes() const { return fileTypes_; }
    std::vector<std::filesystem::path> filesOfType(const DocumentType& type) const;
    size_t totalNumberOfFileImportable() const;
    static bool docTypeCanBeImported(const DocumentType& type);

    // ---- Selection ----
    const std::vector<std::filesystem::path>& selectedItems() const { return selectedItems_; }
    void selectAllButtonPressed();
    void selectNoneButtonPressed();
    // The title and toolbar for n selected out of the total.
    void refreshToolBarWithNItemsSelectedOutOf(size_t selected, size_t total);
    std::string titleForSelection(size_t selected) const;
    const std::shared_ptr<platform::UIBarButtonItem>& selectAllBarItem() const { return selectAllBarItem_; }
    const std::shared_ptr<platform::UIBarButtonItem>& selectNoneBarItem() const { return selectNoneBarItem_; }
    const std::shared_ptr<platform::UIBarButtonItem>& importBarItem() const { return importBarItem_; }

    // ---- Import ----
    void importButtonPressed();
    void processImport();
    bool isImporting() const { return isImporting_; }
    bool mustStopImporting() const { return mustStopImporting_; }
    const std::vector<std::filesystem::path>& importedItems() const { return importedItems_; }
    const std::vector<std::filesystem::path>& failedItems() const { return failedItems_; }
    // The end-of-import report for n imported of a total, naming the failures.
    static std::string reportMessage(size_t imported, size_t total,
                                     const std::vector<std::filesystem::path>& failed);

    void tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                          const platform::NSIndexPath& indexPath) override;
    bool tableViewCanEditRowAtIndexPath(platform::UITableView& tableView, const platform::NSIndexPath& indexPath) override;
    void tableViewCommitEditingStyleForRowAtIndexPath(platform::UITableView& tableView,
                                                      platform::UITableViewCellEditingStyle style,
                                                      const platform::NSIndexPath& indexPath) override;

protected:
    long numberOfSectionsOfContent(platform::UITableView&) override;
    long numberOfRowsOfContent(platform::UITableView&, long section) override;
    std::shared_ptr<platform::UITableViewCell> cellOfContent(platform::UITableView& tableView,
                                                             const platform::NSIndexPath& indexPath) override;
    std::optional<std::string> titleForHeaderOfContent(platform::UITableView&, long section) override;

private:
    std::optional<std::filesystem::path> fileAt(const platform::NSIndexPath& indexPath) const;
    // The document icon of the extension at the size of a row, made once.
    std::shared_ptr<platform::UIImage> iconForExtension(const std::string& extension);
    void setLayoutInImportingMode(bool importing);
    void refreshToolBar();
    // Takes the next files of the selection as the importing batch.
    void importItemLastItem();
    void commitImportingItems();
    // Moves the batch out of the selection: the committed files to the
    // imported ones, the others to the failed ones; then the next batch.
    void batchHasBeenImported(const std::set<std::filesystem::path>& committed);
    void stopImporting();
    bool targetIsCategoryPicker() const;

    CreationContext creationContext_;
    std::shared_ptr<platform::FolderWatcher> docWatcher_;
    std::vector<DocumentType> fileTypes_;
    std::map<std::string, std::vector<std::filesystem::path>> filePathByType_;
    std::vector<std::filesystem::path> selectedItems_;
    std::vector<std::filesystem::path> importingItems_;
    std::vector<std::filesystem::path> importedItems_;
    std::vector<std::filesystem::path> failedItems_;
    bool isImporting_ = false;
    bool mustStopImporting_ = false;
    size_t totalNbToImport_ = 0;
    std::shared_ptr<ItemInterationController> lastItemICImported_;
    std::shared_ptr<platform::UIProgressView> progressView_;
    std::shared_ptr<platform::UIBarButtonItem> selectAllBarItem_;
    std::shared_ptr<platform::UIBarButtonItem> selectNoneBarItem_;
    std::shared_ptr<platform::UIBarButtonItem> importBarItem_;
    std::shared_ptr<platform::UIView> tableViewHeader_;
    std::shared_ptr<platform::UILabel> noFileLabel_;
    std::map<std::string, std::shared_ptr<platform::UIImage>> icons_;
};

}  // namespace kestrin
