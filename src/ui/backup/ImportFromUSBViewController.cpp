/*
 * Lists the importable files of the public Documents folder by type, lets the user select or
 * delete them, and turns the selection into items of a category. An import is a loop over the main
 * queue: processImport sorts the selection, importItemLastItem takes a batch from its end,
 * commitImportingItems saves it, and batchHasBeenImported removes it from the selection and
 * schedules the next pass or ends the import. Until stopImporting runs, isImporting_ blocks
 * selection, deletion and folder refreshes, so the rows stay put while files leave the folder. The
 * selection doubles as the work queue, which is why its order matters during an import.
 */
#include "ui/backup/ImportFromUSBViewController.h"

#include <algorithm>
#include <set>
#include <system_error>

#include "backup/FolderWatcher+Listing.h"
#include "common/DoorNotifications.h"
#include "items/CategoryInteractionController.h"
#include "items/ItemBatchCommit.h"
#include "items/ItemICFactory.h"
#include "items/ItemInterationController.h"
#include "media/UIImage+Resize.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/graphics/UIImage.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIProgressView.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UIToolbar.h"
#include "settings/TimePickerModel.h"
#include "settings/UIFont+kestrin.h"
#include "store/EncFileManagement.h"
#include "store/ErrorManagement.h"
#include "store/NSURL+file_information.h"
#include "ui/common/SelectableImageView.h"
#include "ui/common/UIWindow+Utils.h"
#include "ui/edit/CategoryPickerTableViewController.h"
#include "ui/edit/CreateNewCardViewController.h"

namespace fs = std::filesystem;

namespace kestrin {

namespace {

constexpr double kAccessorySize = 60;
constexpr double kProgressWidth = 300;
constexpr double kIconSize = 36;

// Paths are compared as they are spelled, not by the file they lead to. The selection matches the
// listing only because its paths are taken from that listing.
bool contains(const std::vector<fs::path>& list, const fs::path& file) {
    return std::find(list.begin(), list.end(), file) != list.end();
}

// The format with each "%d" replaced by the next number, in order.
std::string fillCounts(std::string format, std::initializer_list<size_t> counts) {
    size_t at = 0;
    for (const size_t count : counts) {
        // The search resumes behind the text just inserted, so an earlier number is not scanned
        // again. With \"%d of %d\" and the counts 2 and 5 the result is \"2 of 5\". Surplus counts
        // are dropped and surplus placeholders stay as they are.
        at = format.find("%d", at);
        if (at == std::string::npos) break;
        const std::string text = std::to_string(count);
        format.replace(at, 2, text);
        at += text.size();
    }
    return format;
}

void removeFrom(std::vector<fs::path>& list, const fs::path& file) {
    list.erase(std::remove(list.begin(), list.end(), file), list.end());
}

}  // namespace

void ImportFromUSBViewController::registerScene(const std::string& storyboardName) {
    platform::UIStoryboard::registerScene(
        storyboardName, CreateNewCardViewController::kImportFromUSBScene,
        [](platform::UIStoryboard&) { return std::make_shared<ImportFromUSBViewController>(); });
}

ImportFromUSBViewController::ImportFromUSBViewController()
    : AdvancedTableViewController(platform::UITableViewStyle::Grouped) {}

ImportFromUSBViewController::~ImportFromUSBViewController() {
    // The watcher exists only if the folder could be watched when the view loaded, hence the
    // check.
    if (docWatcher_) docWatcher_->stop();
}

void ImportFromUSBViewController::viewDidLoad() {
    AdvancedTableViewController::viewDidLoad();
    tableView()->separatorColor = platform::UIColor::lightGrayColor();
    importedItems_.clear();
    importingItems_.clear();
    selectedItems_.clear();

    // The screen owns its bar items, so their handlers hold it weakly. A strong capture would form
    // a cycle and the destructor, which stops the watcher, would not run.
    std::weak_ptr<ImportFromUSBViewController> weakSelf = sharedAs<ImportFromUSBViewController>();
    selectAllBarItem_ = std::make_shared<platform::UIBarButtonItem>(platform::NSLocalizedString(kSelectAllTitle),
                                                                    platform::UIBarButtonItemStyle::Plain);
    selectAllBarItem_->setTargetAction(weakSelf, "selectAllButtonPressed", [weakSelf](platform::UIBarButtonItem&) {
        if (auto self = weakSelf.lock()) self->selectAllButtonPressed();
    });
    selectNoneBarItem_ = std::make_shared<platform::UIBarButtonItem>(platform::NSLocalizedString(kSelectNoneTitle),
                                                                     platform::UIBarButtonItemStyle::Plain);
    selectNoneBarItem_->setTargetAction(weakSelf, "selectNoneButtonPressed", [weakSelf](platform::UIBarButtonItem&) {
        if (auto self = weakSelf.lock()) self->selectNoneButtonPressed();
    });
    importBarItem_ = std::make_shared<platform::UIBarButtonItem>(platform::NSLocalizedString(kAddTitle),
                                                                 platform::UIBarButtonItemStyle::Done);
    importBarItem_->setTargetAction(weakSelf, "importButtonPressed", [weakSelf](platform::UIBarButtonItem&) {
        if (auto self = weakSelf.lock()) self->importButtonPressed();
    });

    tableViewHeader_ = std::make_shared<platform::UIView>(platform::CGRectMake(0, 0, view()->bounds().size.width, 200));
    noFileLabel_ = std::make_shared<platform::UILabel>(platform::CGRectMake(20, 20, view()->bounds().size.width - 40, 160));
    noFileLabel_->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth);
    noFileLabel_->setNumberOfLines(0);
    noFileLabel_->setTextAlignment(platform::NSTextAlignment::Center);
    noFileLabel_->setTextColor(platform::UIColor::grayColor());
    noFileLabel_->setText(platform::NSLocalizedString(kNoFileText));
    tableViewHeader_->addSubview(noFileLabel_);

