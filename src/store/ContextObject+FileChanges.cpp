/*
 * Turns changes in a store's folder tree into database changes and notifications.
 * analyseChangeAtURL sorts a URL by its name into category, item or key and passes it to a
 * handler. Handlers take identifiers from folder names, read the info dictionary and check needed
 * files, and only then queue a block on the store's context. That block looks the object up,
 * updates, creates or deletes it, and saves before announcing the change; an open batch can take
 * over the save. The synchronising functions run the same update handlers over a listing, then
 * delete stored objects that have no folder in it.
 */
#include <algorithm>
#include <cctype>

#include "crypto/CryptoHelper.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/log/DDLog.h"
#include "store/CATEGORY+File_Representation.h"
#include "store/CATEGORY.h"
#include "store/ContextManagement.h"
#include "store/ContextObject+FileChanges.h"
#include "store/ContextObject+Keys.h"
#include "store/ContextObject.h"
#include "store/ContextSaveBatch.h"
#include "store/EncFileManagement.h"
#include "store/ErrorManagement.h"
#include "store/ITEM+File_Representation.h"
#include "store/ITEM.h"
#include "store/ItemFileChangeDelegate.h"
#include "store/NSURL+file_information.h"
#include "store/NSURL+file_structure.h"
#include "store/ZMFileType.h"

