/*
 * Shows one folder as a table and lets the user step into subfolders, read property lists, and act
 * on, delete or create items. The disk is the source of truth: changes go through a root object
 * shared by the pushed explorers, and refreshData rereads the folder into the row array when the
 * view appears or the watcher reports a change. Row handlers turn an index path into a path
 * through itemAt, so a row that no longer exists is ignored. Folder and root have to be set before
 * the view loads, because viewDidLoad fills in whichever is missing and starts the watcher from
 * them.
 */
#include "ui/sync/SettingiCloud_FileExplorer.h"

#include "crypto/CryptoHelper.h"
#include "media/UIImage+Resize.h"
#include "platform/foundation/NSBundle.h"
#include "platform/graphics/UIImage.h"
#include "platform/log/DDLog.h"
#include "platform/ubiquity/UbiquitySyncAgent.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UIStoryboardSegue.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "sync/icloud-dropbox/FileExplorerRoot.h"
#include "ui/common/UIViewController+util.h"
#include "ui/sync/SettinIcloud_FileExplorerDetail.h"
#include "ui/sync/SettingiCloud_FileActionsViewController.h"
#include "ZMExtensions/UIViewController+Alerts.h"

namespace fs = std::filesystem;

namespace kestrin {

SettingiCloud_FileExplorer::SettingiCloud_FileExplorer(AgentLookup agent) : agent_(std::move(agent)) {}

SettingiCloud_FileExplorer::~SettingiCloud_FileExplorer() {
    // docWatcher() hands out shared pointers, so releasing the member alone need not end the
    // watcher; it is stopped explicitly. The pointer is null when the view never loaded or the
    // folder could not be watched.
    if (docWatcher_) docWatcher_->stop();
}

// Has to run before the storyboard is asked for these scenes. The agent lookup is copied into the
// explorer's factory, so explorers made from the storyboard use the same lookup as the caller.
void SettingiCloud_FileExplorer::registerScenes(AgentLookup agent) {
    platform::UIStoryboard::registerScene(kStoryboardName, kSceneIdentifier,
                                          [agent](platform::UIStoryboard&) -> std::shared_ptr<platform::UIViewController> {
                                              return std::make_shared<SettingiCloud_FileExplorer>(agent);
                                          });
    platform::UIStoryboard::registerScene(kStoryboardName, kActionsSceneIdentifier, [](platform::UIStoryboard&) {
        return std::make_shared<SettingiCloud_FileActionsViewController>();
    });
    platform::UIStoryboard::registerScene(kStoryboardName, kDetailSceneIdentifier, [](platform::UIStoryboard&) {
        return std::make_shared<SettinIcloud_FileExplorerDetail>();
    });
    // Both segues start at the explorer scene and are performed with an index path as sender;
    // prepareForSegue turns that path back into the item for the destination.
    platform::UIStoryboard::registerSegue(kStoryboardName, kActionsSegue, kSceneIdentifier,
                                          platform::UIStoryboardSegueKind::Show, kActionsSceneIdentifier);
    platform::UIStoryboard::registerSegue(kStoryboardName, kReadFileSegue, kSceneIdentifier,
                                          platform::UIStoryboardSegueKind::Show, kDetailSceneIdentifier);
}

void SettingiCloud_FileExplorer::viewDidLoad() {
    AdvancedTableViewController::viewDidLoad();
    // Opened without a folder (from the troubleshooting), it explores the container's root.
    if (pathContent_.empty())
        if (auto agent = agent_ ? agent_() : nullptr) pathContent_ = agent->containerURL();
    // A pushed explorer arrives with its parent's root and keeps it: opened on /A and then on
    // /A/B, the limit is still /A. Only an explorer without a root makes one, from pathContent_,
    // so the fallback to the container's URL has to come first.
    if (!root_) root_ = std::make_shared<FileExplorerRoot>(pathContent_, agent_ ? agent_() : nullptr);
    setTitle(pathContent_.filename().string());
    // Only a folder that resolves inside the root is watched. Otherwise, or when watching fails,
    // the screen still works but rereads the folder only when it appears or refreshData is called.
    if (auto folder = root_->resolvedInside(pathContent_)) {
        platform::Error error;
        docWatcher_ = platform::FolderWatcher::watchFolder(*folder, sharedAs<platform::FolderWatcherDelegate>(), &error);
        if (!docWatcher_) DDLogWarn("The explored folder is not watched: {}", error.localizedDescription());
    }
    auto add = std::make_shared<platform::UIBarButtonItem>(platform::UIBarButtonSystemItem::Add);
    // The action holds the controller weakly because the button goes into the controller's own
    // navigation item; a strong capture would form a cycle and the destructor would not run.
    std::weak_ptr<SettingiCloud_FileExplorer> weak = sharedAs<SettingiCloud_FileExplorer>();
    add->setTargetAction(weak, "addButtonPressed", [weak](platform::UIBarButtonItem&) {
        if (auto self = weak.lock()) self->addButtonPressed();
    });
    navigationItem()->setRightBarButtonItem(add);
    tableView()->setRowHeight(kRowHeight);
}

std::shared_ptr<platform::UIImage> SettingiCloud_FileExplorer::icon(const std::string& name) {
    // The index operator inserts an empty entry on first use, and the reference lets the resized
    // image be stored straight into it. An entry that stayed null is tried again at the next
    // request.
    auto& found = icons_[name];
    if (!found) {
        found = Resize::resizedImageWithContentMode(platform::UIImage::imageNamed(name),
                                                    platform::UIViewContentMode::ScaleAspectFit,
                                                    {kIconSize, kIconSize}, platform::CGInterpolationQuality::High);
    }
    return found;
}

void SettingiCloud_FileExplorer::viewWillAppear(bool animated) {
    AdvancedTableViewController::viewWillAppear(animated);
    // Picks up what the pushed screens changed, such as an item deleted from its actions screen,
    // even when no watcher is running.
    refreshData();
}

void SettingiCloud_FileExplorer::folderDidChange(platform::FolderWatcher&) { refreshData(); }

void SettingiCloud_FileExplorer::refreshData() {
    // A missing root or a folder that cannot be listed gives an empty list, not the old one. The
    // row count is read from this vector, so the table is reloaded right after it is replaced.
    urlFiles_ = root_ ? root_->urlFiles(pathContent_).value_or(std::vector<fs::path>{}) : std::vector<fs::path>{};
    if (auto table = tableView()) table->reloadData();
}

std::string SettingiCloud_FileExplorer::iconNameForURL(const FileExplorerRoot& root, const fs::path& url) {
    // The folder test comes first, as it does when a row is tapped, so picture and behaviour agree
    // for a folder whatever the property-list test says about its path.
    if (root.isFolder(url)) return kFolderIcon;
    if (FileExplorerRoot::isPropertyList(url)) return kPropertyListIcon;
    return kFileIcon;
}

// Maps a row to its path: with three items, rows 0 to 2 give a path, while -1 and 3 give none. The
// path is returned as a copy, so it stays valid when refreshData replaces the vector.
std::optional<fs::path> SettingiCloud_FileExplorer::itemAt(const platform::NSIndexPath& indexPath) const {
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(urlFiles_.size())) return std::nullopt;
    return urlFiles_[static_cast<size_t>(indexPath.row)];
}