    if (auto documents = EncFileManagement::dirPublicDocument()) {
        std::error_code code;
        // The folder is created first so that there is something to watch. The error code is
        // ignored here: if watching then fails, the screen still works and merely misses changes
        // made while it is open.
        fs::create_directories(*documents, code);
        platform::Error error;
        docWatcher_ = platform::FolderWatcher::watchFolder(*documents, sharedAs<platform::FolderWatcherDelegate>(), &error);
        if (!docWatcher_) DDLogWarn("the Documents folder is not watched: {}", error.localizedDescription());
    }
    // Comes after the bar items and the header exist, because the refresh enables the former and
    // may install the latter.
    refreshData();

    auto navigation = navigationController();
    // As the first screen of its navigation controller it has no back button, so it gets a Cancel
    // item. When pushed onto another screen it keeps the normal way back.
    if (navigation && !navigation->viewControllers().empty() && navigation->viewControllers().front().get() == this) {
        auto cancel = std::make_shared<platform::UIBarButtonItem>(platform::UIBarButtonSystemItem::Cancel);
        cancel->setTargetAction(weakSelf, "dismiss", [weakSelf](platform::UIBarButtonItem&) {
            if (auto self = weakSelf.lock()) self->dismiss();
        });
        navigationItem()->setLeftBarButtonItem(cancel);
    }
}

void ImportFromUSBViewController::viewWillAppear(bool animated) {
    AdvancedTableViewController::viewWillAppear(animated);
    const auto bounds = view()->bounds();
    // The header fills the view apart from 44 points, so the text for an empty folder gets the
    // whole screen. A height of 600 gives 556, and a height of 30 gives 0 instead of a negative
    // value.
    tableViewHeader_->setFrame(platform::CGRectMake(0, 0, bounds.size.width, std::max(0.0, bounds.size.height - 44)));
    if (auto navigation = navigationController()) {
        navigation->setToolbarHidden(false, animated);
        auto toolbar = navigation->toolbar();
        toolbar->setTranslucent(false);
        toolbar->setBackgroundColor(platform::UIColor::whiteColor());
        toolbar->barTintColor = platform::UIColor::whiteColor();
    }
    setLayoutInImportingMode(false);
}

