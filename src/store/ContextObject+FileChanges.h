#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrin {
class CATEGORY;
class ContextObject;
class ITEM;
}  // namespace kestrin

// How a store follows its file tree when another device (through a
// synchronisation engine) or an import changed it: a changed URL is
// classified and the matching category, item or key record is created,
// updated or deleted in the store's database, then the screens are told.
//
// The handlers may be called from any thread: every database step runs on
// the store's main-queue context (performBlock), so the work is done when the
// main queue has run it. Change notifications go to the main queue and are
// posted only while the vault is unlocked; "categoryDeleted" and
// "itemHasBeenDeleted" are posted after every handled deletion, also of an
// item the database no longer had ("itemHasBeenDeleted" names the item under
// "itemID"). A store without a context ignores changes.
namespace kestrin::FileChanges {

// Notification names and their keys and values.
inline constexpr const char* kChangeOnCategory = "changeOnCategory";
inline constexpr const char* kChangeOnItem = "changeOnItem";
inline constexpr const char* kCategoryDeleted = "categoryDeleted";
inline constexpr const char* kItemHasBeenDeleted = "itemHasBeenDeleted";
inline constexpr const char* kTriggerKVOOnItem = "triggerKVOOnItem";
inline constexpr const char* kCatList = "catList";
inline constexpr const char* kItemList = "itemList";
inline constexpr const char* kChangeType = "changeType";
inline constexpr const char* kItemChangeType = "itemChangeType";
inline constexpr const char* kItemID = "itemID";
inline constexpr const char* kChangeTypeUpdate = "update";
inline constexpr const char* kChangeTypeDelete = "delete";
inline constexpr const char* kItemChangeUpdateiCloud = "itemChangeUpdateiCloud";
inline constexpr const char* kItemChangeDeleteiCloud = "itemChangeDeleteiCloud";

// ---- Identifiers from URLs ----
// The last component without its two-character prefix ("c_" / "i_").
std::string categoryOrItemIDForUrl(const std::filesystem::path& url);
// The parent folder's name without its prefix.
std::string categoryIDForItemUrl(const std::filesystem::path& url);
std::filesystem::path catInfoURLFromCategoryDirectory(const std::filesystem::path& directory);

// ---- URL predicates (path components compared exactly) ----
bool isURLaCategory(const std::filesystem::path& url);
bool isURLanItem(const std::filesystem::path& url);
bool isURLanItemDirectory(const std::filesystem::path& url);
bool isURLAtFirstLevelinACategoryDirectory(const std::filesystem::path& url);
bool isURLaCategoryIcon(const std::filesystem::path& url);
bool isURLaCategoryInfoFile(const std::filesystem::path& url);
bool isURLanItemInfoFile(const std::filesystem::path& url);
bool isURLanItemIcon(const std::filesystem::path& url);
bool isURLanItemFile(const std::filesystem::path& url);
bool isURLanItemDocument(const std::filesystem::path& url);
bool isURLaContextKey(const std::filesystem::path& url);
// The category's "ICON" names an icon file of its own ("IMG_UUID/...").
bool isCategoryIconFile(const std::optional<std::string>& icon);
// The path lies in "RootUserDocument" or "iCloudKeys".
bool inScopeURL(const std::filesystem::path& url);
// A null category / item counts as listed, so it is never deleted.
bool isCatInURLList(const std::shared_ptr<CATEGORY>& category, const std::vector<std::filesystem::path>& urls);
bool isItemInURLList(const std::shared_ptr<ITEM>& item, const std::vector<std::filesystem::path>& urls);
// The part of the path after the store's name (case and diacritics
// ignored), starting with "/"; the path itself when the name is not in it.
std::string contextRelativePathForFile(const ContextObject& store, const std::string& path);

// ---- Lookups (on the context's queue) ----
// The one category of the identifier; several show "Multiple Cat For ID" and answer null.
std::shared_ptr<CATEGORY> catFromDBWithID(const ContextObject& store, const std::string& categoryID);
// The one item of the identifier; several all get new identifiers (logged
// "Multiple Item For ID") and the answer is null.
std::shared_ptr<ITEM> itemFromDBWithID(const ContextObject& store, const std::string& itemID);

// ---- Handlers ----
// Classifies a changed URL of the tree and dispatches it to the handlers below.
void analyseChangeAtURL(const std::shared_ptr<ContextObject>& store, const std::filesystem::path& url);
// A category folder or a file directly in one: the category is created or
// updated from its "category-info.plist".
void categoryDidUpdateAtUrl(const std::shared_ptr<ContextObject>& store, const std::filesystem::path& url);
// A category folder or its "category-info.plist" vanished: the category and
// its items leave the database, its cache folder is deleted.
void categoryDidDeleteAtUrl(const std::shared_ptr<ContextObject>& store, const std::filesystem::path& url);
// An item folder or one of its documents: the item is created or updated
// from its "item-info.plist" once the documents it names are present.
void itemDidUpdateAtUrl(const std::shared_ptr<ContextObject>& store, const std::filesystem::path& url);
// An item folder or its "item-info.plist" vanished: the item leaves the database.
void itemDidDeleteAtUrl(const std::shared_ptr<ContextObject>& store, const std::filesystem::path& url);
// A key record file changed.
void keyDidUpdateAtUrl(const std::shared_ptr<ContextObject>& store, const std::filesystem::path& url);

// ---- Full reconciliation ----
// Every category folder of the root is applied, then the categories of the
// database without a folder are deleted. A root that cannot be listed
// deletes nothing.
void startSynchCategoriesAndItems(const std::shared_ptr<ContextObject>& store);
// Every item folder of the category is applied, then the category's items
// without a folder are deleted. A folder that cannot be listed deletes nothing.
void synchronizeItemsInCategoryAtURL(const std::shared_ptr<ContextObject>& store, const std::filesystem::path& url);
// analyseChangeAtURL for every entry of the root.
void retestAllCategory(const std::shared_ptr<ContextObject>& store);
// "triggerKVOOnItem" for every item of the store.
void triggerKVOOnAllItems(const std::shared_ptr<ContextObject>& store);

}  // namespace kestrin::FileChanges
