// The older synchronisation's documents applied to a store.
#include <chrono>

#include "items/CategoryInteractionController.h"
#include "items/ItemInterationController.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/coredata/NSPredicate.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/log/DDLog.h"
#include "store/AuthenticationManagement.h"
#include "store/CATEGORY+File_Representation.h"
#include "store/CATEGORY.h"
#include "store/ContextManagement.h"
#include "store/ContextObject+FileChanges.h"
#include "store/ContextObject.h"
#include "store/ErrorManagement.h"
#include "store/ITEM+File_Representation.h"
#include "store/ITEM.h"
#include "store/NSURL+file_information.h"
#include "store/NSURL+file_structure.h"
#include "sync/icloud-dropbox/ContainerRelativePath.h"
#include "sync/icloud-dropbox/iCloudFilePresenter.h"
#include "sync/icloud-dropbox/iCloudMetadataQuery.h"
#include "sync/icloud-dropbox/iCloudSynchronisationManager.h"

namespace kestrin {

namespace fs = std::filesystem;
using platform::Value;
using Path = ContainerRelativePath;

namespace {

// Both files sit directly in an item's folder, beside its information file. Which of the two an
// update waits for depends on the keys of the item's form.
constexpr const char* kItemIconFileName = "icon";
constexpr const char* kItemDocumentFileName = "file";

// Posts on the main queue's thread the caller is on, only while the vault is unlocked.
void postWhileUnlocked(const char* name, const Value& info) {
    // While the vault is locked the store still gets its changes; just the announcement is
    // dropped, and it is not sent later.
    if (!AuthenticationManagement::isAuthenticated()) return;
    platform::NSNotificationCenter::defaultCenter().postNotificationName(name, nullptr, info);
}

// The list keys of a notification carry an array even for one identifier, so "7" is posted as
// ["7"].
Value listOf(const std::string& identifier) { return Value(Value::Array{Value(identifier)}); }

// Logs how long each step of one change took.
class StepWatch {
public:
    explicit StepWatch(std::string what) : what_(std::move(what)) {}
    // Logs the time since the previous step, or since construction for the first one, then
    // restarts the count. Steps reached 30 ms and 50 ms after construction log 30 and 20.
    // Fractions are cut off, so 1.9 ms is logged as 1.
    void step(const char* name) {
        const auto now = std::chrono::steady_clock::now();
        DDLogInfo("{} {}: {} ms", what_, name,
                  std::chrono::duration_cast<std::chrono::milliseconds>(now - last_).count());
        last_ = now;
    }

private:
    std::string what_;
    // A steady clock does not jump when the system time is set, so a step cannot come out
    // negative.
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

}  // namespace

void iCloudSynchronisationManager::setMoc(std::shared_ptr<platform::NSManagedObjectContext> moc) {
    moc_ = std::move(moc);
}

// Has to be given without a trailing slash: normalising keeps the slash, filename() is then empty,
// and underRoot() turns down each URL.
void iCloudSynchronisationManager::setFileRootDir(fs::path fileRootDir) {
    fileRootDir_ = fileRootDir.lexically_normal();
}

void iCloudSynchronisationManager::setQuery(std::shared_ptr<iCloudMetadataQuery> query) { query_ = std::move(query); }

// Has an effect only once setQuery() has handed over a query; an earlier call is not remembered.
void iCloudSynchronisationManager::iCloudSynchEnable() {
    if (query_) query_->enableUpdates();
}

void iCloudSynchronisationManager::iCloudSynchDisable() {
    if (query_) query_->disableUpdates();
}

// ---- Look-ups ----

std::shared_ptr<iCloudFilePresenter> iCloudSynchronisationManager::catPresenterForURL(const fs::path& url) const {
    if (iCloudCatPresenter_ && iCloudCatPresenter_->presentedItemURL() == url) return iCloudCatPresenter_;
    return nullptr;
}

// Reads the identifier from the last path component alone, without touching the disk. The empty
// result for a name that does not fit is what the listing loops use to skip other entries.
std::optional<std::string> iCloudSynchronisationManager::categoryIDForDirectory(const fs::path& url) {
    return Path::identifierAfterPrefix(url.filename().string(), Path::kCategoryPrefix);
}

// The URL is that of the form inside a category's folder, so the identifier comes from the
// parent's name and the form's own name is not checked here.
std::optional<std::string> iCloudSynchronisationManager::categoryIDForCatInfoAtURL(const fs::path& url) {
    return categoryIDForDirectory(url.parent_path());
}

std::optional<std::string> iCloudSynchronisationManager::itemIDForURL(const fs::path& url) {
    return Path::identifierAfterPrefix(url.filename().string(), Path::kItemPrefix);
}

std::optional<std::string> iCloudSynchronisationManager::catIDForItemURL(const fs::path& url) {
    return categoryIDForDirectory(url.parent_path());
}

bool iCloudSynchronisationManager::isIconFile(const std::optional<std::string>& icon) {
    return FileChanges::isCategoryIconFile(icon);
}

// Null stands for three cases: no context, no match, and several matches. The last one also shows
// a critical error, because no record can be picked for an ambiguous identifier.
std::shared_ptr<ITEM> iCloudSynchronisationManager::itemFromDBWithID(const std::string& itemID) const {
    if (!moc_) return nullptr;
    const auto found = ContextManagement::sharedInstance()->itemInManagedObject(
        moc_, platform::NSPredicate::predicateWithFormat("ITEM_ID=%@", {itemID}), {});
    if (!found || found->empty()) return nullptr;
    if (found->size() == 1) return found->front();
    ErrorManagement::displayCriticalErrorMessage("Multiple Item For ID");
    return nullptr;
}

std::shared_ptr<CATEGORY> iCloudSynchronisationManager::catFromDBWithID(const std::string& categoryID) const {
    if (!moc_) return nullptr;
    const auto found = ContextManagement::sharedInstance()->categoryInManagedContext(
        moc_, platform::NSPredicate::predicateWithFormat("categoryId=%@", {categoryID}));
    if (!found || found->empty()) return nullptr;
    if (found->size() == 1) return found->front();
    ErrorManagement::displayCriticalErrorMessage("Multiple Cat For ID");
    return nullptr;
}

bool iCloudSynchronisationManager::isCatInURLList(const CATEGORY& category, const std::vector<fs::path>& urls) {
    // The identifier is tested before the comparison because two empty optionals compare equal: a
    // category without an identifier would otherwise match any folder whose name gives none.
    const auto identifier = category.categoryId();
    for (const auto& url : urls)
        if (identifier && categoryIDForDirectory(url) == identifier) return true;
    return false;
}

bool iCloudSynchronisationManager::isItemInURLList(const ITEM& item, const std::vector<fs::path>& urls) {
    const auto identifier = item.ITEM_ID();
    for (const auto& url : urls)
        if (identifier && itemIDForURL(url) == identifier) return true;
    return false;
}

// ---- Helpers ----

std::optional<fs::path> iCloudSynchronisationManager::underRoot(const fs::path& url) const {
    if (fileRootDir_.empty() || fileRootDir_.filename() != Path::kRootUserDocument) return std::nullopt;
    const fs::path relative = url.lexically_normal().lexically_relative(fileRootDir_);
    if (relative.empty() || *relative.begin() == "..") return std::nullopt;
    std::vector<std::string> components{Path::kRootUserDocument};
    // A "." appears when the URL is the root itself; dropping it leaves the root's name as the
    // single component.
    for (const auto& part : relative)
        if (part != ".") components.push_back(part.string());
    return Path::joinUnder(fileRootDir_.parent_path(), components);
}

std::shared_ptr<ContextObject> iCloudSynchronisationManager::store() const {
    return moc_ ? ContextManagement::sharedInstance()->contextForManagedObjectContext(moc_) : nullptr;
}

// With a download function set, its answer counts; without one, a file is taken as downloaded if
// it exists on disk.
bool iCloudSynchronisationManager::downloaded(const fs::path& url) const {
    return download_ ? download_(url) : file_information::fileExist(url);
}

// Waits until the step has run, which is why the callers' lambdas may capture their locals by
// reference. Without a context the step is skipped silently.
void iCloudSynchronisationManager::inMoc(const std::function<void()>& step) const {
    if (moc_) moc_->performBlockAndWait(step);
}

// ---- Categories ----

void iCloudSynchronisationManager::iCloudDidUpdateAtURL(const fs::path& url) { updateCategory(url, true); }

void iCloudSynchronisationManager::iCloudDidInsertAtURL(const fs::path& url) { updateCategory(url, true); }

void iCloudSynchronisationManager::iCloudCatNotCoordinatedUpdateAtURL(const fs::path& url) {
    updateCategory(url, false);
}

// Creates or updates one category from its form. The coordinated variant also waits for the icon
// and queues the category's items; the other one reads the form and writes the record, nothing
// more.
void iCloudSynchronisationManager::updateCategory(const fs::path& url, bool coordinated) {
    if (!moc_) return;
    const auto info = underRoot(url);
    const auto categoryID = info ? categoryIDForCatInfoAtURL(*info) : std::nullopt;
    // The identifier is taken from the folder's name, so without the test of the file name any
    // other file in that folder would pass as the form.
    if (!categoryID || info->filename() != Path::kCategoryInfoFileName) {
        DDLogError("No category form at {}", url.string());
        return;
    }
    const auto form = file_structure::readDictCoordinated(*info, coordinated);
    if (!form || !form->dictionary()) return;
    const std::string* icon = (*form)["ICON"].string();
    if (coordinated && isIconFile(icon ? std::optional(*icon) : std::nullopt)) {
        const fs::path iconFile = info->parent_path() / Path::kCategoryIconFileName;
        // Stops only for an icon that exists but cannot be downloaded. An icon that is not there
        // at all does not hold the category back.
        if (file_information::fileExist(iconFile) && !downloaded(iconFile)) {
            DDLogError("itemIcon is missing for cat:{}", *categoryID);
            return;
        }
    }
    // A return inside this block leaves the block, not the function, so the items are still queued
    // below when the record could not be written.
    inMoc([&] {
        if (auto category = catFromDBWithID(*categoryID)) {
            if (!File_Representation::updateFromDictionary(*category, *form, categoryID)) return;
        } else if (!File_Representation::createCATEGORYFromDictionary(*form, moc_, categoryID)) {
            return;
        }
        // Saved before the notification goes out, so that observers are not told of a change that
        // is still pending.
        ContextManagement::saveDBForMOC(moc_);
        Value info;
        info.set(FileChanges::kCatList, listOf(*categoryID));
        info.set(FileChanges::kChangeType, Value(FileChanges::kChangeTypeUpdate));
        postWhileUnlocked(FileChanges::kChangeOnCategory, info);
    });
    if (!coordinated) return;
    // The folder is copied into the operation because the local path is gone by the time it runs.
    // The operation holds a plain this, so the manager has to be alive until then.
    const fs::path folder = info->parent_path();
    addOperationBlockInFileAccessQueue([this, folder] { synchItemsInCategoryAtURL(folder); });
}

// Takes the URL of the category's form, as the update does, and finds the category by the name of
// the parent folder. The form is not read, since it may already be gone.
void iCloudSynchronisationManager::iCloudDidDeleteAtURL(const fs::path& url) {
    DDLogInfo("iCloudDidDeleteAtURL at URL: {}", url.string());
    const auto info = underRoot(url);
    const auto categoryID = info ? categoryIDForCatInfoAtURL(*info) : std::nullopt;
    if (!categoryID) return;
    inMoc([&] {
        auto category = catFromDBWithID(*categoryID);
        if (!category) return;
        // Its items and its store and cache folders go with it.
        auto controller = CategoryInteractionController::CategoryInteractionControllerWithCat(category);
        // Both flags are false, and the save follows here once the deletion has succeeded. After a
        // failure nothing is saved or posted.
        if (!controller || !controller->deleteCatWithDBCommitAndNotifyRemoteSynchSystem(false, false)) return;
        ContextManagement::saveDBForMOC(moc_);
        Value info;
        info.set(FileChanges::kCatList, listOf(*categoryID));
        info.set(FileChanges::kChangeType, Value(FileChanges::kChangeTypeDelete));
        postWhileUnlocked(FileChanges::kChangeOnCategory, info);
    });
}

void iCloudSynchronisationManager::startSynchCategoriesAndItems() {
    // Passing the root through underRoot() checks that it is set and bears the required name
    // before anything is listed or deleted.
    if (!moc_ || !underRoot(fileRootDir_ / ".")) return;
    const auto listing = file_structure::coordinateContentOfDirectory(fileRootDir_);
    // A failed listing must end the run here: going on with an empty folder list would make each
    // stored category look removed and delete it.
    if (!listing) return;
    std::vector<fs::path> folders;
    for (const auto& entry : *listing) {
        if (!categoryIDForDirectory(entry) || !fs::is_directory(entry)) continue;
        // Recorded before the update and whatever its outcome, so a category whose form cannot be
        // read yet still counts as present and is kept.
        folders.push_back(entry);
        iCloudDidUpdateAtURL(entry / Path::kCategoryInfoFileName);
    }
    // Second pass: stored categories without a folder are deleted. It runs after the updates, and
    // the categories these created are spared because their folders are in the list.
    inMoc([&] {
        const auto categories = ContextManagement::sharedInstance()->categoryInManagedContext(
            moc_, platform::NSPredicate::predicateWithFormat("categoryId != nil"));
        if (!categories) return;
        for (const auto& category : *categories) {
            // Rebuilds the folder name from the stored identifier and parses it back. A category
            // whose identifier could not name a folder is left alone, as its absence from the
            // listing proves nothing.
            if (!categoryIDForDirectory(std::string(Path::kCategoryPrefix) + category->categoryId().value_or("")) ||
                isCatInURLList(*category, folders))
                continue;
            auto controller = CategoryInteractionController::CategoryInteractionControllerWithCat(category);
            if (!controller || !controller->deleteCatWithDBCommitAndNotifyRemoteSynchSystem(false, false)) continue;
            ContextManagement::saveDBForMOC(moc_);
            DDLogInfo("startSynchCategoriesAndItems Did Delete Category :{}", category->categoryId().value_or(""));
        }
    });
}

// ---- Items ----

void iCloudSynchronisationManager::iCloudItemDidInsertAtURL(const fs::path&) {
    DDLogInfo("iCloudItemDidInsertAtURL");
}

// Checks the form, the icon and the document first and writes to the store last, so an item whose
// files are incomplete leaves its record untouched. An item folder 3 inside a category folder 7,
// prefixes aside, yields item 3 of category 7.
void iCloudSynchronisationManager::iCloudItemDidUpdateAtURL(const fs::path& url) {
    if (!moc_) return;
    DDLogInfo("iCloudItemDidUpdateAtURL Step{}", url.string());
    StepWatch watch("iCloudItemDidUpdateAtURL " + url.filename().string());
    const auto folder = underRoot(url);
    const auto itemID = folder ? itemIDForURL(*folder) : std::nullopt;
    const auto categoryID = folder ? catIDForItemURL(*folder) : std::nullopt;
    if (!itemID || !categoryID) {
        DDLogError("No item folder at {}", url.string());
        return;
    }
    const auto form = file_structure::readDictCoordinated(*folder / Path::kItemInfoFileName, true);
    if (!form || !form->dictionary()) {
        DDLogError("itemInfo is missing for item :{}", *itemID);
        return;
    }
    watch.step("information");
    if ((*form)["HAS_CUSTOM_BACKGROUND"].boolOr(false)) {
        const fs::path icon = *folder / kItemIconFileName;
        // As with categories, an icon that does not exist is no obstacle; one that exists but
        // cannot be downloaded is.
        if (file_information::fileExist(icon) && !downloaded(icon)) {
            DDLogError("itemIcon is missing for item:{}", *itemID);
            return;
        }
    }
    watch.step("icon");
    // Stricter than the icon: once the form has this key, a document that does not exist stops the
    // update as well.
    if (form->contains("ENC_FILE_NAME") && !downloaded(*folder / kItemDocumentFileName)) {
        DDLogError("itemDocumentFile is missing for item:{}", *itemID);
        return;
    }
    watch.step("document");
    DDLogInfo("iCloudItemDidUpdateAtURL has all files {}", url.string());
    inMoc([&] {
        auto item = itemFromDBWithID(*itemID);
        if (item) {
            if (!File_Representation::updateFromDictionary(*item, *form, *categoryID, itemID)) return;
        } else if (!(item = File_Representation::createITEMFromDictionary(*form, moc_, *categoryID, itemID))) {
            return;
        }
        ContextManagement::saveDBForMOC(moc_);
        // Without a store object this step is left out, but the notifications below are still
        // posted.
        if (const auto owner = store())
            ItemInterationController::initWithItemInContext(item, owner)->deprecateThumbnailInformation();
        Value change;
        change.set(FileChanges::kCatList, listOf(*categoryID));
        change.set(FileChanges::kItemList, listOf(*itemID));
        change.set(FileChanges::kItemChangeType, Value(FileChanges::kItemChangeUpdateiCloud));
        postWhileUnlocked(FileChanges::kChangeOnItem, change);
        // Second notification for the same change. It carries the bare identifier under its own
        // key, not a list, so the two payloads are not interchangeable.
        Value trigger;
        trigger.set(FileChanges::kItemID, Value(*itemID));
        postWhileUnlocked(FileChanges::kTriggerKVOOnItem, trigger);
    });
    watch.step("database");
}

void iCloudSynchronisationManager::iCloudItemDidDeleteAtURL(const fs::path& url) {
    DDLogInfo("iCloudItemDidDeleteAtURL:{}", url.string());
    const auto folder = underRoot(url);
    const auto itemID = folder ? itemIDForURL(*folder) : std::nullopt;
    const auto categoryID = folder ? catIDForItemURL(*folder) : std::nullopt;
    if (!itemID || !categoryID) return;
    inMoc([&] {
        auto item = itemFromDBWithID(*itemID);
        if (!item) return;
        if (const auto owner = store())
            if (const auto cache = file_structure::URLForItemParentDirectoryForItemID(*itemID, *categoryID, *owner, true)) {
                std::error_code error;
                fs::remove_all(*cache, error);
            }
        moc_->deleteObject(item);
        ContextManagement::saveDBForMOC(moc_);
        // The payload is built from the identifiers parsed from the URL, so the deleted object is
        // not read again.
        Value change;
        change.set(FileChanges::kCatList, listOf(*categoryID));
        change.set(FileChanges::kItemList, listOf(*itemID));
        change.set(FileChanges::kItemChangeType, Value(FileChanges::kItemChangeDeleteiCloud));
        postWhileUnlocked(FileChanges::kChangeOnItem, change);
    });
}

// Does for the items of one category what startSynchCategoriesAndItems does for categories: update
// from each item folder, then delete the records that have none. updateCategory queues it after a
// coordinated update.
void iCloudSynchronisationManager::synchItemsInCategoryAtURL(const fs::path& url) {
    if (!moc_) return;
    const auto folder = underRoot(url);
    const auto categoryID = folder ? categoryIDForDirectory(*folder) : std::nullopt;
    if (!categoryID) return;
    const auto listing = file_structure::coordinateContentOfDirectory(*folder);
    // As above, an unreadable folder must not be taken for an empty one, or the category's items
    // would all be deleted.
    if (!listing) return;
    std::vector<fs::path> items;
    for (const auto& entry : *listing) {
        if (!itemIDForURL(entry) || !fs::is_directory(entry)) continue;
        items.push_back(entry);
        iCloudItemDidUpdateAtURL(entry);
    }
    inMoc([&] {
        const auto stored = ContextManagement::sharedInstance()->itemInManagedObject(
            moc_, platform::NSPredicate::predicateWithFormat("CAT_NAME==%@", {*categoryID}), {});
        if (!stored) return;
        bool deleted = false;
        // An item without an identifier matches no folder and is deleted too. Unlike
        // iCloudItemDidDeleteAtURL, this loop posts no notification and leaves cache folders
        // alone.
        for (const auto& item : *stored) {
            if (isItemInURLList(*item, items)) continue;
            moc_->deleteObject(item);
            deleted = true;
        }
        // One save covers the whole batch and is left out when nothing was deleted.
        if (deleted) ContextManagement::saveDBForMOC(moc_);
    });
}

}  // namespace kestrin