// Leaving the screen does not interrupt a batch being saved. It only sets a flag, which
// batchHasBeenImported reads after the batch and which then ends the import. processImport clears
// the flag again when an import starts.
void ImportFromUSBViewController::viewWillDisappear(bool animated) {
    AdvancedTableViewController::viewWillDisappear(animated);
    if (auto navigation = navigationController()) navigation->setToolbarHidden(true, animated);
    // The category picker shown over the screen does not stop the import.
    mustStopImporting_ = !targetIsCategoryPicker();
}

platform::UIInterfaceOrientationMask ImportFromUSBViewController::supportedInterfaceOrientations() {
    return platform::UIInterfaceOrientationMaskPortrait;
}

// True while the creation context still holds the smart view that stands for \"ask the user\".
// Once a category was picked, it is false.
bool ImportFromUSBViewController::targetIsCategoryPicker() const {
    const auto& category = creationContext_.catIC;
    return category && category->isSmartView() && category->smartViewType() == kPickerSmartViewType;
}

// ---- The folder ----

void ImportFromUSBViewController::folderDidChange(platform::FolderWatcher&) {
    // Changes during an import are ignored: the import itself takes files out of the folder, and a
    // refresh would remove their rows and rebuild the selection that serves as its queue.
    if (!isImporting_) refreshData();
}

bool ImportFromUSBViewController::docTypeCanBeImported(const DocumentType& type) {
    return !type.isBackup() && !type.isNotSupported();
}

// Rebuilds the sections and the files by type from the folder, then trims the selection to match.
// Without a Documents folder both lists stay empty and the header with the explanation is shown.
void ImportFromUSBViewController::refreshData() {
    fileTypes_.clear();
    filePathByType_.clear();
    const auto documents = EncFileManagement::dirPublicDocument();
    if (documents) {
        for (const auto& type : Listing::documentTypesAtPath(*documents)) {
            // Types left out here get no section, so their files can be neither selected nor
            // counted in the total that the toolbar uses.
            if (!docTypeCanBeImported(type)) continue;
            fileTypes_.push_back(type);
            filePathByType_[type.key()] = Listing::urlFileOfDocumentTypeAtPath(*documents, type);
        }
    }
    // The selection keeps only files still there.
    std::vector<fs::path> still;
    for (const auto& file : selectedItems_) {
        for (const auto& [key, files] : filePathByType_) {
            if (contains(files, file)) {
                still.push_back(file);
                // One match is enough. Stopping here keeps a file from entering the selection
                // twice should two types list it.
                break;
            }
        }
    }
    selectedItems_ = std::move(still);
    auto table = tableView();
    // The header appears only when there is nothing to list, and the separator lines go with it.
    // Both are restored as soon as a file turns up.
    if (fileTypes_.empty() && !isImporting_) {
        table->setTableHeaderView(tableViewHeader_);
        table->separatorStyle = platform::UITableViewCellSeparatorStyle::None;
    } else {
        table->setTableHeaderView(nullptr);
        table->separatorStyle = platform::UITableViewCellSeparatorStyle::SingleLine;
    }
    table->reloadData();
    refreshToolBar();
}

std::vector<fs::path> ImportFromUSBViewController::filesOfType(const DocumentType& type) const {
    const auto found = filePathByType_.find(type.key());
    return found == filePathByType_.end() ? std::vector<fs::path>{} : found->second;
}

size_t ImportFromUSBViewController::totalNumberOfFileImportable() const {
    size_t total = 0;
    for (const auto& [key, files] : filePathByType_) total += files.size();
    return total;
}

std::shared_ptr<platform::UIImage> ImportFromUSBViewController::iconForExtension(const std::string& extension) {
    const std::string name = Listing::thumbnailIconForPathExtension(extension);
    // The cache is keyed by icon name, not by extension, so extensions with the same icon share
    // one resized image. The reference stores the new image straight into the map, and an entry
    // that is still null is tried again on the next call.
    auto& icon = icons_[name];
    if (!icon) {
        icon = Resize::resizedImageWithContentMode(platform::UIImage::imageNamed(name),
                                                   platform::UIViewContentMode::ScaleAspectFit,
                                                   {kIconSize, kIconSize}, platform::CGInterpolationQuality::High);
    }
    return icon;
}