namespace kestrin::FileChanges {

namespace fs = std::filesystem;
using platform::Value;

namespace {

constexpr const char* kItemInfoFileName = "item-info.plist";
constexpr const char* kItemIconFileName = "icon";
constexpr const char* kItemFileName = "file";
constexpr const char* kItemFile2Name = "file2";

// A folder's URL may end with a separator: its name is then the one before it.
std::string lastComponent(const fs::path& url) {
    // For "/a/b/" the path library reports no file name, so the parent "/a/b" is taken first and
    // gives "b", the same answer as for "/a/b".
    return url.has_filename() ? url.filename().string() : url.parent_path().filename().string();
}

// Needs the same care with a trailing separator: one parent_path of "/a/b/" only removes the
// separator, so a second one is taken to reach "/a".
fs::path parentOf(const fs::path& url) {
    return url.has_filename() ? url.parent_path() : url.parent_path().parent_path();
}

// A match needs the prefix at the very start and a name of at least four characters, so a bare
// prefix or one with a single character after it is not taken for a folder of ours.
bool hasPrefixedName(const fs::path& url, const char* prefix) {
    const std::string name = lastComponent(url);
    return name.size() >= 4 && name.rfind(prefix, 0) == 0;
}

// Length is the only test: any 36-character identifier is uppercased and others are returned
// untouched. This makes identifiers that differ only in case compare equal.
std::string upperIfUUID(const std::string& id) {
    if (id.size() != 36) return id;
    std::string upper = id;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    return upper;
}

void post(const std::string& name, const Value& userInfo = {}) {
    platform::NSNotificationCenter::defaultCenter().postNotificationName(name, nullptr, userInfo);
}

// Name and info are copied into the block, because it runs after the caller has returned.
void postOnMain(const std::string& name, const Value& userInfo) {
    platform::DispatchQueue::main()->async([name, userInfo] { post(name, userInfo); });
}

Value list(const std::vector<std::string>& ids) {
    Value::Array array;
    for (const auto& id : ids) array.emplace_back(id);
    return Value(std::move(array));
}

// Carries a list even for one category, so receivers handle single changes and the combined
// deletions of a full synchronisation in the same way.
Value categoryChange(const std::vector<std::string>& ids, const char* changeType) {
    Value info;
    info.set(kCatList, list(ids));
    info.set(kChangeType, Value(changeType));
    return info;
}

Value itemChange(const std::string& categoryID, const std::string& itemID, const char* changeType) {
    Value info;
    info.set(kCatList, list({categoryID}));
    info.set(kItemList, list({itemID}));
    info.set(kItemChangeType, Value(changeType));
    return info;
}

// Runs the database step on the store's context queue; nothing without a context.
void onContext(const std::shared_ptr<ContextObject>& store, std::function<void()> step) {
    // Tests the context before queueing only. It may be gone again when the step runs, which is
    // why the steps below test moc once more.
    if (!store || !store->moc()) return;
    auto context = store->moc();
    context->performBlock(std::move(step));
}

void save(const ContextObject& store) { ContextManagement::saveDBForMOC(store.moc()); }

// Saves and runs `afterSave`, or hands both to the batch open when the hook was queued.
void saveThen(const std::shared_ptr<ContextObject>& store, const std::shared_ptr<ContextSaveBatch::Pending>& batch,
              std::function<void()> afterSave) {
    // With a batch, neither the save nor afterSave happens here, so nothing after a saveThen call
    // may assume the data is already stored.
    if (batch) return batch->saveThen(store, std::move(afterSave));
    // The save comes first so that afterSave, which sends notifications, speaks of data already
    // written.
    save(*store);
    afterSave();
}

// The items of a category, straight from the database.
std::vector<std::shared_ptr<ITEM>> itemsOfCategory(const ContextObject& store, const std::string& categoryID) {
    // A failed fetch is turned into an empty list. Callers that delete a category's items then go
    // on without deleting any.
    return ContextManagement::itemInContext(store,
                                            platform::NSPredicate::predicateWithFormat("CAT_NAME==%@", {categoryID}),
                                            std::vector<platform::NSSortDescriptor>{})
        .value_or(std::vector<std::shared_ptr<ITEM>>{});
}

// Accepts an absent path and a folder that does not exist, so a deletion can be repeated or start
// without any cache present.
void removeCacheFolder(const std::optional<fs::path>& folder) {
    if (folder && file_information::fileExist(*folder)) file_structure::removeFile(*folder);
}

}  // namespace

// ---- Identifiers ----

std::string categoryOrItemIDForUrl(const fs::path& url) {
    // Drops the two-character prefix: "xxAB12" gives "AB12". A name of two characters or fewer
    // gives an empty identifier.
    const std::string name = lastComponent(url);
    return name.size() > 2 ? name.substr(2) : std::string();
}

// An item's folder lies directly inside its category's folder, so the parent's name carries the
// category identifier. It works as well for any other entry directly inside a category.
std::string categoryIDForItemUrl(const fs::path& url) { return categoryOrItemIDForUrl(parentOf(url)); }

fs::path catInfoURLFromCategoryDirectory(const fs::path& directory) {
    return directory / file_structure::kCategoryInfoFileName;
}

// ---- Predicates ----

bool isURLaCategory(const fs::path& url) { return hasPrefixedName(url, file_structure::kCategoryPrefix); }
// These tests look at names alone and never at the disk, so they also classify a URL whose file
// has already been deleted.
bool isURLanItem(const fs::path& url) { return hasPrefixedName(url, file_structure::kItemPrefix); }
bool isURLanItemDirectory(const fs::path& url) { return isURLanItem(url); }
// True for anything directly inside a category folder, item folders included. Callers that mean
// the category's own files must rule those out.
bool isURLAtFirstLevelinACategoryDirectory(const fs::path& url) { return isURLaCategory(parentOf(url)); }
bool isURLaCategoryIcon(const fs::path& url) { return lastComponent(url) == file_structure::kCategoryIconFileName; }
bool isURLaCategoryInfoFile(const fs::path& url) { return lastComponent(url) == file_structure::kCategoryInfoFileName; }
bool isURLanItemInfoFile(const fs::path& url) { return lastComponent(url) == kItemInfoFileName; }
bool isURLanItemIcon(const fs::path& url) { return lastComponent(url) == kItemIconFileName; }
bool isURLanItemFile(const fs::path& url) {
    const std::string name = lastComponent(url);
    return name == kItemFileName || name == kItemFile2Name;
}
bool isURLanItemDocument(const fs::path& url) {
    return isURLanItemInfoFile(url) || isURLanItemIcon(url) || isURLanItemFile(url);
}
bool isURLaContextKey(const fs::path& url) {
    return lastComponent(parentOf(url)) == EncFileManagement::kContextKeysName && url.extension() == ".plist";
}

// The parent must be exactly IMG_UUID: "IMG_UUID/a" passes, while "a", "IMG_UUID/a/b" and
// "x/IMG_UUID/a" do not.
bool isCategoryIconFile(const std::optional<std::string>& icon) {
    if (!icon || icon->empty()) return false;
    return fs::path(*icon).parent_path() == "IMG_UUID";
}

// Looks for either folder name anywhere in the path, as plain text and not as a whole path
// component.
bool inScopeURL(const fs::path& url) {
    const std::string path = url.string();
    return path.find(ContextObject::kRootFolderName) != std::string::npos ||
           path.find("iCloudKeys") != std::string::npos;
}

// A null category counts as listed. The full synchronisation deletes what is not listed, so this
// answer keeps it from acting on a null pointer.
bool isCatInURLList(const std::shared_ptr<CATEGORY>& category, const std::vector<fs::path>& urls) {
    if (!category) return true;
    const auto id = category->categoryId();
    return std::any_of(urls.begin(), urls.end(),
                       [&](const fs::path& url) { return categoryOrItemIDForUrl(url) == id; });
}

bool isItemInURLList(const std::shared_ptr<ITEM>& item, const std::vector<fs::path>& urls) {
    if (!item) return true;
    const auto id = item->ITEM_ID();
    // The folder test comes first because the identifier is cut out of any name; without it a file
    // could match by the tail of its name.
    return std::any_of(urls.begin(), urls.end(), [&](const fs::path& url) {
        return isURLanItemDirectory(url) && categoryOrItemIDForUrl(url) == id;
    });
}

std::string contextRelativePathForFile(const ContextObject& store, const std::string& path) {
    auto lower = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
        return text;
    };
    // The search ignores case, yet the result keeps the path's own case, since only the position
    // is taken from the lowered copy. With store "Main", "/root/main/x/Y" matches at 6 and is cut
    // at 6 + 4, giving "/x/Y".
    const auto at = lower(path).find(lower(store.name()));
    if (at == std::string::npos) return path;
    return path.substr(at + store.name().size());
}

