#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "items/DocumentType.h"
#include "items/ItemICList.h"
#include "items/ItemReencryption.h"
#include "items/PropertyObservable.h"
#include "items/SearchQuery.h"
#include "items/PasswordReuse.h"
#include "items/PasswordStrength.h"
#include "items/PlainWordCounts.h"
#include "platform/foundation/CGGeometry.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/Value.h"

namespace platform {
class NSManagedObjectContext;
class UIImage;
}

namespace kestrin {

class CategoryInteractionController;
class ContextManagement;
class ContextObject;
class FieldInteractionController;
class ITEM;
class ITEM_FIELD;
class TYPE;
class ItemCommit;
class ItemFiles;
class ItemPictureReader;
class ItemPictures;
class ItemSearchReader;
class ItemServices;

// The business object over one item (ITEM) of one store: screens,
// synchronisation, backup, sharing and the category operations create items
// through it, read and change their title, fields, order, favourite flag,
// category and state, ask whether they can be opened, and mark them for
// deletion. Edits change the record in memory and raise change flags; the
// commit writes them. Values are encrypted with the data key of the device
// the item names (ENCRYPT_DEVICE): an edit that cannot be encrypted is
// refused with an error and the stored value kept.
//
// Readers answer nothing, NO, 0 or 0.0 while the controller is unavailable
// (its record never inserted, deleted, dropped, or its store not started).
//
// Screens follow a controller through its property-change announcements
// (addObserverForKey): the display keys after each commit and when
// "triggerKVOOnItem" names its item, "title" and "titleOnTheFly" on a new
// title, "iCloudStatusIcon" and "iCloudStatusIconString" when
// "StatusItemChanged" names it. Main thread, like the records. Create with
// the static operations; a controller lives as long as its holders.
//
// The work of some sections is done by collaborators the controller owns and
// makes on first use (a controller that is only listed makes none); their
// operations here forward to them: ItemCommit (change flags and the commit),
// ItemFiles (files, sizes, working copies and document access), ItemPictures
// (pending pictures, their writers, drawing and regeneration),
// ItemPictureReader (stored and status pictures) and ItemSearchReader
// (full-text search).
class ItemInterationController : public PropertyObservable,
                                 public std::enable_shared_from_this<ItemInterationController> {
public:
    // Notifications (default center).
    static constexpr const char* kCategoryFavoriteNeedToRefreshNotification = "categoryFavoriteNeedToRefresh";
    static constexpr const char* kItemMustBeVisibleNotification = "itemMustBeVisible";
    static constexpr const char* kDisplayInLargeStringNotification = "displayInLargeString";
    static constexpr const char* kItemChangeUpdate = "itemChangeUpdate";
    // The display keys re-announced after a change, in this order.
    static const std::array<const char*, 19> kDisplayKeys;
    static constexpr const char* kOrderKey = "order";
    static constexpr const char* kCreationFailedMessage = "categoryIC cannot be null at itemcreation time";
    // The XIB name of the web-login template.
    static constexpr const char* kWebTemplateXIBName = "Login";
    // Item record state (STATUS).
    static constexpr int64_t kStatusInCreation = 0;
    static constexpr int64_t kStatusNormal = 1;
    static constexpr int64_t kStatusTitleToEdit = 3;

    // ---- Construction ----
    // Each controller works with the services of one vault (`services`): the
    // ones it is made with, else the app's (ItemServices::app), taken at
    // first use and kept.
    // A controller without item: observes nothing.
    static std::shared_ptr<ItemInterationController> init(std::shared_ptr<const ItemServices> services = nullptr);
    // A controller over the item in the store that owns the item's context
    // (in the stores of `services`); it observes "StatusItemChanged" and
    // "triggerKVOOnItem".
    static std::shared_ptr<ItemInterationController> initWithItem(const std::shared_ptr<ITEM>& item,
                                                                  std::shared_ptr<const ItemServices> services = nullptr);
    static std::shared_ptr<ItemInterationController> initWithItemInContext(
        const std::shared_ptr<ITEM>& item, const std::shared_ptr<ContextObject>& store,
        std::shared_ptr<const ItemServices> services = nullptr);
    // initWithItem; null for null.
    static std::shared_ptr<ItemInterationController> ItemInterationControllerWithItem(
        const std::shared_ptr<ITEM>& item, std::shared_ptr<const ItemServices> services = nullptr);
    // The services of the controller's vault; its collaborators work with them too.
    const ItemServices& services() const;
    const std::shared_ptr<const ItemServices>& sharedServices() const;
    virtual ~ItemInterationController();

    // ---- Creation of items (nothing is saved: the first commit writes the item) ----
    // A new item in the category, made from the template: identity, the
    // template's layout, type, icon, background and prefilled values
    // (encrypted for this device), title, and an order just past the
    // category's highest. Null (reported) without category; null without the
    // data key of the item's device, the inserted record removed again.
    static std::shared_ptr<ItemInterationController>
    createNewItemInterationControllerIntoCatICUsingTemplateWithFileSize(
        const std::shared_ptr<CategoryInteractionController>& categoryIC,
        const std::shared_ptr<ItemInterationController>& templateIC, int64_t fileSize);
    // Size 0; with createWebFormFields, a web-login item also gets the
    // web-form fields "username" and "password" mapped to its fields.
    static std::shared_ptr<ItemInterationController>
    createNewItemInterationControllerIntoCatICUsingTemplateCreateWebFormFields(
        const std::shared_ptr<CategoryInteractionController>& categoryIC,
        const std::shared_ptr<ItemInterationController>& templateIC, bool createWebFormFields);
    static std::shared_ptr<ItemInterationController> createNewItemInterationControllerIntoCatIC(
        const std::shared_ptr<CategoryInteractionController>& categoryIC,
        const std::shared_ptr<ItemInterationController>& templateIC);
    // From the generic-picture template.
    static std::shared_ptr<ItemInterationController> createNewItemInterationControllerGenericIntoCatIC(
        const std::shared_ptr<CategoryInteractionController>& categoryIC);
    // Makes (or refreshes) the store's key record of the device that new
    // items of the category with files of `fileSize` are encrypted for, as
    // their creation does first; the record is saved at once. Called ahead
    // of a run of creations, it takes that save off the first one's way.
    // Nothing for a category without store or files that stay clear.
    // With the services of a vault (the app's when null).
    static void makeKeyRecordForNewItemsIntoCatIC(const std::shared_ptr<CategoryInteractionController>& categoryIC,
                                                  int64_t fileSize,
                                                  std::shared_ptr<const ItemServices> services = nullptr);
    // The first configuration item whose XIB_NAME is like "Generic_Picture"
    // in the configuration store of `stores` (without, of the app's vault).
    static std::shared_ptr<ITEM> getSpecificItemGenericPicture(const ContextManagement& stores);
    static std::shared_ptr<ITEM> getSpecificItemGenericPicture();
    // The configuration store's context, or null.
    static std::shared_ptr<platform::NSManagedObjectContext> DEPRECATED_CONFIG_MOC();
    // Names the item's device (the configuration key in the configuration
    // store, none when files of this size stay clear) and checks its data key.
    bool initEncryptionPropertiesWithFileSize(int64_t fileSize);

    // ---- Identity and availability ----
    const std::shared_ptr<ITEM>& item() const { return item_; }
    // The item while it belongs to a context.
    std::shared_ptr<ITEM> dbItem() const;
    const std::shared_ptr<ContextObject>& context() const { return context_; }
    const std::shared_ptr<ContextObject>& DEPRECTATED_CONTEXT() const { return context_; }
    bool informationIsNotAvailable() const;
    // Drops the item: the controller becomes unavailable.
    void markAsUnusable();
    // Same class and same record.
    bool isEqual(const ItemInterationController& other) const;
    // ITEM_ID / ENCRYPT_DEVICE, copied on first use and kept.
    std::optional<std::string> itemID();
    // Whether itemID() would answer `id`, without copying the identifier.
    bool hasItemID(std::string_view id);
    std::optional<std::string> deviceID();
    // Stores the device in the controller and the record; marks a change.
    void setDeviceID(const std::optional<std::string>& deviceID);
    bool isProtectedByEncryption();
    bool isEncryptionKeyAvailable();
    bool needUserToAuthenticate();
    // 1: the item's device key is not loaded; 2: `canBeOpen` refuses the item; 0 otherwise.
    int dataAvailability(const std::function<bool(const ItemInterationController&)>& canBeOpen);
    // The ItemStatus code (never 60).
    uint32_t status();
    // YES, or NO with the error that says why (none during thumbnail drawing
    // or after a drawing error). An item in creation can always be opened.
    bool canItemBeOpen(platform::Error* error);
    // Fills the error for a missing key (kept when already filled); answers NO once filled.
    bool errorMissingKey(platform::Error* error);
    bool isItemInCreationState() const;
    void setItemInNormalState();
    void setTitleMustBeEditedOnNextEdition(bool mustBeEdited);
    bool titleMustBeEditedOnNextEdition() const;
    std::optional<std::string> categoryID() const;
    void setCategoryID(const std::optional<std::string>& categoryID);
    std::shared_ptr<CategoryInteractionController> categoryIC() const;

    // ---- Template information ----
    std::optional<std::string> XIBName() const;
    static std::string upgradeXibNameFor(const std::string& name);
    bool isDefaultConfig() const;
    bool isTemplateConfig() const;
    bool templateIsGeneric() const;
    bool isBasedUponAWebTemplate() const;
    bool isXIBtemplateAvailable();
    std::optional<std::string> defaultTemplateTitle();
    std::optional<std::string> structureID();
    // The default configuration item of the item's type (field definitions); cached once found.
    std::shared_ptr<ITEM> DefaultConfigItem();
    // The template the item was made from; cached once found.
    std::shared_ptr<ITEM> TemplateConfigItem();
    std::shared_ptr<ItemInterationController> templateConfigItemIC();
    std::vector<std::shared_ptr<ITEM>> itemInConfigHavingName();
    // Older items name their template by title: rewrites it as its identifier.
    bool upgradeTemplateName();

    // ---- Title ----
    // The decrypted title; "" without the key; the type's name for a default item.
    std::optional<std::string> title();
    // Encrypts and stores the title and announces "title" and "titleOnTheFly";
    // nothing when unchanged or unavailable. NO with an error when the title
    // cannot be encrypted (the stored title stays).
    bool setTitle(const std::optional<std::string>& title, platform::Error* error = nullptr);
    std::optional<std::string> titleOnTheFly() { return title(); }
    // setTitle, then a commit without change notification.
    bool setTitleOnTheFly(const std::optional<std::string>& title, platform::Error* error = nullptr);
    // The file name without its extension ("pictureFromLibrairy.jpg" gives "").
    bool setTitleFromFilePath(const std::string& path, platform::Error* error = nullptr);

    // ---- Order ----
    double order() const;
    double allOrder() const;
    double favoriteOrder() const;
    void setOrder(double order);
    void setAllOrder(double order);
    void setFavoriteOrder(double order);
    // Takes the midpoint of its neighbours in the order of the list's kind.
    void reorderWithPreviousItemICNextItemInCategoryIC(const std::shared_ptr<ItemInterationController>& previous,
                                                       const std::shared_ptr<ItemInterationController>& next,
                                                       const CategoryInteractionController& categoryIC);

    // ---- Favourite ----
    bool isFavorite() const;
    bool setFavorite(bool favorite);
    bool setIsFavorite(bool favorite) { return setFavorite(favorite); }
    bool isFavoriteOnTheFly() const { return isFavorite(); }
    void setIsFavoriteOnTheFly(bool favorite);
    bool isFavoriteOptionAvailable();

    // ---- Deletion ----
    bool deleteItem();
    void DEPRECATED_undoCreation();

    // ---- Change flags and commit (ItemCommit) ----
    void changeOccuredAndIsVisibleInThumbnail(bool visibleInThumbnail, bool impactCategoryCount);
    void changeOccuredAndIsVisibleInThumbnailImpactCategoryCountFavoriteCriteria(bool visibleInThumbnail,
                                                                                 bool impactCategoryCount,
                                                                                 bool favoriteCriteria);
    bool hasBeenUpdated() const;
    bool requiereThumbnailRegeneration() const;
    bool requiereCategoryCountRegeneration() const;
    bool requiereFavoriteCountChange() const;
    bool mustBeDeleted() const;
    bool hasBeenDeleted() const;
    bool shouldCommitDataChange() const { return hasBeenUpdated(); }
    // Writes the item's record to its store (the database step of the
    // commit): NO when unavailable or nothing changed; the first commit ends
    // the creation state and every commit stamps the modification date; an
    // item marked for deletion is deleted. With notify, the change
    // notifications follow once the store holds the change. NO with an error
    // when the store refuses (the changes stay pending).
    bool commitChangesWithChangeNotification(bool notify, platform::Error* error = nullptr);
    bool commitChangesWithChangeNotificationFromContext(bool notify, const std::string& callerLabel,
                                                        platform::Error* error = nullptr);
    // The commit with its file writes on the default global queue. Call on
    // the main queue; the completion (required) runs once on the main queue
    // with (succeeded, item identifier), at once when the commit cannot start
    // (nothing to commit, or a commit of this controller still running). A
    // failed write leaves the changes pending, posts nothing and hands
    // nothing to the store; a new item is removed again.
    using CommitCompletion = std::function<void(bool, const std::string&)>;
    void commitChangesWithChangeNotificationAsynch(bool notify, const CommitCompletion& completion);
    bool isSavingOnDisk() const;
    // First step of the commit (main queue): ends the creation state, stamps
    // the modification date, refreshes the pending item information. NO when
    // there is nothing to commit.
    bool firstMainThreadCommitOperation();
    // Disk step: writes every pending document of the item (or deletes its
    // files for a deletion). NO with an error at the first failed write; the
    // failed slot and the ones after it stay pending.
    bool saveChangeOnDisk(platform::Error* error = nullptr);
    // Last step (main queue): hands the item (or its deletion) to its store,
    // pushed for synchronisation unless too big for CloudKit. NO with an
    // error when the store did not save; the change flags then stay set.
    bool dataChangesAndThumbnailAreUpToDateNowWithSendNotification(bool notify, platform::Error* error = nullptr);
    // {"catList": [category], "itemList": [item]}, each only when known.
    platform::Value notifChangeInfo();

    // ---- Item files and sizes (ItemFiles) ----
    std::optional<std::filesystem::path> urlForFileType(int type);
    std::optional<std::filesystem::path> urlForItemDir();
    std::optional<std::filesystem::path> urlForItemCacheDir();
    bool fileExistForType(int type);
    // The item's form ("item-info.plist").
    platform::Value fileInfo();
    void updateCountInfo();
    bool isBundleFileComplete();
    bool needCoordination();
    // Encrypts and stores the document name; marks no change.
    bool setFileName(const std::optional<std::string>& name, platform::Error* error = nullptr);
    // How a document file comes into the store: moved (removed once the
    // commit that brought it in has succeeded) or copied (only read, left as
    // it is: a file the app does not own, such as a photo-library original).
    enum class IncomingFile { Moved, Copied };
    // Names the document and records the file to bring in at the next commit,
    // encrypted streaming into the store; the file stays where it is until
    // that commit has fully succeeded, then a moved file is removed (the
    // store keeps the only copy from then on).
    bool setDocFileNamedAtURL(const std::string& name, const std::filesystem::path& url,
                              IncomingFile how = IncomingFile::Moved, platform::Error* error = nullptr);
    const std::optional<std::filesystem::path>& cacheFileToImport() const;
    bool cacheFileToImportToBeSaved() const;
    bool cacheFileToImportIsCopied() const;
    bool cacheFileInfoToBeSaved() const;
    bool hasFileDocument2();
    bool hasIconFile() const;
    // Commit steps; NO (with an error) when the write or move failed, the slot kept.
    bool commitOnDiskFileInfo(platform::Error* error = nullptr);
    bool commitOnDiskImportDoc(platform::Error* error = nullptr);
    int64_t fileSizeForFileType(int type);
    // Sizes of documents 1, 2 (with an icon file), 3 (with a document), 4 (second document).
    int64_t fileSize();
    std::string itemSize();
    std::string groupedItemSize();
    static std::string groupedItemSizeForSize(int64_t size);
    // The size measured on first use and again at each commit.
    int64_t itemFileSize();
    static constexpr int64_t kCloudKitItemSizeLimit = 262144000;
    // A CloudKit store's item larger than the limit: saved locally, never pushed.
    bool isItemFileTooBigForCloudKit();
    // Shown with the too-big mark: too big for the app's limit, or its record
    // refused by the cloud record service as too big.
    bool isMarkedTooBigForCloudKit();
    // Deletes the item's folder and its cache folder.
    void removeAllFile();
    void removeCacheFile();

    // ---- Re-encryption from one data key to another ----
    // The item's values and files moved to the new key, all or nothing
    // (ItemReencryption): on failure the item stays readable with the old key
    // and the outcome says why; values the old key does not open are left and
    // listed; an item with nothing under the old key is left untouched.
    ItemReencryption::Outcome reencryptItemICWithOldKey(std::span<const uint8_t> oldKey,
                                                        std::span<const uint8_t> newKey);
    // The icon and document files alone, each re-encrypted in place (streamed)
    // when the item has it, under coordination when the store needs it. NO
    // when one of them failed; that one keeps its previous content.
    bool reencryptItemICFilesWithOldKey(std::span<const uint8_t> oldKey, std::span<const uint8_t> newKey);

    // ---- Decrypted working copies ("TEMP_UNENCRYPTED/<item>"; ItemFiles) ----
    std::optional<std::filesystem::path> temporaryDirectory();
    // A decrypted copy of document 3 (or 4), made once under a name of its
    // own and reused (a package: the folder unpacked from its archive); the
    // pending file while one is pending; none when the document cannot be
    // read or the copy cannot be written.
    std::optional<std::filesystem::path> fileNotEncryptedOnDisk(bool second);
    void clearFileNotEncryptedOnDiskIfNecessary();
    // Empties "TEMP_UNENCRYPTED" (start-up and lock).
    static void clearAllFilesNotEncryptedOnDisk();
    // Where the clear copy for a preview goes: the working-copy folder with
    // the document name, or with "<title>.png" for an item without document
    // (names made one safe path component).
    std::optional<std::filesystem::path> temporaryPath();
    // The stored file a working copy is made from: document 4 (second) or 3,
    // or the card thumbnail (20) for an item without document.
    std::optional<std::filesystem::path> importPath(bool second);
    // The stored (encrypted) picture at its largest size: the cached largest
    // copy when there is one, else document 3.
    std::optional<std::filesystem::path> URLForSecurePicture();
    // The stored (encrypted) file that stands for the item: a picture's
    // URLForSecurePicture, another item's document 3, or the card thumbnail
    // (20) of an item without document.
    std::optional<std::filesystem::path> URLForFile();
    // The clear file the preview screen shows: a two-sided scan's composite,
    // the working copy of the document, or the full-size card drawn as
    // "<title>.png" (drawn once). None when it cannot be made. Every clear
    // file lives in the item's working-copy folder (owner-only) until
    // clearFileNotEncryptedOnDiskIfNecessary, the next lock or the next start.
    std::optional<std::filesystem::path> previewItemURL();
    std::optional<std::string> previewItemTitle() { return title(); }
    // The clear file to print: the composite of a two-sided scan, else the
    // working copy of the document.
    std::optional<std::filesystem::path> printableFile();
    // Both sides drawn into one picture (through the registered renderer),
    // written as "printable.png" in the working-copy folder; none when it
    // cannot be drawn or written.
    std::optional<std::filesystem::path> printableFileForDoubleScanCard();
    // Writes the item's form ("item-info.plist") now through its store; NO
    // when the item is unavailable or the write failed.
    bool saveFileInfo();
    // Places the clear documents (the second one too for a two-sided scan)
    // in the Documents folder, never replacing a file there (see
    // ItemDocumentExport); `written` gets the path of each. The working
    // copies are gone afterwards. Main thread.
    bool exportFileToDocumentDirectory(std::vector<std::filesystem::path>* written = nullptr,
                                       platform::Error* error = nullptr);
    // The same with the decryption and the placing on the low-priority
    // global queue (from a snapshot taken here); the completion runs on the
    // main queue with the result and the paths written.
    using ExportCompletion = std::function<void(bool, const std::vector<std::filesystem::path>&)>;
    void exportFileToDocumentDirectoryAsynchWithCompletionBlock(const ExportCompletion& completion);
    // Keeps the file at the URL as it is on this device: its conflicting
    // versions are marked resolved and removed. Nothing without conflicts.
    void solveConflictInKeepingCurrentVersionForURL(const std::filesystem::path& url);

    // ---- Template preview (items of the configuration store; ItemPictures) ----
    // The template's stored preview picture; null elsewhere or when none is stored.
    std::shared_ptr<platform::UIImage> configPreview();
    // Redraws and stores the template's preview; nothing elsewhere.
    void generateConfigPreview();
    // The template's stored preview picture; null when none was stored (or the
    // record's identifier cannot name a preview file).
    static std::shared_ptr<platform::UIImage> storedPreview(const ITEM& item);
    // Draws the template's card through the registered item renderer, fitted to
    // the card-grid thumbnail size, and stores it as the template's preview
    // (replacing an earlier one). False when there is no renderer, the card could
    // not be drawn or the preview not written; an earlier preview then stays.
    static bool regeneratePreview(const std::shared_ptr<ITEM>& item);

    // ---- Extension web-login record ----
    // The record the action extension reads: secret values as stored, never
    // decrypted; reading creates no field-value row.
    platform::Value shortWebDictionaryExtensionRepresentation();

    // ---- Notifications ----
    void sendItemChangedNotification();
    void sendRefreshCategoryContentFromCatItemID(const std::string& categoryID, const std::string& itemID);
    void sendRefreshFavoriteCat();
    void sendChangeStatusNotificationFromContext(const std::optional<std::string>& contextWord);
    void sendNotificationForItemToBeVisibleAnimated(bool animated);
    void sendNecessaryNotificationFromContext(const std::optional<std::string>& contextWord);
    // Announces the 19 display keys.
    void triggerKVosNotifications();
    void registerNotification();
    void removeNotification();
    void keysObservedForTheFirstTime() override;
    void itemStatusChanged(const platform::NSNotification& notification);
    void triggerKVOOnItem(const platform::NSNotification& notification);

    // ---- Main field names (by card layout) ----
    static std::string mainCardLoginFieldNameForXIBName(const std::string& xibName);
    static std::string mainCardPasswordFieldNameForXIBName(const std::string& xibName);
    static std::string mainCardUrlFieldNameForXIBName(const std::string& xibName);
    static std::string mainCardWebsiteLoginFieldNameForXIBName(const std::string& xibName);
    static std::string mainCardWebsitePasswordFieldNameForXIBName(const std::string& xibName);
    static std::string mainCardWebsiteUrlFieldNameForXIBName(const std::string& xibName);
    using FieldNameForXIBName = std::string (*)(const std::string& xibName);
    // The value of the main card field (position 1) or of the website field
    // (position 2), as mainPosition decides; nothing otherwise.
    std::optional<std::string> mainValue(FieldNameForXIBName cardField, FieldNameForXIBName websiteField);
    static std::vector<std::string> possibleFieldNameForLogin();

    // ---- Main information ----
    int mainPositionForFieldNameFieldName2(const std::string& fieldName, const std::string& fieldName2);
    // 1 card fields, 2 website fields, 0 neither; the password decides first, then the login, then the address.
    int mainPosition();
    std::optional<std::string> mainLogin();
    std::optional<std::string> mainPassword();
    std::optional<std::string> mainURL();
    bool isMainURLAvailable();
    bool containAtLeastOnePasswordInformation();
    std::string mainPasswordFieldValue();
    std::string mainUsernameFieldValue();
    std::vector<std::string> passwords();
    std::optional<std::string> mainLoginWithIconCopy();
    std::optional<std::string> mainPasswordWithIconCopy();
    std::optional<std::string> mainPasswordWithIconEye();
    std::string mainLoginWithCopyTooltip() const;
    std::string mainPasswordWithCopyTooltip() const;
    std::string mainPasswordWithEyeTooltip() const;
    std::string mainURLTooltip() const;
    void showPassword();
    bool urlButtonBinder() const { return true; }

    // ---- Main password strength (through the registered checker) ----
    // 0 for no main password (or no checker), else 1 to 5.
    int mainPasswordSecurityLevel();
    std::optional<std::string> mainPasswordSecurityLevelDescription();
    // "Password strength: <words of the level>", localised.
    std::string mainPasswordSecurityLevelTooltip();
    PasswordSecurityInfo mainPasswordSecurityInfo();
    void setUrlButtonBinder();

    // ---- Main password reuse (through the registered finder) ----
    // How many other items of the item's store have a main password that
    // scores below the finder's default threshold against this one; 0 without
    // a main password (the store is not asked) or without a finder.
    unsigned long numberOfCompromisedPassword();
    // That number as text.
    std::string numberOfCompromisedPasswordDesc();
    bool securityIsCompromised();
    // Every other item of the store with a main password, scored against this
    // one; nothing without a main password.
    std::optional<std::vector<PasswordReuse::ScoredItem>> compromisedCards();

    // ---- Web logins ----
    // The fields of one web login: its address, login and password fields
    // (null for a field the item lacks).
    struct WebLoginFields {
        std::string urlFieldName;
        std::shared_ptr<FieldInteractionController> url;
        std::shared_ptr<FieldInteractionController> login;
        std::shared_ptr<FieldInteractionController> password;
    };
    // The item's 0 to 2 web logins: the main one ("Url", its layout's login
    // field, "Password") when "Url" has a value, then the web-site one
    // ("addWebsiteUrl", "addWebsiteLogin", "addWebsitePassword") when
    // "addWebsiteUrl" has one; `fieldName` keeps only the one of that address
    // field.
    std::vector<WebLoginFields> webLoginFields(const std::optional<std::string>& fieldName);

    // ---- Content dictionaries ----
    platform::Value dataFieldContentForMainCard();
    platform::Value additionnalContentForMainCard();
    platform::Value dataContentForMainCard();
    platform::Value dataFieldContentForNoteAndMore();
    platform::Value additionnalContentNoteAndMore();
    platform::Value dataContentForNoteAndMore();
    // Stores the "text" of each "fieldInfo" entry in the field of that name;
    // names without field are ignored. NO with an error for a value that
    // could not be stored (the others are).
    bool setValueForDataContent(const platform::Value& content, platform::Error* error = nullptr);
    bool setValueForNoteContent(const platform::Value& content, platform::Error* error = nullptr);
    int numberOfInformationInNoteContactAndWeb();
    bool hasInfoFile() const;

    // ---- Tab and side ----
    std::optional<std::string> tabSelected() const;
    void setTabSelected(const std::optional<std::string>& tab);
    std::string cardSide() const;
    void setCardSide(const std::string& side);
    bool isFrontCardSide() const;
    bool isMainFaceDisplayed() const { return true; }

    // ---- Card appearance ----
    std::optional<std::string> getBackgroundImageFile();
    void setCustomBackgoundImageFile(const std::optional<std::string>& name);
    void resetCustomBackground();
    bool hasCustomCardBackground();
    bool canBackgroundCardBeModified();
    bool needBackgroundField();
    bool labelIsOnDarkBackground();

    // ---- Document ----
    // The decrypted document file name, or nothing.
    std::optional<std::string> fileName() const;
    // The document type of the file name; 1 without one. Cached.
    DocumentType documentType();
    int32_t docType();
    bool hasFileDocument();

    // ---- Search matching (full-text search: ItemSearchReader) ----
    bool contains(const std::optional<std::string>& text);
    size_t nbOccurrencesOfString(const std::string& text);
    bool isMatchingFileType(const std::string& kind);
    // Matched term -> positive count; see the search syntax of the item lists.
    std::map<std::string, int64_t> fullTextSearchWithString(const std::string& text);
    // The same for a text read once for many items, with the item's counts
    // of the query's plain words read beforehand (PlainWordCounts::countsAt)
    // or, without them, counted here.
    std::map<std::string, int64_t> fullTextSearchWithString(const SearchQuery& query,
                                                            std::optional<std::span<const int64_t>> plainCounts);
    // Before one search of `text` over many items: counts their plain words
    // in their titles and field values (decrypted, folded and counted as
    // they are read, not kept) for all of them in a few queries, without
    // making field rows or field controllers.
    // Items with changes pending are left to read their own. Items of the
    // list whose controller is not made yet are read through a controller
    // made for the moment and dropped, so the list makes none. Changes
    // nothing stored; results are the same.
    // With `only`, the places it leaves false are not read.
    static PlainWordCounts plainWordCountsOfItems(const ItemICList& items, const SearchQuery& query,
                                                  const std::vector<bool>* only = nullptr);

    // ---- Fields ----
    // The template's fields in their ORDER; built once, until reloadFieldInteractionControllersNextTime.
    const std::vector<std::shared_ptr<FieldInteractionController>>& FieldInteractionControllers();
    void reloadFieldInteractionControllersNextTime();
    std::vector<std::shared_ptr<FieldInteractionController>> customFieldInteractionControllers();
    std::vector<std::shared_ptr<FieldInteractionController>>& webFormFieldInteractionControllers();
    std::vector<std::shared_ptr<FieldInteractionController>> mainInformationItemFields();
    bool hasItemNoInformationInItsFields();
    std::string expectedTitleFromTemplate();
    std::shared_ptr<FieldInteractionController> getFieldInteractionControllerForFieldName(const std::string& name);
    // The definition name of a tag; reported when the template has none.
    std::optional<std::string> getFieldNameForTag(int32_t tag);
    static std::optional<std::string> getFieldNameForFieldID(int32_t fieldID);
    static std::optional<std::string> getTitleForFieldID(int32_t fieldID);
    std::shared_ptr<FieldInteractionController> _getWebFieldInteractionControllerForFieldName(const std::string& name);
    std::shared_ptr<FieldInteractionController> getWebFieldInteractionControllerForFieldName(const std::string& name);
    static bool isFieldIDVisibleInThumbnail(int32_t fieldID);
    static bool isFieldWithTagVisibleInThumbnail(int32_t tag) { return isFieldIDVisibleInThumbnail(tag); }

    // ---- Values ----
    std::optional<std::string> getValueForFieldName(const std::string& name);
    std::optional<std::string> getValueForFieldID(int32_t fieldID);
    std::optional<std::string> getValueForTag(int32_t tag);
    // Stores the value under the field name: the row is made from the
    // template's definition, or as a custom field for a "custom_" name, when
    // the item has none. NO with an error when nothing could be stored.
    bool setValueForFieldName(const std::optional<std::string>& value, const std::string& name,
                              platform::Error* error = nullptr);
    bool setValueForFieldID(const std::optional<std::string>& value, int32_t fieldID, platform::Error* error = nullptr);
    bool setValueForTag(const std::optional<std::string>& value, int32_t tag, platform::Error* error = nullptr);
    // YES only when a stored value changed; NO without error when equal.
    bool setStringForFieldNameIsPartOfThumbnail(const std::optional<std::string>& value, const std::string& name,
                                                bool partOfThumbnail, platform::Error* error = nullptr);
    bool setValueForFieldIC(const std::optional<std::string>& value, FieldInteractionController& fieldIC,
                            platform::Error* error = nullptr);
    bool setSecureTextEntryForFieldIC(bool secure, FieldInteractionController& fieldIC,
                                      platform::Error* error = nullptr);
    bool setJavaPathForFieldIC(const std::optional<std::string>& path, FieldInteractionController& fieldIC,
                               platform::Error* error = nullptr);
    bool setURLForFieldIC(const std::optional<std::string>& url, FieldInteractionController& fieldIC,
                          platform::Error* error = nullptr);
    bool setJavaPathForFieldName(const std::optional<std::string>& path, const std::string& name,
                                 platform::Error* error = nullptr);
    bool setURLForFieldName(const std::optional<std::string>& url, const std::string& name,
                            platform::Error* error = nullptr);
    void resetURLJavaPathForFieldIC(FieldInteractionController& fieldIC);
    void resetURLjavaPathForFieldName(const std::string& name);
    void resetURLJavaPathInNote(bool inNote);

    // ---- Web-form fields ----
    std::shared_ptr<FieldInteractionController> setStringForFormFieldNameFieldType(
        const std::optional<std::string>& value, const std::string& formFieldName, const std::string& fieldType,
        platform::Error* error = nullptr);
    void createDefaultWebFormFieldValues();
    // Deletes every web-form value (written to the store alone, other pending
    // edits untouched), then makes the default ones.
    bool resetWebFormFields(platform::Error* error = nullptr);
    void checkWebFormFieldsIntegrity();
    void setFormFieldMappingForFieldName(const std::string& formFieldName, const std::string& fieldName);

    // ---- Lifecycle, dates and sync status ----
    std::optional<platform::Date> creationDate() const;
    std::optional<platform::Date> lastModifDate() const;
    static std::string shortDateFormat(const platform::Date& date);
    static std::string dateFormat(const platform::Date& date);
    std::string lastModificationDateShortFormat() const;
    std::string lastCreationDateShortFormat() const;
    std::string lastModificationDate() const;
    std::string lastGroupedModificationDate() const;
    std::string lastGroupedCreationDate() const;
    std::optional<std::string> creationDateLocalized() const;
    std::optional<std::string> modifiedDateLocalized() const;
    // The synchronisation status (31 to 40, 100 OK) of the item in its store.
    uint32_t iCloudStatus();
    static std::optional<std::string> icloudStatusImageNameWithStatus(uint32_t status);
    static std::optional<std::string> icloudStatusIconImageNameWithStatus(uint32_t status);
    static std::optional<std::string> iCloudStatusIconStringWithStatus(uint32_t status);
    // The resource name of the card status picture for the device family.
    static std::optional<std::string> iCloudStatusThumbnailWithStatus(uint32_t status);
    std::optional<std::string> iCloudStatusIconString();
    // Where the synchronisation layers answer an item's status: iCloud Drive
    // stores by item identifier, the other connected stores by controller.
    using SyncStatusSource = std::function<uint32_t(ItemInterationController&)>;
    static void setICloudStatusSource(SyncStatusSource source);
    static void setDropboxStatusSource(SyncStatusSource source);
    bool canItemBeDeleted();
    bool canItemBeMoved() const { return true; }
    bool canItemBeUpdated() const { return true; }

    // ---- Pictures: pending image slots and their writers (ItemPictures) ----
    // Images are shared and never change; null means none. The slots belong
    // to the main thread; the commit writes them from a snapshot.
    using ImagePtr = std::shared_ptr<platform::UIImage>;
    using RegenerationCompletion = std::function<void(bool, const std::string&)>;
    // The silent error of a failed rename to an outdated copy.
    static constexpr const char* kDeprecateFileErrorContext = "deprecate File";
    // The item's icon (document 2) waiting for the commit.
    const ImagePtr& cacheIcon() const;
    bool cacheIconToBeSaved() const;
    void setCacheIcon(const ImagePtr& image);
    // The document images (documents 3 and 4) waiting for the commit.
    const ImagePtr& cacheImageFileTypeDoc() const;
    bool cacheImageFileTypeDocToBeSaved() const;
    const ImagePtr& cacheImageFileTypeDoc2() const;
    bool cacheImageFileTypeDocToBeSaved2() const;
    const ImagePtr& cachePreviewDoc() const;
    bool cachePreviewDocToBeSaved() const;
    const ImagePtr& cacheFullSizeCard() const;
    const ImagePtr& cacheFullSizeCardTitle() const;
    bool cacheFulSizeCardToBeSaved() const;
    // Replace the card or title slot and mark the cards pending.
    void setCacheFullSizeCard(const ImagePtr& image);
    void setCacheFullSizeCardTitle(const ImagePtr& image);
    // Empties both card slots unless the cards are pending.
    void resetCacheFullSizeCard();
    // Drops every pending slot and flag (nothing is written).
    void clearCacheInformation();
    // Names the document and keeps its image (and the back of a two-sided
    // scan, pending only when given) for the next commit.
    bool setImageNamedForFileTypeDocSecondImage(const std::string& name, const ImagePtr& image,
                                                const ImagePtr& secondImage, platform::Error* error = nullptr);
    // 0 (PNG) for a "png"/"PNG" document name, else 1 (JPEG 0.7); caches use 1.
    int compressionTypeForFile();
    static int compressionForCache() { return 1; }
    // Fits the image to the type's expected size, encodes it with the
    // compression (0 PNG, 1 JPEG 0.7, 3 JPEG 0.5; any other: nothing) and
    // writes it encrypted with the item's device key: cache types directly,
    // documents through the store. The image as written, null on failure.
    ImagePtr saveImageOnDisk(const ImagePtr& image, int compression, int type);
    // Commit writers: YES at once when their slot is not pending; NO (with
    // an error) when a write failed, the slot and its flag kept.
    bool commitOnDiskIcon(platform::Error* error = nullptr);
    bool commitOnDiskImageDocFile(platform::Error* error = nullptr);
    bool commitOnDiskImageDocFile2(platform::Error* error = nullptr);
    bool commitOnDiskDocumentPreview(platform::Error* error = nullptr);
    bool commitOnDiskCacheFullSizeCard(platform::Error* error = nullptr);
    // Writes the image as the icon cache (FileTypeItemIconCache, PNG); YES when written.
    bool setIconCacheOnDisk(const ImagePtr& image);
    // With an icon, writes it as the icon cache; always YES.
    bool generateCacheIconIfNecessary();
    // Images-only commit: the card images are written, a new item stays in
    // creation and the store is not saved. The commit's result.
    bool prepareThumbnailAndMiniatureWithoutSavingInDB();
    bool isPreparingThumbnailAndMiniatureWithoutSavingInDB() const;
    bool isRefreshingCacheFileStatusInBackground() const;

    // ---- Pictures: reading, status pictures and outdated copies (ItemPictureReader) ----
    // The decrypted picture of the item's file of that type; null when missing or unreadable.
    ImagePtr getImageForDocumentType(int type);
    // The cache file holding the picture of a size class 0..4 (0: none).
    int fileTypeForImageRatio(int ratio);
    // The picture of the size class, else of the next larger one up to 3.
    ImagePtr imageForRatio(int ratio);
    ImagePtr thumbnailCard();
    ImagePtr thumbnailListModeCard();
    ImagePtr cardThumbnailForInListMode(bool listMode);
    // 100: the stored thumbnail (null when missing); 61: the outdated copy
    // when readable; otherwise the status picture.
    ImagePtr cardThumbnailWithStatusListMode(uint32_t status, bool listMode);
    // The resource name "<Icon->CardStatus<word>" of a status; none for 100
    // and unknown codes.
    std::optional<std::string> errorFileResourceForStatusInListMode(uint32_t status, bool listMode);
    ImagePtr errorCardStatusInListMode(uint32_t status, bool listMode);
    ImagePtr cardThumbnailExplainingErrorInCaseCannotBeRead();
    std::optional<std::filesystem::path> urlCardThumbnailExplainingErrorInCaseCannotBeRead();
    ImagePtr thumbnailListModeCardOrIconIfAvailable();
    ImagePtr thumbnailListModeIcon();
    bool hasDefaultIcon();
    bool hasIcon();
    ImagePtr getIcon();
    // The web address the icon came from.
    std::optional<std::string> iconURL();
    // Gives the item an icon picture of its own, picked under `url` (a web
    // address or a fresh name), or removes it (no image). A built-in icon
    // gives way; the same address as the current one changes nothing; the
    // picture is written at the next commit.
    void setIconAtURL(const ImagePtr& image, const std::optional<std::string>& url);
    ImagePtr getIconThumbnail();
    std::optional<std::filesystem::path> urlForCacheIcon();
    ImagePtr getCustomBackground();
    ImagePtr getCustomBackgroundLowResolution();
    ImagePtr getCacheFullSizeCard();
    bool isAnimationOnCardWhite();
    // Missing thumbnail: the status picture of 62 (incomplete files) or 2
    // (no key); else queues the item 0.01 s later and answers the outdated
    // copy or the status picture of 60.
    ImagePtr errorThumbnailAndTriggerNecessaryActionInListMode(bool listMode);
    // The same, regenerating on a low-priority queue instead of queueing;
    // the completion runs (YES) only when the files are incomplete.
    ImagePtr errorThumbnailInListModeWithCompletion(bool listMode, const std::function<void(bool)>& completion);
    bool thumbnailNeedActivityInProgress();
    // Reads the card (or title) picture off the main thread for a list
    // cell; `continueBlock` (main queue) sets its flag to go on; the
    // completion (main queue) gets the picture or the status picture.
    void thumbnailCardTitleWithCompletionContinueBlock(bool title, const std::function<void(ImagePtr)>& completion,
                                                       const std::function<void(bool&)>& continueBlock);
    std::optional<std::filesystem::path> urlForDeprecateThumbnailImageForListMode(bool listMode);
    std::optional<std::filesystem::path> urlForDeprecateThumbnailTitle();
    ImagePtr deprecateImageForListMode(bool listMode);
    ImagePtr deprecateImageForTitleListMode(bool listMode);
    void removeDeprecatedImageIfNecessary();
    // Moves the cache file aside to its "deprecated_" name (an older copy replaced).
    void deprecateFileType(int type);
    // Empties the icon slot, outdates 25, 20, 21 and 22, deletes 51.
    void deprecateThumbnailInformation();
    void removeItemPreviewCache();

    // ---- Pictures: drawing and regeneration through ItemImageRenderer (ItemPictures) ----
    ImagePtr getImageForFileDoc();
    ImagePtr getImage2ForFileDoc();
    ImagePtr generateDocumentPreview();
    ImagePtr generateDocumentPreview2();
    ImagePtr loadDocumentPreview();
    ImagePtr getVisibleDocumentPreview() { return loadDocumentPreview(); }
    // Set by the card view when the item's document preview is not there;
    // captures of the item's card give no picture while it is set.
    bool errorDocumentPreviewIsMissing() const;
    void setErrorDocumentPreviewIsMissing(bool missing);
    ImagePtr getDocumentPreview();
    void setDocumentPreview(const ImagePtr& image);
    // Writes previews 26 and 27 when 26 does not exist yet.
    void generateDocumentPreviews();
    bool generateAndCommitOnDiskMiniaturePictureIfNecessary();
    bool generateAndCommitOnDiskMiniatureForVideo() { return true; }
    bool generateAndCommitOnDiskMiniatureForImage();
    static bool needImageMiniatureForImageForImageType(const ImagePtr&, int) { return false; }
    // The size, in points, a picture has once written as a cache picture of
    // that type: the type's expected size for this device, or the picture's
    // own size for a type that is not resized (the picture sizes among
    // them); (0, 0) without picture. Safe on any thread.
    static platform::CGSize imageSizeFromImageForImageType(const ImagePtr& image, int type) {
        return imageSizeiOSFromImageForImageType(image, type);
    }
    static platform::CGSize imageSizeiOSFromImageForImageType(const ImagePtr& image, int type);
    ImagePtr generateProtectedItemPreview();
    ImagePtr generateCardFullSize();
    ImagePtr generateCardFullSizeiOS();
    ImagePtr generateProtectedCardFullSizeiOS();
    ImagePtr generateCardTitleFullSize();
    void generateMacThumbnail();
    void generateThumbnailAndOtherCache();
    void generateThumbnailAndOtherCacheFromItemController();
    // Redraws the thumbnails now (main thread): nothing without the key.
    void regenerateCacheInformation();
    // Draws here, writes on the default global queue from a snapshot, and
    // calls back on the main queue with (written, item identifier); NO at
    // once (dispatched) for an item without key or still in creation.
    void regenerateCacheInformationAsychWithCompletionBlock(const RegenerationCompletion& completion);

    // ---- What the collaborators read of the item ----
    // What title() is made of: the text itself when nothing is sealed (none
    // when unavailable, "" without the key, the type's name for a default
    // item), or the sealed name and the device whose key opens it.
    struct SealedTitle {
        std::optional<std::span<const uint8_t>> sealed;
        std::optional<std::string> device;
    };
    std::variant<std::optional<std::string>, SealedTitle> titleSource();
    // The field definitions of a default item, in their ORDER (ties keep stored order).
    static std::vector<std::shared_ptr<ITEM_FIELD>> sortedFieldDefinitions(const ITEM& defaultItem);
    // The field controllers are made (their values may hold changes).
    bool fieldsAreLoaded() const { return fieldInteractionControllers_.has_value(); }
    // The default configuration item is found already, or is given one found
    // for another item of the same template.
    bool defaultConfigItemIsKnown() const { return defaultConfigItem_ != nullptr; }
    void adoptDefaultConfigItem(const std::shared_ptr<ITEM>& item) { defaultConfigItem_ = item; }
    // The steps of the commit, for a commit of many items (ItemBatchCommit).
    ItemCommit& itemCommit();
    // The item's files, its pending document and form and its size.
    ItemFiles& files();
    // The item's pending pictures, their writers and drawing; the reader of
    // its stored pictures.
    ItemPictures& pictures();
    ItemPictureReader& pictureReader();
    // The document type is read again from the document name at next use.
    void forgetDocumentType() { cacheDocType_ = 0; }

protected:
    struct Token {};
    // Points a new controller at its item, store and services (the app's at
    // first use when null).
    void adoptItem(const std::shared_ptr<ITEM>& item, const std::shared_ptr<ContextObject>& store,
                   std::shared_ptr<const ItemServices> services);
    // The store of the item's context among the stores of `services`; null without one.
    static std::shared_ptr<ContextObject> storeOfItem(const std::shared_ptr<ITEM>& item, const ItemServices& services);

public:
    // Use the static operations; the token keeps construction to them.
    explicit ItemInterationController(Token);

private:
    bool writeTitle(const std::optional<std::string>& title, platform::Error* error);
    void sendChangeOnItem(const std::string& categoryID, const std::string& itemID);

    // Set once (at construction, or the app's at first use), never changed:
    // the collaborators keep a reference to what it points at.
    mutable std::shared_ptr<const ItemServices> services_;
    std::shared_ptr<ITEM> item_;
    std::shared_ptr<ContextObject> context_;
    std::optional<std::string> itemID_;
    std::optional<std::string> itemDeviceID_;
    bool deviceIDHasBeenCopyed_ = false;

    std::shared_ptr<ITEM> defaultConfigItem_;
    std::shared_ptr<ITEM> templateConfigItem_;
    std::optional<std::vector<std::shared_ptr<FieldInteractionController>>> fieldInteractionControllers_;
    std::vector<std::shared_ptr<FieldInteractionController>> webFieldInteractionControllers_;
    int32_t cacheDocType_ = 0;

    // While this controller serves as a template, its type record stays
    // registered in its context, so that each item made from it finds the
    // record there instead of reading it again from the store.
    std::shared_ptr<TYPE> templateTypeInUse_;

    std::vector<std::shared_ptr<platform::NotificationObserver>> observations_;

    // The collaborators that do the sections' work, each made on first use;
    // the const readers answer as for an untouched item while none is made.
    ItemSearchReader& searchReader();
    std::unique_ptr<ItemCommit> commit_;
    std::unique_ptr<ItemFiles> files_;
    std::unique_ptr<ItemPictures> pictures_;
    std::unique_ptr<ItemPictureReader> pictureReader_;
    std::unique_ptr<ItemSearchReader> searchReader_;
};

}  // namespace kestrin