// Maps a table position to its file: the section selects the type, the row the file within it.
// Positions outside the current lists give nullopt, which callers must handle, since the lists can
// shrink between a refresh and a tap.
std::optional<fs::path> ImportFromUSBViewController::fileAt(const platform::NSIndexPath& indexPath) const {
    if (indexPath.section < 0 || indexPath.section >= static_cast<long>(fileTypes_.size())) return std::nullopt;
    const auto files = filesOfType(fileTypes_[static_cast<size_t>(indexPath.section)]);
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(files.size())) return std::nullopt;
    return files[static_cast<size_t>(indexPath.row)];
}

// ---- Table ----

long ImportFromUSBViewController::numberOfSectionsOfContent(platform::UITableView&) {
    return static_cast<long>(fileTypes_.size());
}

long ImportFromUSBViewController::numberOfRowsOfContent(platform::UITableView&, long section) {
    if (section < 0 || section >= static_cast<long>(fileTypes_.size())) return 0;
    return static_cast<long>(filesOfType(fileTypes_[static_cast<size_t>(section)]).size());
}

std::optional<std::string> ImportFromUSBViewController::titleForHeaderOfContent(platform::UITableView&, long section) {
    // With a single type the heading would add nothing, so titles start at two types. A section
    // holding one file uses the singular description, a section holding two or more the plural.
    if (fileTypes_.size() < 2 || section < 0 || section >= static_cast<long>(fileTypes_.size())) return std::nullopt;
    const auto& type = fileTypes_[static_cast<size_t>(section)];
    return filesOfType(type).size() < 2 ? type.localizedSingularDescription() : type.localizedPluralDescription();
}

std::shared_ptr<platform::UITableViewCell> ImportFromUSBViewController::cellOfContent(
    platform::UITableView& tableView, const platform::NSIndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) {
        cell = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Subtitle,
                                                           std::string(kCellIdentifier));
    }
    const auto file = fileAt(indexPath);
    if (!file) return cell;
    cell->textLabel()->setText(file->filename().string());
    cell->textLabel()->setFont(customBody());
    cell->detailTextLabel()->setFont(customCaption1());
    // The extension comes with its dot, so \".pdf\" becomes \"pdf\". A name without an extension
    // must be caught first, because substr(1) throws on an empty string.
    const std::string extension = file->extension().empty() ? std::string() : file->extension().string().substr(1);
    cell->imageView()->setImage(iconForExtension(extension));

    int style = SelectableImageView::Unselected;
    std::optional<std::string> detail;
    // The order of these tests matters. A file being imported is still in the selection until its
    // batch is done, so testing the selection first would show it as merely selected. Files
    // waiting for a later batch do show as selected.
    if (contains(importingItems_, *file)) {
        style = SelectableImageView::InProgress;
        detail = platform::NSLocalizedString(kImportingText);
    } else if (contains(importedItems_, *file)) {
        style = SelectableImageView::SelectedAlternate;
        detail = platform::NSLocalizedString(kImportedText);
    } else {
        if (contains(selectedItems_, *file)) style = SelectableImageView::Selected;
        detail = file_information::localizedSize(*file);
    }
    cell->detailTextLabel()->setText(detail);
    auto accessory = std::make_shared<SelectableImageView>(platform::CGRectMake(0, 0, kAccessorySize, kAccessorySize));
    accessory->setContentMode(platform::UIViewContentMode::Center);
    accessory->setNoWhiteBackgroundInSelection(true);
    accessory->activateSelectionWithStyle(style);
    cell->setAccessoryView(accessory);
    return cell;
}

void ImportFromUSBViewController::tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                                                   const platform::NSIndexPath& indexPath) {
    // The table's own highlight is dropped at once, because the selection lives in selectedItems_
    // and is drawn by the accessory view.
    tableView.deselectRowAtIndexPath(indexPath, false);
    if (isImporting_) return;
    const auto file = fileAt(indexPath);
    if (!file) return;
    if (contains(selectedItems_, *file)) removeFrom(selectedItems_, *file);
    else selectedItems_.push_back(*file);
    tableView.reloadRowsAtIndexPaths({indexPath}, platform::UITableViewRowAnimation::None);
    refreshToolBar();
}