// ---- Lookups ----

std::shared_ptr<CATEGORY> catFromDBWithID(const ContextObject& store, const std::string& categoryID) {
    auto found = ContextManagement::categoryInManagedContext(
        store.moc(), platform::NSPredicate::predicateWithFormat("categoryId=%@", {categoryID}));
    if (!found || found->empty()) return nullptr;
    if (found->size() == 1) return found->front();
    ErrorManagement::displayCriticalErrorMessage(std::string("Multiple Cat For ID"));
    return nullptr;
}

std::shared_ptr<ITEM> itemFromDBWithID(const ContextObject& store, const std::string& itemID) {
    auto found = ContextManagement::itemInManagedObject(
        store.moc(), platform::NSPredicate::predicateWithFormat("ITEM_ID=%@", {itemID}), {});
    // No match and a failed fetch both give null, so null does not prove that the item is absent.
    if (!found || found->empty()) return nullptr;
    if (found->size() == 1) return found->front();
    // Items sharing an identifier could never be told apart: each gets its own.
    for (const auto& item : *found) item->setITEM_ID(CryptoHelper::getUUID());
    // Saved at once and not through a batch. The function then returns null, so an update that
    // asked for the item goes on to create one under the original identifier.
    save(store);
    DDLogError("Multiple Item For ID");
    return nullptr;
}

// ---- Handlers ----

void analyseChangeAtURL(const std::shared_ptr<ContextObject>& store, const fs::path& url) {
    // Whether the entry still exists is what separates an update from a deletion; the URL itself
    // does not say which one happened.
    const bool exists = file_information::fileExist(url);
    // Item folders also sit at the first level of a category, so they are excluded here and reach
    // the item branch. An icon directly inside a category stops here, although its name alone
    // would also pass as an item document.
    if (isURLaCategory(url) || (isURLAtFirstLevelinACategoryDirectory(url) && !isURLanItemDirectory(url))) {
        exists ? categoryDidUpdateAtUrl(store, url) : categoryDidDeleteAtUrl(store, url);
    } else if (isURLanItemDocument(url) || isURLanItemDirectory(url)) {
        exists ? itemDidUpdateAtUrl(store, url) : itemDidDeleteAtUrl(store, url);
    } else if (isURLaContextKey(url)) {
        Keys::addKeyInContextWithURL(store, url);
    }
}

