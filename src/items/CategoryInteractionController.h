#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "items/ItemICList.h"
#include "items/PropertyObservable.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "platform/coredata/NSPredicate.h"
#include "platform/coredata/NSSortDescriptor.h"
#include "store/Vault.h"

namespace platform {
class NSManagedObjectContext;
class UIImage;
struct UIColor;
}

namespace kestrin {

class CATEGORY;
class CategoryPresentation;
class ContextObject;
class CurrentCategoryManager;
class ITEM;
class ItemInterationController;
class SearchManager;

// Notification names posted by category controllers.
inline constexpr const char* kRootControllerRefreshData = "RootControllerRefreshData";
inline constexpr const char* kChangedCurrentCategory = "changedCurrentCategory";
inline constexpr const char* kCategoryUpdated = "categoryUpdated";
// The lists reload from the store (posted by every layer that changes it).
inline constexpr const char* kRefreshDBNotification = "REFRESH_DB";

// The business object of one category: a CATEGORY record of a user store (or
// of the smart-views store), or a pseudo view known only by its kind (every
// item, the favourites, the items in conflict, the items outside every
// category, the search over all categories). Its identity, the stores and
// query of its items, and the order values items are placed by. Several
// controllers may wrap the same record; compare them with isEqual. It works
// in the vault it was made with: its stores, keys and files are that vault's.
// The factories take the vault last; callers above the item model that give
// none get the app's vault. Main thread.
class CategoryInteractionController : public PropertyObservable,
                                      public std::enable_shared_from_this<CategoryInteractionController> {
public:
    // The kind of a view (SmartViewType).
    enum SmartViewType : int32_t {
        kCategory = 0,
        kAllCat = 1,         // "ALLCAT": the search over all categories
        kAllCards = 2,       // "ALLCARDS"
        kFavoriteCat = 3,    // "FAVORITECAT"
        kConflictCat = 4,    // "CONFLICTCAT"
        kNoCatSelected = 5,  // "NOCATSELECTED"
        kSearchView = 6,     // a stored search view
    };

    // A controller over the record; null for none.
    static std::shared_ptr<CategoryInteractionController> CategoryInteractionControllerWithCat(
        const std::shared_ptr<CATEGORY>& category, const std::shared_ptr<Vault>& vault = Vault::app());
    // A pseudo view of the kind.
    static std::shared_ptr<CategoryInteractionController> CategoryInteractionControllerSmartView(
        int32_t kind, const std::shared_ptr<Vault>& vault = Vault::app());

    // With a record, the controller over it; without, the pseudo view of the
    // kind that smartViewFromDescription gives for the identifier.
    static std::shared_ptr<CategoryInteractionController> CategoryInteractionControllerWithCatCatID(
        const std::shared_ptr<CATEGORY>& category, const std::string& catID,
        const std::shared_ptr<Vault>& vault = Vault::app());
    // "ALLCAT" 1, "ALLCARDS" 2, "FAVORITECAT" 3, "CONFLICTCAT" 4, "NOCATSELECTED" 5, else 0.
    static int32_t smartViewFromDescription(const std::string& identifier);
    // A new category inserted in the context with a fresh identifier, the
    // defaults of a new category and the given order; marked changed, not committed.
    // Null when the context is null.
    static std::shared_ptr<CategoryInteractionController> CatICNewinMoc(
        const std::shared_ptr<platform::NSManagedObjectContext>& moc, double order,
        const std::shared_ptr<Vault>& vault = Vault::app());
    // A category made from its dictionary form ("category-info.plist") in the
    // store's context, marked changed with content; nothing is committed.
    // Null without store or context, or for a form of another class.
    static std::shared_ptr<CategoryInteractionController> createCategoryInteractionControllerFromDictInContext(
        const platform::Value& form, const std::shared_ptr<ContextObject>& store,
        const std::shared_ptr<Vault>& vault = Vault::app());

    // `vault` is never null.
    CategoryInteractionController(std::shared_ptr<Vault> vault, std::shared_ptr<CATEGORY> category,
                                  int32_t kind = kCategory);
    ~CategoryInteractionController() override;
    CategoryInteractionController(const CategoryInteractionController&) = delete;
    CategoryInteractionController& operator=(const CategoryInteractionController&) = delete;

    // ---- Identity ----
    // The vault the category is read and written in.
    const std::shared_ptr<Vault>& vault() const { return vault_; }
    const std::shared_ptr<CATEGORY>& cat() const { return cat_; }
    const std::shared_ptr<CATEGORY>& coreDataCategory() const { return cat_; }
    // The record's smartview_type when there is a record, else the kind.
    int32_t smartViewType() const;
    // No record, or a record marked as a smart view.
    bool isSmartView() const;
    // Kinds 0 and 6: the record's categoryId; kinds 1 to 5: the kind's identifier.
    std::optional<std::string> catID() const;
    // The store holding the record, or null.
    std::shared_ptr<ContextObject> context() const;
    // A smart view: every user-available store; otherwise the record's store (none when not found).
    std::vector<std::shared_ptr<ContextObject>> listOfContext() const;
    // The record no longer belongs to a context (deleted); a pseudo view answers NO.
    bool informationIsNotAvailable() const;
    // Same kind; for kind 0 also the same record.
    bool isEqual(const CategoryInteractionController& other) const;
    // Kinds 0 and 6: the record's NAME; the localised name of a pseudo view's kind.
    std::optional<std::string> localizedName() const;
    // IS_MASTER_CODE_PROTECTED as a boolean (NO when absent).
    bool isDoubleProtected() const;
    // Kinds 1 to 5: the identifier; kinds 0 and 6: "".
    std::string smartViewDescription() const;
    // The record's store is the configuration store.
    bool isConfigCategory() const;
    // "CatIC : <name> <id>" (for debugging only: never logged, it holds user content).
    std::string description() const;
    // The item's record and this category's record belong to the same
    // managed-object context. NO when either has none (a pseudo view, a
    // deleted record, a controller without record).
    bool isItemICInSameSectionIC(const ItemInterationController& itemIC) const;
    // An element of a list of items: a record, or an item's controller.
    using ItemObject = std::variant<std::shared_ptr<ITEM>, std::shared_ptr<ItemInterationController>>;
    // The record itself, or the controller's record; null for an empty element.
    static std::shared_ptr<ITEM> itemForObject(const ItemObject& object);
    // The store's shareAcrossMultipleDevice; NO without store.
    bool isShareAccrossMultipleDevice() const;
    // The store's sync tag name; none without store.
    std::optional<std::string> syncImage() const;

    // ---- Attributes (setters change nothing when the value is the same) ----
    void setName(const std::string& name);
    std::optional<std::string> localizedDescription() const;
    void setDescription(const std::string& text);
    void setLongDescriptionText(const std::string& text);
    std::optional<std::string> iconName() const;
    void setIcon(const std::string& name);
    std::optional<std::string> backgroundForiPhone() const;
    void setBackgroundForiPhone(const std::string& name);
    // Smart views: the fixed background; otherwise BACKGROUND with ".png" read as ".jpg".
    std::optional<std::string> backgroundForiPad() const;
    void setBackgroundForiPad(const std::string& name);
    // Sets the name and commits with notification; posts "categoryUpdated".
    bool setCategoryNameOnTheFly(const std::string& name, platform::Error* error = nullptr);

    // ---- Presentation (texts, pictures and themes of the category lists; CategoryPresentation) ----
    // Resource names the presentation falls back to when a stored name is
    // missing or is not a plain resource name (a "/" or "..", an absolute path).
    static constexpr const char* kDefaultIconName = "IconCategory_Box.png";
    static constexpr const char* kDefaultBackgroundName = "Home_BK_Landscape_ItemsBg.png";
    static constexpr const char* kDefaultThemeName = "All_WT";
    static constexpr const char* kSmartViewBackgroundName = "Tarsell_BKN_Landscape_ItemsBg.jpg";
    // The prefix of the icon name of a picture of the user's ("IMG_UUID/<uuid>").
    static constexpr const char* kImageIconPrefix = "IMG_UUID";
    static constexpr const char* kIconNameAndImageMessage = "You cannot give an image and an iconName at the same Time";
    // The side of the stored icon picture, in points.
    static constexpr double kIconSide = 42.0;

    // localizedName, "" when there is none.
    std::string categoryNameOnTheFly() const;
    // The help text of a category (localised, "This is my custom category"
    // when empty), the fixed text of a pseudo view, or the criteria of a
    // search view; "" for an unknown kind.
    std::string longDescription() const;
    // Stores the text as HELP_TEXT when it differs from longDescription.
    void setLongDescription(const std::string& text);
    // "Search" for a smart view, else "Search in \"All\" category" (localised).
    std::string searchingPlaceholderText() const;
    // The page-control picture name of the view's kind.
    std::string pageControllerImage() const;
    bool isIconFile() const;
    // "IMG_UUID/<one plain component>".
    static bool isImageFile(const std::string& name);
    // The category's icon file ("categoryIcon") in the store tree; none without store or identifier.
    std::optional<std::filesystem::path> iconURL() const;
    // The built-in category icons: "png" resources (any case) named with
    // "IconCategory_" and without "@2x", in listing order.
    static std::vector<std::string> catIconAvailable();
    std::optional<std::string> backgroundName() const { return backgroundForiPad(); }
    // BACKGROUND without extension and "_Landscape_ItemsBg"; the default theme
    // when the background is missing or not a plain resource name.
    std::string themeNameFromiPadCategoryName() const;
    static std::string defaultThemeName() { return kDefaultThemeName; }
    // The resource name of a theme element 0..10; none for another number.
    // A theme name that is not a plain resource name reads as the default theme.
    static std::optional<std::string> themeResourceNameForType(const std::string& theme, int element);
    // The picture of that element (null when the resource is missing).
    static std::shared_ptr<platform::UIImage> themeNamedForType(const std::string& theme, int element);
    // The default theme's element for a pseudo view, the category's for a
    // record (smart-view records included); null for another kind.
    std::shared_ptr<platform::UIImage> themeImageForType(int element) const;
    // The theme preview names: "<background>_SM.jpg" (tablet) and
    // "<phone background>Theme-preview.png" (phone).
    std::string getThemeIconiPad() const;
    std::string getThemeIconiPhone() const;
    // getThemeIconiPad on a tablet, getThemeIconiPhone on a phone.
    std::string getIconThemeIconName() const;
    bool themeBackgroundNeedShadow() const { return false; }
    // Black on a missing background or one containing "_BKN_", white otherwise.
    platform::UIColor themeTextColor() const;
    // "" for an empty view; else the lock glyph for a double-protected
    // category or the count; followed by a blank and the cloud glyph when the
    // store is shared across devices.
    std::string categoryBadgeIconMoon();
    // The question asked before deleting a category that holds items; none
    // for an empty category and for a smart view.
    std::optional<std::string> shouldDeleteCategory();
    // The title and the message asked before deleting the given items.
    static std::string shouldDeleteTitleWarningForItemsIC(
        const std::vector<std::shared_ptr<ItemInterationController>>& items);
    static std::string shouldDeleteMessageWarningForItemsIC(
        const std::vector<std::shared_ptr<ItemInterationController>>& items);

    // ---- Item queries ----
    // The categoryId of every category of the store.
    std::vector<std::string> categoryIdsInContext(const ContextObject& store) const;
    // The kind's predicate on ITEM for that store; null for a search view
    // without category and for an unknown kind.
    std::shared_ptr<const platform::NSPredicate> queryPredicateInContext(const ContextObject& store) const;
    // Ascending FAV_ORDER for the favourites, ascending ORDER otherwise.
    platform::NSSortDescriptor sortDescriptor() const;
    // The items, store after store, each store's in sort order.
    std::vector<std::shared_ptr<ITEM>> itemInCategory() const;

    // ---- Counts ----
    // 0 for a deleted record and for kind 1; otherwise the number of items the
    // view's query matches over its stores (count requests, nothing fetched).
    // A search view with a search text answers its last known count (-1 first)
    // and starts one count of its own when none is running.
    int64_t itemCount();
    // None for a deleted record; "-" for 0, "..." while counting, else the count.
    std::optional<std::string> itemCountDescription();
    bool isCategoryEmpty() { return itemCount() == 0; }
    int64_t lastItemCount() const { return lastItemCount_; }
    bool itemsCountingInProgress() const { return itemsCountingInProgress_; }
    // The items of itemInCategory, in the same order, each item's controller
    // made when it is first asked for.
    ItemICList itemICInCategory() const;
    // The items filtered and ranked by the record's search text; the
    // completion is called on the calling thread with none when there is no
    // search text. Updates lastItemCount when a list is found. The search
    // runs in the category's vault, by a search manager of the category's.
    void itemICInCategoryWithCompletion(
        const std::function<void(std::optional<std::vector<std::shared_ptr<ItemInterationController>>>)>& completion);

    // ---- Order values ----
    double catOrder() const;
    // Stores the order when it differs and marks the controller changed.
    void setCatOrder(double order);
    // The highest order among the categories of every user-available store of the vault, from 0.0.
    static double maxCategoryOrder(const Vault& vault = *Vault::app());
    // The midpoint between the neighbours' orders; no previous counts 0.0, no
    // next counts maxCategoryOrder + 1.
    void reorderWithPreviousItemICNextItem(const std::shared_ptr<CategoryInteractionController>& previous,
                                           const std::shared_ptr<CategoryInteractionController>& next);
    // Places the moved items, in their given order, between the item before
    // `position` and the item at it in this view's list, committing each.
    void moveItemICsAtPosition(const std::vector<std::shared_ptr<ItemInterationController>>& itemICs, size_t position);
    // Index of the smallest ORDER (the last among equals); -1 for an empty list.
    static int64_t indexForSmallestOrderItem(const std::vector<std::shared_ptr<ITEM>>& items);
    // The same over item controllers (an element without record counts 0.0).
    static int64_t indexForSmallestOrderItem(const std::vector<std::shared_ptr<ItemInterationController>>& itemICs);
    // The highest ORDER, FAV_ORDER, ALL_ORDER of the view's items, fraction
    // dropped, starting from 0.
    int32_t maxOrder() const;
    int32_t maxFavoriteOrder() const;
    int32_t maxAllOrder() const;

    // ---- Change tracking and commit ----
    void changesOccuredImpactingCatContent(bool content);
    bool shouldCommitDataChange() const { return catHasBeenUpdated_; }
    bool needContentRefresh() const { return catContentHasBeenUpdated_; }
    // Nothing to do when unchanged (YES). Otherwise writes the category file
    // (and a pending icon), saves the record through its store and posts
    // "changedCurrentCategory" (and, with notify on an unlocked vault,
    // "RootControllerRefreshData"). A failed file write or store save answers
    // NO with the error; the change stays pending so a later commit retries.
    bool commitChangesWithChangeNotification(bool notify, platform::Error* error = nullptr);
    // Writes the category file and, when pending, the icon file; NO with the
    // error when a write failed (a failed icon stays pending).
    bool saveCatFile(platform::Error* error = nullptr);
    // The record's dictionary.
    platform::Value catInfo() const;
    // Writes the dictionary at the URL through the category's store and,
    // with a picture, the icon file (saveIconAtURL); NO with the error when a
    // write failed.
    bool saveCategoryInfoIconImageAtURL(const platform::Value& info, const std::optional<platform::Bytes>& iconImage,
                                        const std::filesystem::path& url, platform::Error* error = nullptr);

    // ---- Records of earlier versions ----
    // Brings a record written by earlier versions to the current form: an
    // identifier when it has none; items still attached through the old
    // relationship named by CAT_NAME instead; the double-protection values of
    // a record sealed for one device sealed again with the shared category
    // key. When a value cannot be opened (that device's key is not in
    // memory), the values and their device stay as they are, so nothing is
    // lost and a later upgrade tries again. Posts "RootControllerRefreshData"
    // and answers YES when anything changed.
    bool upgradeCat();
    // upgradeCat, and a save of the record's store when it changed; answers
    // whether it changed.
    bool checkPossibleUpgrade();

    // ---- Icon ----
    // Name only: the icon becomes that built-in name, a pending picture is
    // dropped and the icon file is removed by the next commit. Picture only:
    // the icon becomes a new "IMG_UUID/<uuid>" name and the picture, scaled to
    // 42 x 42 points, is written by the next commit. Both: refused with a
    // critical message, nothing changes. Neither: only marks a change.
    void setIconWithNameOrImage(const std::optional<std::string>& name,
                                const std::shared_ptr<platform::UIImage>& image);
    // A picture's PNG bytes chosen as icon, written as the icon file by the next commit.
    void setIconImage(std::optional<platform::Bytes> png);
    const std::optional<platform::Bytes>& iconImage() const { return iconImage_; }
    bool iconImageNeedToBeSaved() const { return iconImageNeedToBeSaved_; }
    void setIconImageNeedToBeSaved(bool value) { iconImageNeedToBeSaved_ = value; }
    // Writes the picture encrypted for every device of the store at the URL;
    // on success the pending picture is dropped, on failure it stays pending.
    bool saveIconAtURL(const platform::Bytes& png, const std::filesystem::path& url, platform::Error* error = nullptr);

    // ---- Category operations ----
    // Deletes the category with its items, the search views limited to it and
    // its store and cache folders. Pseudo views and the "All" and "Favorites"
    // records answer NO. With notify, the deletion is saved through the store
    // and a failed save answers NO; without, the caller saves.
    bool deleteCatWithDBCommitAndNotifyRemoteSynchSystem(bool withDBCommit, bool notify);
    using MoveCompletion = std::function<void(bool, std::shared_ptr<CategoryInteractionController>)>;
    // Moves the category with its items and their documents into the target
    // store under a new identifier. The source goes only when every item and
    // document arrived; otherwise the completion gets NO and this controller,
    // and what had been moved stays readable in the target. The target store
    // becomes the default synchronised one and the new category current in
    // `current`. The completion is called before this returns.
    void changeContextToWithCompletion(const std::shared_ptr<ContextObject>& target, CurrentCategoryManager& current,
                                       const MoveCompletion& completion);
    // Copies (copyOption YES) or moves each item into this category, smallest
    // ORDER first, keeping their relative order after this category's items.
    // Each copy's documents are in place before its record is saved, and a
    // copy whose documents could not all be brought leaves nothing behind.
    // An item whose record names a document missing from its folders is
    // logged and skipped. Answers YES only when every item and its documents
    // arrived, a skipped incomplete item aside for a copy (a move keeps it
    // in its source); the source of a move is removed only for an item that
    // fully arrived.
    bool importItemsCopyOption(const std::vector<std::shared_ptr<ITEM>>& items, bool copyOption);
    // One copy or move, its documents in place before its record is saved;
    // the new item controller, or null when it could not be made whole (an
    // incomplete source item included).
    std::shared_ptr<ItemInterationController> importItemCopyOption(const std::shared_ptr<ITEM>& item, bool copyOption,
                                                                   bool* complete = nullptr);
    // NO for a smart view; otherwise whether every item may be deleted.
    bool canBeDeleted() const;
    // NO for a smart view; otherwise whether every item may be moved / updated.
    bool canBeMoved() const;
    bool canBeUpdated() const;
    // Removes the category's folders of the store tree and of the cache tree
    // when they exist (a deletion that arrived from synchronisation).
    void deleteCategoryAssociatedFiles() const;
    // The byte size of the documents of every item of the view.
    int64_t fileSize() const;
    // The categoryId of every category of the store that is not double-protected.
    std::vector<std::string> notDoubleProtectedCategoryIds(const ContextObject& store) const;

    // ---- File import ----
    using ImportCompletion = std::function<void(bool success, std::optional<std::string> message)>;
    // Makes one file item per accepted file, titled after the file name,
    // places the new items at `position` of this view's list and posts one
    // "changeOnItem" for the category. The caller's files are never touched:
    // each item is made from a copy of its own, which its commit consumes.
    // A file that is refused or whose item cannot be saved is skipped (its
    // half-made item is undone). NO with a message for a smart view and when
    // no item was made. The completion is called before this returns.
    void importFilesAtIndexWithCompletion(const std::vector<std::filesystem::path>& urls, size_t position,
                                          const ImportCompletion& completion);

    // ---- Double protection (a password of the category's own) ----
    // Stores the flag when it differs; turning protection off erases the
    // password, its type, both questions and answers and the date. Marks the
    // controller changed with content; permanent with the next commit.
    void setDoubleProtected(bool value);
    // A password type is stored.
    bool isPasswordForDoubleProtectionSetup() const;
    // The stored password digest opens and is not empty.
    bool isPasswordSetup() const;
    // The stored digest / second question opened for the device name, or none.
    std::optional<std::string> getPasswordImageWithKey(const std::string& key) const;
    std::optional<std::string> getSecondSecurityQuestionWithKey(const std::string& key) const;
    // NO while the vault is locked; otherwise whether the password's digest is the stored one.
    bool isPasswordGood(const std::optional<std::string>& password) const;
    // Opens (or closes) this controller with the password and announces
    // "isUserLoggued", "isItemCreationNotPossible" and "isItemActionNotPossible".
    bool authenticatePassword(const std::optional<std::string>& password);
    // Closes this controller again (no announcement). Another controller over
    // the same category starts closed.
    void logOut() { internalIsLoggued_ = false; }
    // YES without double protection; otherwise whether this controller was opened.
    bool isUserLoggued() const;
    // Item actions wait: the vault is locked, or the category is protected and not opened.
    bool isItemActionNotPossible() const;
    // Item creation waits: as isItemActionNotPossible, and always for a smart view.
    bool isItemCreationNotPossible() const { return isItemCreationNotPossible1(); }
    bool isItemCreationNotPossible1() const;

    void postNofiticationChange() const;
    void sendNotificationForCountCategoryToBeRefresh() const;

private:
    // The presentation, made on first use. It holds no state of its own, so a
    // const reading may make it.
    CategoryPresentation& presentation() const;
    int32_t maxOf(const char* attribute) const;
    void registerNotification();

    const std::shared_ptr<Vault> vault_;
    std::shared_ptr<CATEGORY> cat_;
    int32_t smartViewType_;
    bool iconImageNeedToBeSaved_ = false;
    bool catHasBeenUpdated_ = false;
    bool catContentHasBeenUpdated_ = false;
    bool itemsCountingInProgress_ = false;
    std::optional<platform::Bytes> iconImage_;
    int64_t lastItemCount_ = 0;
    std::shared_ptr<platform::NotificationObserver> itemChangeToken_;
    bool internalIsLoggued_ = false;
    // A built-in icon replaced a picture: the commit removes the icon file.
    bool iconFileToBeRemoved_ = false;
    mutable std::unique_ptr<CategoryPresentation> presentation_;
    // The searches of the category's items, made on the first one.
    std::shared_ptr<SearchManager> search_;
};

}  // namespace kestrin