bool ImportFromUSBViewController::tableViewCanEditRowAtIndexPath(platform::UITableView&,
                                                                 const platform::NSIndexPath&) {
    return !isImporting_;
}

void ImportFromUSBViewController::tableViewCommitEditingStyleForRowAtIndexPath(
    platform::UITableView&, platform::UITableViewCellEditingStyle style, const platform::NSIndexPath& indexPath) {
    if (style != platform::UITableViewCellEditingStyle::Delete || isImporting_) return;
    const auto file = fileAt(indexPath);
    if (!file) return;
    std::error_code code;
    // Removes a folder with its contents as well as a plain file. A file that has already vanished
    // is not an error, so the refresh below simply drops its row. On a real error the list and the
    // selection stay unchanged.
    fs::remove_all(*file, code);
    if (code) {
        ErrorManagement::displayCriticalError(
            platform::Error::withDescription("NSCocoaErrorDomain", code.value(), code.message()), kRemoveFileContext);
        return;
    }
    removeFrom(selectedItems_, *file);
    refreshData();
}

// ---- Selection and toolbar ----

std::string ImportFromUSBViewController::titleForSelection(size_t selected) const {
    // Zero and one have texts of their own, and the format with a number is used from two on.
    if (selected == 0) return platform::NSLocalizedString(kNoSelectionTitle);
    if (selected == 1) return platform::NSLocalizedString(kOneSelectedTitle);
    return fillCounts(platform::NSLocalizedString(kSelectedFormat), {selected});
}

void ImportFromUSBViewController::refreshToolBar() {
    refreshToolBarWithNItemsSelectedOutOf(selectedItems_.size(), totalNumberOfFileImportable());
}

void ImportFromUSBViewController::refreshToolBarWithNItemsSelectedOutOf(size_t selected, size_t total) {
    // During an import the toolbar holds the progress bar and the title says so. Returning here
    // keeps both from being overwritten.
    if (isImporting_) return;
    setTitle(titleForSelection(selected));
    auto flexible = std::make_shared<platform::UIBarButtonItem>(platform::UIBarButtonSystemItem::FlexibleSpace);
    std::shared_ptr<platform::UIBarButtonItem> left = selectAllBarItem_;
    // The left button depends on how much is selected. With three files listed, none selected
    // offers Select All and disables the import button, one or two keep Select All and enable it,
    // and three switch to Select None. With no file listed, Select All is disabled too.
    if (selected == 0) {
        selectAllBarItem_->setEnabled(total > 0);
        importBarItem_->setEnabled(false);
    } else if (selected == total) {
        left = selectNoneBarItem_;
        selectNoneBarItem_->setEnabled(true);
        importBarItem_->setEnabled(true);
    } else {
        selectAllBarItem_->setEnabled(true);
        importBarItem_->setEnabled(true);
    }
    if (auto navigation = navigationController()) navigation->toolbar()->setItems({left, flexible, importBarItem_});
}

void ImportFromUSBViewController::selectAllButtonPressed() {
    // Starting from an empty list avoids duplicates of files already selected, which would make
    // the count differ from the total.
    selectedItems_.clear();
    for (const auto& type : fileTypes_)
        for (const auto& file : filesOfType(type)) selectedItems_.push_back(file);
    tableView()->reloadData();
    refreshToolBar();
}

void ImportFromUSBViewController::selectNoneButtonPressed() {
    selectedItems_.clear();
    tableView()->reloadData();
    refreshToolBar();
}