std::shared_ptr<platform::UITableViewCell> SettingiCloud_FileExplorer::cellOfContent(
    platform::UITableView& tableView, const platform::NSIndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell)
        cell = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Subtitle, kCellIdentifier);
    const auto item = itemAt(indexPath);
    if (!item || !root_) return cell;
    // A dequeued cell may still show another row's item, so text, picture and accessory are set
    // again here, not only when the cell is created.
    cell->textLabel()->setText(item->filename().string());
    cell->detailTextLabel()->setText(root_->detailText(*item));
    cell->detailTextLabel()->setNumberOfLines(2);
    cell->imageView()->setImage(icon(iconNameForURL(*root_, *item)));
    cell->setAccessoryType(platform::UITableViewCellAccessoryType::DetailDisclosureButton);
    return cell;
}

void SettingiCloud_FileExplorer::tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                                                  const platform::NSIndexPath& indexPath) {
    const auto item = itemAt(indexPath);
    if (!item || !root_) return;
    if (root_->isFolder(*item)) {
        auto storyboard = platform::UIStoryboard::storyboardWithName(kStoryboardName);
        auto explorer = storyboard ? std::dynamic_pointer_cast<SettingiCloud_FileExplorer>(
                                         storyboard->instantiateViewControllerWithIdentifier(kSceneIdentifier))
                                   : nullptr;
        // Covers a storyboard that is missing or yields another type: the explorer is then built
        // directly with the same agent lookup.
        if (!explorer) explorer = std::make_shared<SettingiCloud_FileExplorer>(agent_);
        // Folder and root are handed over before the push loads the view. Without the root, the
        // new explorer would make the subfolder its own limit.
        explorer->setPathContent(*item);
        explorer->setExplorerRoot(root_);
        if (auto navigation = navigationController()) navigation->pushViewController(explorer, true);
    } else if (FileExplorerRoot::isPropertyList(*item)) {
        performSegueWithIdentifier(kReadFileSegue, indexPath);
    }
    // Reached for other files too; tapping one of those only clears the highlight, and its actions
    // stay available from the accessory button.
    tableView.deselectRowAtIndexPath(indexPath, true);
}