// Accepts the category folder or any entry directly inside it, and in each case reads the same
// info file.
void categoryDidUpdateAtUrl(const std::shared_ptr<ContextObject>& store, const fs::path& url) {
    fs::path info;
    if (isURLaCategory(url))
        info = catInfoURLFromCategoryDirectory(url);
    else if (isURLAtFirstLevelinACategoryDirectory(url))
        info = catInfoURLFromCategoryDirectory(parentOf(url));
    else
        return;
    // The identifier comes from the folder that holds the info file, not from the file's contents.
    const std::string categoryID = categoryIDForItemUrl(info);
    auto read = file_structure::coordonateReadDict(info);
    // An unreadable info file, or one that holds no dictionary, ends the update and leaves the
    // stored category as it is.
    if (!read || !read->dictionary()) return;
    Value form = *read;
    if (const auto* id = form["categoryId"].string()) form.set("categoryId", Value(upperIfUUID(*id)));
    // Replacing the icon need not change the info dictionary. This flag lets the save and the
    // notification go ahead even when updateFromDictionary returns false.
    const bool iconChanged = isURLaCategoryIcon(url);

    // The batch is looked up while the capture list is evaluated, at queueing time. A batch opened
    // later, before the block runs, does not take over this save.
    onContext(store, [store, form, categoryID, iconChanged, batch = ContextSaveBatch::openFor(*store)] {
        if (!store->moc()) return;
        if (auto category = catFromDBWithID(*store, categoryID)) {
            if (!File_Representation::updateFromDictionary(*category, form, categoryID) && !iconChanged) return;
        } else if (!File_Representation::createCATEGORYFromDictionary(form, store->moc(), categoryID)) {
            return;
        }
        // The refresh conditions are read when this runs, after the save, so a store locked in the
        // meantime gets no notification.
        saveThen(store, batch, [store, categoryID] {
            if (store->registry()->isUnlocked() && !categoryID.empty() && store->isCategoryListRefreshAllowed())
                postOnMain(kChangeOnCategory, categoryChange({categoryID}, kChangeTypeUpdate));
        });
    });
}

// Only the loss of the folder itself or of its info file removes a category. A missing icon or
// other entry returns without deleting anything.
void categoryDidDeleteAtUrl(const std::shared_ptr<ContextObject>& store, const fs::path& url) {
    fs::path directory;
    if (isURLaCategory(url))
        directory = url;
    else if (isURLaCategoryInfoFile(url) && isURLAtFirstLevelinACategoryDirectory(url))
        directory = parentOf(url);
    else
        return;
    const std::string categoryID = categoryOrItemIDForUrl(directory);
    onContext(store, [store, categoryID] {
        if (!store->moc()) return;
        if (auto category = catFromDBWithID(*store, categoryID)) {
            // Items are deleted explicitly, before their category. They are tied to it only by the
            // identifier in CAT_NAME, so they have to be found by a query.
            for (const auto& item : itemsOfCategory(*store, categoryID)) store->moc()->deleteObject(item);
            store->moc()->deleteObject(category);
            removeCacheFolder(file_structure::URLForCategoryDir(categoryID, *store, true));
            save(*store);
            if (store->registry()->isUnlocked() && store->isCategoryListRefreshAllowed())
                postOnMain(kChangeOnCategory, categoryChange({categoryID}, kChangeTypeDelete));
        }
        // Sent even when no category was found, and straight from the context block, not by way of
        // the main queue.
        post(kCategoryDeleted);
    });
}