// Switches between the selection toolbar and the progress toolbar. Leaving the importing layout
// relies on refreshToolBar, which does nothing while isImporting_ is set, so that flag has to be
// cleared before this is called with false.
void ImportFromUSBViewController::setLayoutInImportingMode(bool importing) {
    tableView()->setUserInteractionEnabled(!importing);
    navigationItem()->setHidesBackButton(importing);
    auto navigation = navigationController();
    if (!importing) {
        navigationItem()->setRightBarButtonItem(nullptr);
        refreshToolBar();
        return;
    }
    // Each import gets a new progress view starting at zero. It is kept as a member because
    // batchHasBeenImported moves it forward, and the flexible spaces on both sides centre it.
    progressView_ = std::make_shared<platform::UIProgressView>(platform::UIProgressViewStyle::Bar);
    progressView_->setFrame(platform::CGRectMake(0, 0, kProgressWidth, 2));
    progressView_->setProgress(0);
    auto progressItem = std::make_shared<platform::UIBarButtonItem>(progressView_);
    auto flexible = std::make_shared<platform::UIBarButtonItem>(platform::UIBarButtonSystemItem::FlexibleSpace);
    auto flexibleRight = std::make_shared<platform::UIBarButtonItem>(platform::UIBarButtonSystemItem::FlexibleSpace);
    if (navigation) navigation->toolbar()->setItems({flexible, progressItem, flexibleRight});
    setTitle(platform::NSLocalizedString(kImportingText));
    navigationItem()->setRightBarButtonItem(std::make_shared<platform::UIBarButtonItem>(activityView()));
}

// ---- Import ----

void ImportFromUSBViewController::importButtonPressed() {
    platform::assertMainQueue();
    if (isImporting_ || selectedItems_.empty()) return;
    // With a real category in the creation context the import starts directly. Otherwise the
    // picker is shown first and its answer starts the import.
    if (!targetIsCategoryPicker()) {
        processImport();
        return;
    }
    auto picker = CategoryPickerTableViewController::pickerController();
    if (!picker) return;
    picker->setTitle(platform::NSLocalizedString(kPickCategoryTitle));
    std::weak_ptr<ImportFromUSBViewController> weakSelf = sharedAs<ImportFromUSBViewController>();
    picker->setSelectedBlock([weakSelf](CategoryPickerTableViewController& chosenFrom,
                                        const CategoryPickerTableViewController::CategoryIC& category) {
        auto self = weakSelf.lock();
        if (!self) return;
        auto navigation = chosenFrom.navigationController();
        // Runs once the picker has been dismissed, so the import does not start underneath it. The
        // screen is locked again from its weak pointer, as it may have gone during the animation.
        auto proceed = [weakSelf, category] {
            auto again = weakSelf.lock();
            if (!again) return;
            auto context = again->creationContext_;
            context.catIC = category;
            // From here on targetIsCategoryPicker is false, so leaving the screen now stops the
            // import after the current batch.
            again->creationContext_ = context;
            again->processImport();
        };
        if (navigation) navigation->dismissViewControllerAnimated(true, proceed);
        else chosenFrom.dismissViewControllerAnimated(true, proceed);
    });
    presentViewController(std::make_shared<platform::UINavigationController>(picker), true);
}

void ImportFromUSBViewController::processImport() {
    // Checked again although the button handler did so, because the picker lies between the two
    // and the folder may have changed meanwhile. The code below calls back() on the selection,
    // which must not be empty.
    if (isImporting_ || selectedItems_.empty()) return;
    isImporting_ = true;
    mustStopImporting_ = false;
    if (docWatcher_) docWatcher_->stop();
    // Recorded before the selection is drained. It remains the fixed total for both the progress
    // and the final report.
    totalNbToImport_ = selectedItems_.size();
    failedItems_.clear();
    importedItems_.clear();
    setLayoutInImportingMode(true);
    // Taken from the end, so the files go in ascending name order.
    std::sort(selectedItems_.begin(), selectedItems_.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename().string() > b.filename().string(); });
    // Marks the first file as importing before the delay, so the table shows activity at once. The
    // real batch is put together in importItemLastItem.
    importingItems_ = {selectedItems_.back()};
    tableView()->reloadData();
    std::weak_ptr<ImportFromUSBViewController> weakSelf = sharedAs<ImportFromUSBViewController>();
    platform::DispatchQueue::main()->after(kFirstImportDelay, [weakSelf] {
        if (auto self = weakSelf.lock()) self->importItemLastItem();
    });
}