void SettingiCloud_FileExplorer::tableViewAccessoryButtonTappedForRowWithIndexPath(
    platform::UITableView&, const platform::NSIndexPath& indexPath) {
    performSegueWithIdentifier(kActionsSegue, indexPath);
}

void SettingiCloud_FileExplorer::prepareForSegue(platform::UIStoryboardSegue& segue, const platform::UISender& sender) {
    const auto indexPath = util::indexPathForSender(*this, sender);
    const auto item = indexPath ? itemAt(*indexPath) : std::nullopt;
    // A sender that leads to no current item passes nothing on, so the destination keeps its
    // defaults.
    if (!item) return;
    const auto& destination = segue.destinationViewController();
    if (segue.identifier() == kReadFileSegue) {
        if (auto detail = std::dynamic_pointer_cast<SettinIcloud_FileExplorerDetail>(destination)) {
            detail->setFileURL(*item);
            detail->setExplorerRoot(root_);
        }
    } else if (segue.identifier() == kActionsSegue) {
        if (auto actions = std::dynamic_pointer_cast<SettingiCloud_FileActionsViewController>(destination)) {
            actions->setUrl(*item);
            actions->setExplorerRoot(root_);
        }
    }
}

void SettingiCloud_FileExplorer::tableViewCommitEditingStyleForRowAtIndexPath(
    platform::UITableView&, platform::UITableViewCellEditingStyle style, const platform::NSIndexPath& indexPath) {
    // Deletion is the only edit handled; an insert request is ignored.
    if (style != platform::UITableViewCellEditingStyle::Delete) return;
    const auto item = itemAt(indexPath);
    if (!item || !root_) return;
    std::string failure;
    // The watcher's change call refreshes the list.
    if (!root_->removeItem(*item, &failure)) showFailure(failure);
}

void SettingiCloud_FileExplorer::addButtonPressed() {
    std::weak_ptr<SettingiCloud_FileExplorer> weak = sharedAs<SettingiCloud_FileExplorer>();
    auto sheet = platform::UIAlertController::alertControllerWithTitle(std::string(), std::nullopt,
                                                                       platform::UIAlertControllerStyle::ActionSheet);
    sheet->addAction(platform::UIAlertAction::actionWithTitle(kCreateTestTitle, platform::UIAlertActionStyle::Default,
                                                              [weak](platform::UIAlertAction&) {
                                                                  if (auto self = weak.lock())
                                                                      self->createFolderNamed(kTestFolderName);
                                                              }));
    sheet->addAction(platform::UIAlertAction::actionWithTitle(
        kCreateRandomTitle, platform::UIAlertActionStyle::Default, [weak](platform::UIAlertAction&) {
            // The identifier is drawn when the action is chosen, so repeated choices ask for
            // differently named folders, whereas the test action asks for the same name again.
            if (auto self = weak.lock()) self->createFolderNamed(CryptoHelper::getUUID());
        }));
    sheet->addAction(platform::UIAlertAction::actionWithTitle(platform::NSLocalizedString("Cancel"),
                                                              platform::UIAlertActionStyle::Cancel, nullptr));
    presentViewController(sheet, true);
}

// Creates the folder inside the one shown, not at the root. Success reloads nothing here; the new
// row appears with the next refreshData.
void SettingiCloud_FileExplorer::createFolderNamed(const std::string& name) {
    std::string failure;
    if (!root_ || !root_->createFolder(pathContent_, name, &failure)) showFailure(failure);
}

void SettingiCloud_FileExplorer::showFailure(const std::string& failure) {
    // Holds the latest failure, not the latest outcome: a later success does not clear it.
    lastFailure_ = failure;
    zm::showAlert(*this, platform::NSLocalizedString(kErrorTitle), failure);
}

}  // namespace kestrin