void itemDidUpdateAtUrl(const std::shared_ptr<ContextObject>& store, const fs::path& url) {
    fs::path directory;
    if (isURLanItemDocument(url))
        directory = parentOf(url);
    else if (isURLanItemDirectory(url))
        directory = url;
    else
        return;
    // A document name such as "icon" can occur in other folders too, so the enclosing folder must
    // itself be an item folder.
    if (!isURLanItemDirectory(directory)) return;
    const std::string itemID = categoryOrItemIDForUrl(directory);
    const std::string categoryID = categoryIDForItemUrl(directory);

    // Reading and waiting for downloads are done here, ahead of onContext, so that the context
    // block contains only database work.
    auto read = file_structure::coordonateReadDict(directory / kItemInfoFileName);
    if (!read || !read->dictionary()) {
        DDLogError("itemInfo is missing for item :{}", itemID);
        return;
    }
    Value form = std::move(*read);
    const bool remote = store && store->shareAcrossMultipleDevice();
    // The info file can arrive before the files it mentions. Returning while the icon is missing
    // leaves the stored item unchanged until a later update finds the set complete.
    if (form["HAS_CUSTOM_BACKGROUND"].boolOr(false)) {
        const fs::path icon = directory / kItemIconFileName;
        const bool present = (remote && store->isConnectedToRemoteServer()) ? file_structure::downloadAndWait(icon)
                                                                            : file_information::fileExist(icon);
        if (!present) {
            DDLogError("itemIcon is missing for item:{}", itemID);
            return;
        }
    }
    // The presence of the key is enough to require the file, whatever its value. As with the icon,
    // the item is not touched without it.
    if (form.contains("ENC_FILE_NAME")) {
        const fs::path file = directory / kItemFileName;
        const bool present = (remote || (store && store->isConnectedToRemoteServer()))
                                 ? file_structure::downloadAndWait(file)
                                 : file_information::fileExist(file);
        if (!present) return;
    }
    if (const auto* id = form["ITEM_ID"].string()) form.set("ITEM_ID", Value(upperIfUUID(*id)));

    onContext(store, [store, form = std::move(form), itemID, categoryID, batch = ContextSaveBatch::openFor(*store)] {
        if (!store->moc()) return;
        auto item = itemFromDBWithID(*store, itemID);
        if (item) {
            // A false result means neither a save nor a notification, so reading an unchanged
            // folder again stays quiet.
            if (!File_Representation::updateFromDictionary(*item, form, categoryID, itemID)) return;
        } else {
            item = File_Representation::createITEMFromDictionary(form, store->moc(), categoryID, itemID);
            if (!item) return;
        }
        // The item pointer is captured along with the identifiers because the thumbnail delegate
        // needs the object itself, both here and later on the main queue.
        saveThen(store, batch, [store, item, itemID, categoryID] {
            auto delegate = ItemFileChangeDelegate::shared();
            // The pictures drawn from the previous content are outdated.
            if (delegate && store->canDepreciateThumbnails()) delegate->deprecateThumbnails(store, item);
            // Old thumbnails are marked outdated even while locked, but notifications and new
            // thumbnails wait for an unlocked registry.
            if (!store->registry()->isUnlocked()) return;
            platform::DispatchQueue::main()->async([store, item, itemID, categoryID, delegate] {
                // The list refresh depends on a known category and on the store allowing
                // refreshes. The notification for the single item below goes out regardless, so an
                // open item can still update.
                if (!categoryID.empty() && store->isCategoryListRefreshAllowed())
                    post(kChangeOnItem, itemChange(categoryID, itemID, kItemChangeUpdateiCloud));
                Value info;
                info.set(kItemID, Value(itemID));
                post(kTriggerKVOOnItem, info);
                if (delegate) delegate->queueForThumbnailGeneration(store, item);
            });
        });
    });
}

// Mirrors category deletion: the item goes when its folder or its info file is gone, while a
// missing icon or content file alone changes nothing.
void itemDidDeleteAtUrl(const std::shared_ptr<ContextObject>& store, const fs::path& url) {
    fs::path directory;
    if (isURLanItemDirectory(url))
        directory = url;
    else if (isURLanItemInfoFile(url))
        directory = parentOf(url);
    else
        return;
    if (!isURLanItemDirectory(directory)) return;
    const std::string itemID = categoryOrItemIDForUrl(directory);
    const std::string categoryID = categoryIDForItemUrl(directory);
    onContext(store, [store, itemID, categoryID] {
        if (!store->moc()) return;
        if (auto item = itemFromDBWithID(*store, itemID)) {
            // Cleared only when the item was found. The path is built from the identifiers in the
            // URL, so it does not depend on the item object.
            removeCacheFolder(file_structure::URLForItemParentDirectoryForItemID(itemID, categoryID, *store, true));
            store->moc()->deleteObject(item);
            save(*store);
            if (store->registry()->isUnlocked() && store->isCategoryListRefreshAllowed())
                postOnMain(kChangeOnItem, itemChange(categoryID, itemID, kItemChangeDeleteiCloud));
        }
        // The identifier lets a screen tell whether the deletion is of the
        // item it shows; a removal this device made itself comes back here too.
        Value info;
        info.set(kItemID, Value(itemID));
        post(kItemHasBeenDeleted, info);
    });
}

void keyDidUpdateAtUrl(const std::shared_ptr<ContextObject>& store, const fs::path& url) {
    Keys::addKeyInContextWithURL(store, url);
}

// ---- Full reconciliation ----