void ImportFromUSBViewController::importItemLastItem() {
    // Posted on every pass, so a long import repeats it before each batch.
    platform::NSNotificationCenter::defaultCenter().postNotificationName(kResetIdleTimerNotification);
    if (selectedItems_.empty()) {
        stopImporting();
        return;
    }
    // The next files in name order, up to the batch's bounds (at least one).
    importingItems_.clear();
    std::uintmax_t bytes = 0;
    // Walks from the end, which is the start in name order. With a limit of 100 bytes and files of
    // 60, 30 and 20, the first two make 90 and the third would make 110, so it opens the next
    // batch. The loop breaks instead of skipping to a smaller file, because the batch must be the
    // unbroken tail of the selection that batchHasBeenImported pops.
    for (auto file = selectedItems_.rbegin(); file != selectedItems_.rend(); ++file) {
        if (importingItems_.size() >= kBatchFileCount) break;
        std::error_code error;
        // Anything but a regular file counts as 0 bytes. file_size returns the largest possible
        // value on failure, so the error is checked before the size is added, or the sum would
        // wrap around.
        const std::uintmax_t size = fs::is_regular_file(*file, error) ? fs::file_size(*file, error) : 0;
        if (!importingItems_.empty() && bytes + (error ? 0 : size) > kBatchBytes) break;
        importingItems_.push_back(*file);
        bytes += error ? 0 : size;
    }
    tableView()->reloadData();
    // Committed on the next pass, once the rows show them as importing.
    std::weak_ptr<ImportFromUSBViewController> weakSelf = sharedAs<ImportFromUSBViewController>();
    platform::DispatchQueue::main()->async([weakSelf] {
        if (auto self = weakSelf.lock()) self->commitImportingItems();
    });
}

void ImportFromUSBViewController::commitImportingItems() {
    // The batch's documents become durable together and their records are
    // saved in one transaction; each file is still stored whole or not at
    // all, and leaves the folder only once its item is saved.
    // The items are made as the batch draws them.
    auto next = importingItems_.begin();
    // Leads from an item back to its file by address. emplace does not replace an existing key, so
    // an entry outliving its item could credit a new item at the same address to the wrong file.
    std::map<const ItemInterationController*, fs::path> fileOfItem;
    // Hands out one item per call and remembers its place in the batch through next. A file from
    // which no item can be made is passed over, and null marks the end of the batch. Such a file
    // never reaches the committed set and is therefore reported as failed.
    auto source = [&]() -> std::shared_ptr<ItemInterationController> {
        while (next != importingItems_.end()) {
            const auto& file = *next++;
            const std::string name = file.filename().string();
            if (auto item = ItemICFactory().createNewItemICWithFileURL(file, name, creationContext_.catIC)) {
                item->setTitle(name);
                fileOfItem.emplace(item.get(), file);
                return item;
            }
        }
        return nullptr;
    };
    // Filled by outcome, chunk by chunk. These closures refer to local variables, so the commit
    // has to be finished when commitItemsFrom returns, and the set is read right after it.
    std::set<fs::path> committed;
    auto outcome = [&](const ItemBatchCommit::Result& chunk) {
        for (const auto& item : chunk.committed) {
            committed.insert(fileOfItem[item.get()]);
            lastItemICImported_ = item;
        }
        // The chunk's items are let go after this: their addresses may be reused.
        chunk.forEachItem([&](const auto& item) { fileOfItem.erase(item.get()); });
    };
    (void)ItemBatchCommit::commitItemsFrom(source, false, outcome);
    batchHasBeenImported(committed);
}

void ImportFromUSBViewController::batchHasBeenImported(const std::set<fs::path>& committed) {
    for (const auto& file : importingItems_) {
        if (selectedItems_.empty()) break;
        // Each file of the batch takes one entry off the end, whether it was saved or not, so a
        // failing file is not tried forever. With the selection c, b, a and the batch a, b, two
        // pops leave c.
        selectedItems_.pop_back();
        if (committed.count(file)) {
            importedItems_.push_back(file);
        } else {
            DDLogError("file-sharing import: {} could not be imported", file.filename().string());
            failedItems_.push_back(file);
        }
    }
    importingItems_.clear();
    const size_t remaining = selectedItems_.size();
    // The bar counts files dealt with, failures included. With 5 files in total and 2 remaining it
    // shows 3 / 5 = 0.6.
    if (progressView_ && totalNbToImport_ > 0)
        progressView_->setProgress(static_cast<float>(totalNbToImport_ - remaining) / totalNbToImport_, true);
    tableView()->reloadData();
    // The stop request is honoured between batches only, after the results of the finished batch
    // have been recorded.
    if (mustStopImporting_) {
        stopImporting();
        return;
    }
    std::weak_ptr<ImportFromUSBViewController> weakSelf = sharedAs<ImportFromUSBViewController>();
    // The next pass is queued instead of called directly, which lets the table and the progress
    // bar redraw and keeps the call stack flat over many batches.
    platform::DispatchQueue::main()->async([weakSelf] {
        if (auto self = weakSelf.lock()) self->importItemLastItem();
    });
}

std::string ImportFromUSBViewController::reportMessage(size_t imported, size_t total,
                                                       const std::vector<fs::path>& failed) {
    // The imported count fills the first placeholder and the total the second. Names of failed
    // files follow on lines of their own, and without failures the message is just the first line.
    std::string message = fillCounts(platform::NSLocalizedString(kReportFormat), {imported, total});
    if (failed.empty()) return message;
    message += "\n" + platform::NSLocalizedString(kFailedHeading);
    for (const auto& file : failed) message += "\n• " + file.filename().string();
    return message;
}

void ImportFromUSBViewController::stopImporting() {
    // Counted now, because the list is emptied a few lines below and the report still needs the
    // number.
    const size_t imported = importedItems_.size();
    // Files left selected when the import was stopped were not imported either.
    std::vector<fs::path> notImported = failedItems_;
    const bool stoppedEarly = !selectedItems_.empty();
    // Cleared before the layout is switched back, since refreshToolBar would otherwise return
    // early and leave the progress bar in the toolbar.
    isImporting_ = false;
    importedItems_.clear();
    importingItems_.clear();
    setLayoutInImportingMode(false);
    auto lastItem = lastItemICImported_;
    // Holds the last item itself, not the screen, so the lists can still be told about it and
    // scroll to it after the screen has gone. Without an imported item it does nothing.
    auto finish = [lastItem] {
        if (!lastItem) return;
        lastItem->sendItemChangedNotification();
        lastItem->sendNotificationForItemToBeVisibleAnimated(true);
    };
    auto navigation = navigationController();
    const bool isRoot =
        navigation && !navigation->viewControllers().empty() && navigation->viewControllers().front().get() == this;
    // Leaves the way the screen was shown: a pushed screen is popped, a root screen dismisses its
    // navigation controller, and one without navigation dismisses itself. If the screen is already
    // gone, only the notifications are sent.
    auto close = [weak = std::weak_ptr<ImportFromUSBViewController>(sharedAs<ImportFromUSBViewController>()), isRoot,
                  finish] {
        auto self = weak.lock();
        if (!self) {
            finish();
            return;
        }
        auto nav = self->navigationController();
        if (nav && !isRoot) {
            nav->popViewControllerAnimated(true);
            // The pop is given no completion, so the notifications go out right after it starts.
            // The two dismissals send them when they are done.
            finish();
        } else if (nav) {
            nav->dismissViewControllerAnimated(true, finish);
        } else {
            self->dismissViewControllerAnimated(true, finish);
        }
    };
    // A complete import closes the screen without a word. In any other case an alert comes first
    // and close runs as its action, so the screen stays until the user has answered.
    if (notImported.empty() && !stoppedEarly) {
        close();
        return;
    }
    if (stoppedEarly) DDLogWarn("file-sharing import stopped with {} files left", selectedItems_.size());
    // The user learns what was imported and what was not before the screen goes.
    auto alert = Utils::informationAlert(platform::NSLocalizedString(kNoticeTitle),
                                         reportMessage(imported, totalNbToImport_, notImported), close);
    presentViewController(alert, true);
}

}  // namespace kestrin