void startSynchCategoriesAndItems(const std::shared_ptr<ContextObject>& store) {
    if (!store) return;
    auto listed = file_structure::coordinateContentOfDirectory(store->contextRootDirectoryPath());
    // Without a listing nothing can be told missing: deleting would lose the vault.
    if (!listed) {
        DDLogError("startSynchCategoriesAndItems: the store tree could not be listed, nothing deleted");
        return;
    }
    std::vector<fs::path> categories;
    for (const auto& entry : *listed)
        if (isURLaCategory(entry)) categories.push_back(entry);
    // Updates are queued ahead of the deletion block below. The info file's URL is passed, which
    // categoryDidUpdateAtUrl resolves back to its category folder.
    for (const auto& directory : categories) categoryDidUpdateAtUrl(store, catInfoURLFromCategoryDirectory(directory));

    onContext(store, [store, categories] {
        if (!store->moc()) return;
        std::vector<std::string> deleted;
        for (const auto& category : store->catICs()) {
            // Compares with the folders found in the listing, not with the updates that succeeded.
            // A category whose info file could not be read therefore still counts as present and
            // is kept.
            if (isCatInURLList(category, categories)) continue;
            const std::string id = category->categoryId().value_or("");
            DDLogInfo("startSynchCategoriesAndItems Did Delete Category :{}", id);
            for (const auto& item : itemsOfCategory(*store, id)) store->moc()->deleteObject(item);
            store->moc()->deleteObject(category);
            // Each category is saved on its own, with its items, while the identifiers are
            // gathered for one notification after the loop.
            save(*store);
            deleted.push_back(id);
        }
        if (!deleted.empty() && store->registry()->isUnlocked())
            postOnMain(kChangeOnCategory, categoryChange(deleted, kChangeTypeDelete));
    });
}

void synchronizeItemsInCategoryAtURL(const std::shared_ptr<ContextObject>& store, const fs::path& url) {
    if (!store) return;
    auto listed = file_structure::coordinateContentOfDirectory(url);
    // As in the full synchronisation, a failed listing must end here, or the items would look
    // missing and be deleted.
    if (!listed) return;
    std::vector<std::string> ids;
    for (const auto& entry : *listed) {
        if (!isURLanItemDirectory(entry)) continue;
        itemDidUpdateAtUrl(store, entry);
        // Recorded even if the update above gave up, for instance because a file had not arrived,
        // so such an item is not mistaken for a stale one.
        ids.push_back(categoryOrItemIDForUrl(entry));
    }
    const std::string categoryID = categoryOrItemIDForUrl(url);
    onContext(store, [store, categoryID, ids] {
        if (!store->moc()) return;
        // Selects the category's items that have no folder. With A and B listed and A, B and C
        // stored, only C matches; %K takes the attribute name and %@ the values.
        auto predicate =
            platform::NSPredicate::predicateWithFormat("CAT_NAME=%@ AND NOT(%K IN %@)", {categoryID, "ITEM_ID", ids});
        auto stale = ContextManagement::itemInManagedObject(store->moc(), predicate, {});
        // Leaves early when there is nothing to delete, which also avoids a needless save. These
        // deletions send no notification.
        if (!stale || stale->empty()) return;
        for (const auto& item : *stale) store->moc()->deleteObject(item);
        save(*store);
    });
}

void retestAllCategory(const std::shared_ptr<ContextObject>& store) {
    if (!store) return;
    // Runs each listed entry through the normal analysis, where names that fit no branch are
    // ignored. Stored categories absent from the listing are not looked for;
    // startSynchCategoriesAndItems does that.
    auto listed = file_structure::contentOfDirectory(store->contextRootDirectoryPath());
    if (!listed) return;
    for (const auto& entry : *listed) analyseChangeAtURL(store, entry);
}

void triggerKVOOnAllItems(const std::shared_ptr<ContextObject>& store) {
    if (!store) return;
    auto items = ContextManagement::itemInContext(*store, nullptr, std::vector<platform::NSSortDescriptor>{});
    if (!items) return;
    // Sends one notification per item, synchronously on the calling thread, without checking
    // whether the registry is unlocked.
    for (const auto& item : *items) {
        Value info;
        info.set(kItemID, Value(item->ITEM_ID().value_or("")));
        post(kTriggerKVOOnItem, info);
    }
}

}  // namespace kestrin::FileChanges
