// ItemInterationController: construction, identity and availability, status,
// template links, title, order, favourite and deletion.
#include "items/ItemInterationController.h"

#include <algorithm>
#include <filesystem>

#include "common/SystemVersionManager.h"
#include "crypto/CryptoHelper.h"
#include "crypto/DataKeyFactory.h"
#include "crypto/NSError+Encryption.h"
#include "items/CategoryInteractionController.h"
#include "items/ItemCommit.h"
#include "items/ItemErrors.h"
#include "items/ItemServices.h"
#include "items/ItemStatusManager.h"
#include "items/TemplateText.h"
#include "items/TextFormat.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "platform/log/DDLog.h"
#include "store/AuthenticationManagement.h"
#include "store/CATEGORY.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/EncFileManagement.h"
#include "store/ITEM.h"
#include "store/NSDate+file_Representation.h"
#include "store/TYPE.h"

namespace kestrin {

// The size is spelled out, so it must follow the list: an entry too few would leave a null pointer
// at the end, and one too many does not compile.
const std::array<const char*, 19> ItemInterationController::kDisplayKeys = {
    "title",
    "titleOnTheFly",
    "thumbnailListModeCardOrIconIfAvailable",
    "thumbnailListModeCard",
    "thumbnailCard",
    "lastModificationDate",
    "lastModifDate",
    "modifiedDateLocalized",
    "isFavoriteOnTheFly",
    "mainPasswordSecurityLevel",
    "mainPasswordSecurityLevelTooltip",
    "containAtLeastOnePasswordInformation",
    "mainLogin",
    "mainLoginWithIconCopy",
    "mainPassword",
    "mainPasswordWithIconEye",
    "mainPasswordWithIconCopy",
    "mainURL",
    "mainURLwithIcon",
};

namespace {

// A store counts as the config store by its name alone; a null store is not one.
bool isConfigStore(const std::shared_ptr<ContextObject>& store) {
    return store && store->name() == ContextManagement::kConfigContextName;
}

}  // namespace

// ---- Construction ----

std::shared_ptr<ItemInterationController> ItemInterationController::init(std::shared_ptr<const ItemServices> services) {
    // The controller holds no record and no store, so informationIsNotAvailable answers true for
    // it until adoptItem gives it both.
    platform::assertMainQueue();
    auto controller = std::make_shared<ItemInterationController>(Token{});
    controller->services_ = std::move(services);
    return controller;
}

std::shared_ptr<ItemInterationController> ItemInterationController::initWithItem(
    const std::shared_ptr<ITEM>& item, std::shared_ptr<const ItemServices> services) {
    platform::assertMainQueue();
    // Resolved first because storeOfItem needs real services to look the store up; they are moved
    // on only after that lookup.
    services = ItemServices::orApp(std::move(services));
    auto store = storeOfItem(item, *services);
    return initWithItemInContext(item, store, std::move(services));
}

std::shared_ptr<ItemInterationController> ItemInterationController::initWithItemInContext(
    const std::shared_ptr<ITEM>& item, const std::shared_ptr<ContextObject>& store,
    std::shared_ptr<const ItemServices> services) {
    platform::assertMainQueue();
    auto controller = std::make_shared<ItemInterationController>(Token{});
    controller->adoptItem(item, store, std::move(services));
    return controller;
}

// Sets the record and its store together but leaves the cached id, device and template items
// alone, so it belongs on a controller that has not yet answered for another record.
void ItemInterationController::adoptItem(const std::shared_ptr<ITEM>& item, const std::shared_ptr<ContextObject>& store,
                                         std::shared_ptr<const ItemServices> services) {
    services_ = std::move(services);
    item_ = item;
    context_ = store;
}

// Finds the store through the record's managed object context; a null record, or one that has no
// context, gives a null store, which informationIsNotAvailable then reports.
std::shared_ptr<ContextObject> ItemInterationController::storeOfItem(const std::shared_ptr<ITEM>& item,
                                                                     const ItemServices& services) {
    if (!item) return nullptr;
    auto moc = item->managedObjectContext();
    return moc ? services.stores().contextForManagedObjectContext(moc) : nullptr;
}

// Falls back to the app's services on first use and keeps them, so the reference returned stays
// valid with the controller and later calls get the same object.
const std::shared_ptr<const ItemServices>& ItemInterationController::sharedServices() const {
    if (!services_) services_ = ItemServices::app();
    return services_;
}

const ItemServices& ItemInterationController::services() const { return *sharedServices(); }

// The item notifications only reach this controller's key observers: a list
// of thousands of controllers nobody observes listens to nothing.
void ItemInterationController::keysObservedForTheFirstTime() { registerNotification(); }

// Unlike initWithItem, a null record gives a null controller here instead of one whose information
// is unavailable.
std::shared_ptr<ItemInterationController> ItemInterationController::ItemInterationControllerWithItem(
    const std::shared_ptr<ITEM>& item, std::shared_ptr<const ItemServices> services) {
    platform::assertMainQueue();
    return item ? initWithItem(item, std::move(services)) : nullptr;
}


// ---- Identity and availability ----

std::shared_ptr<ITEM> ItemInterationController::dbItem() const {
    platform::assertMainQueue();
    // A record that has lost its context is treated as gone, although the controller still holds
    // it.
    return item_ && item_->hasManagedObjectContext() ? item_ : nullptr;
}

// The guard the other methods rely on: when it answers false, item_ and context_ are both set and
// the store is started, so callers use them without further checks. The null tests must stay ahead
// of the last line, which dereferences context_.
bool ItemInterationController::informationIsNotAvailable() const {
    platform::assertMainQueue();
    if (hasBeenDeleted() || !item_ || !item_->hasManagedObjectContext() || !context_) return true;
    return !services().stores().isStartedForType(*context_);
}

// Dropping the record is enough to make informationIsNotAvailable true. An id or device read
// earlier stays cached and is still answered.
void ItemInterationController::markAsUnusable() { item_.reset(); }

// Compares the records, not the controllers: two controllers for one record are equal, while a
// controller without a usable record equals nothing, itself included.
bool ItemInterationController::isEqual(const ItemInterationController& other) const {
    platform::assertMainQueue();
    auto mine = dbItem();
    return mine && mine == other.dbItem();
}

std::optional<std::string> ItemInterationController::itemID() {
    platform::assertMainQueue();
    // Kept after the first successful read, so the id can still be asked for once the record is
    // gone. A read made while the record is unavailable caches nothing and is tried again next
    // time.
    if (!itemID_ && !informationIsNotAvailable()) itemID_ = item_->ITEM_ID();
    return itemID_;
}

bool ItemInterationController::hasItemID(std::string_view id) {
    platform::assertMainQueue();
    if (itemID_) return *itemID_ == id;
    if (informationIsNotAvailable()) return false;
    // Compares against the stored id without filling itemID_, so searching a long list by id does
    // not leave a copy in each controller.
    const auto stored = item_->ITEM_IDInPlace();
    return stored && *stored == id;
}

std::optional<std::string> ItemInterationController::deviceID() {
    platform::assertMainQueue();
    // The first read keeps a copy, so that the controller has it even after
    // the record goes away, and counts as setDeviceID with the same device
    // (whose write would change nothing stored).
    if (!deviceIDHasBeenCopyed_ && !informationIsNotAvailable()) {
        itemDeviceID_ = item_->ENCRYPT_DEVICE();
        // A separate flag is needed because a null device is a valid answer, meaning an
        // unencrypted item; testing itemDeviceID_ alone would read the record again each time.
        deviceIDHasBeenCopyed_ = true;
        changeOccuredAndIsVisibleInThumbnail(false, false);
    }
    return itemDeviceID_;
}

void ItemInterationController::setDeviceID(const std::optional<std::string>& deviceID) {
    platform::assertMainQueue();
    itemDeviceID_ = deviceID;
    // Marks the copy as current, so that deviceID() does not replace it with a read from the
    // record, even when there is no record to write to.
    deviceIDHasBeenCopyed_ = true;
    if (item_) item_->setENCRYPT_DEVICE(deviceID);
    changeOccuredAndIsVisibleInThumbnail(false, false);
}

bool ItemInterationController::isProtectedByEncryption() { return deviceID().has_value(); }

// An item without a device is not encrypted and needs no key, so it answers true.
bool ItemInterationController::isEncryptionKeyAvailable() {
    platform::assertMainQueue();
    const auto device = deviceID();
    return !device || services().dataKeys().hasDataKeyForDevice(*device);
}

// Signing in is asked for only where the store is synchronized; in another store a lacking key is
// reported by errorMissingKey as a key that is not available for the device.
bool ItemInterationController::needUserToAuthenticate() {
    platform::assertMainQueue();
    return context_ && context_->synchronized() && !isEncryptionKeyAvailable();
}

// Answers 1 when the item's key is lacking, 2 when canBeOpen refuses, and 0 otherwise. The key
// comes first: for device "A" with only a key for "B" the answer is 1 and canBeOpen is not called.
// An empty canBeOpen refuses nothing.
int ItemInterationController::dataAvailability(const std::function<bool(const ItemInterationController&)>& canBeOpen) {
    platform::assertMainQueue();
    if (const auto device = deviceID()) {
        // A null key set counts as having no key at all.
        auto keys = services().dataKeys().availableKeys();
        if (!keys || !keys->count(*device)) return 1;
    }
    if (canBeOpen && !canBeOpen(*this)) return 2;
    return 0;
}

uint32_t ItemInterationController::status() {
    platform::assertMainQueue();
    // The thumbnail states are looked at only when the key is there, so a lacking key hides them.
    // Generation in progress wins over an earlier error for the same item.
    if (isEncryptionKeyAvailable()) {
        const auto queue = services().statusManager();
        if (item_ && queue->isGeneratingThumbnail(*item_)) return CacheThumbnailGenerating;
        if (const auto id = itemID(); id && queue->isInError(*id)) return CacheThumbnailErrorInGeneration;
        return OK;
    }
    // Without the key, the login state decides whether the key is really lacking or simply cannot
    // be known yet.
    return AuthenticationManagement::isAuthenticated() ? MissingKey : UnknownAsNotAuthenticated;
}

bool ItemInterationController::canItemBeOpen(platform::Error* error) {
    platform::assertMainQueue();
    // Tested before the error and the status, so an item being created opens even when its key is
    // not available.
    if (isItemInCreationState()) return true;
    // An error already filled in by the caller stands: the answer is no and the error is not
    // overwritten.
    if (error && !error->domain.empty()) return false;
    switch (status()) {
        case OK:
            return true;
        case UnknownAsNotAuthenticated:
            return platform::fail(error, Encryption::errorNotAuthenticatedNeedRestart());
        case MissingKey:
            errorMissingKey(error);
            return false;
        // The thumbnail states end here, so an item whose thumbnail is being generated or has
        // failed is refused with no error set. Callers cannot take an empty error to mean that it
        // opened.
        default:
            return false;
    }
}

bool ItemInterationController::errorMissingKey(platform::Error* error) {
    platform::assertMainQueue();
    // The first error is kept, as in canItemBeOpen.
    if (error && !error->domain.empty()) return true;
    const auto device = deviceID();
    platform::Error missing;
    // The order picks the most specific advice: an item encrypted for the id CryptoHelper gives
    // needs a restart, one in a synchronized store needs the user to authenticate, and the rest
    // get an error naming the device and the item's creation date.
    if (device == CryptoHelper::getDeviceID())
        missing = Encryption::errorNoEncryptionKeyAvailableNeedRestart();
    else if (context_ && context_->synchronized())
        missing = Encryption::errorUserNeedToAuthenticate();
    else
        missing = Encryption::errorNoEncryptionKeyAvailableForDevice(
            device.value_or(""), (item_ ? item_->CREATED_DATE() : std::nullopt).value_or(platform::Date()));
    return platform::fail(error, std::move(missing));
}

bool ItemInterationController::isItemInCreationState() const {
    platform::assertMainQueue();
    return !informationIsNotAvailable() && item_->STATUS() == kStatusInCreation;
}

// The report of a change goes out even when there is no record to write the status to.
void ItemInterationController::setItemInNormalState() {
    platform::assertMainQueue();
    if (item_) item_->setSTATUS(kStatusNormal);
    changeOccuredAndIsVisibleInThumbnail(false, false);
}

void ItemInterationController::setTitleMustBeEditedOnNextEdition(bool mustBeEdited) {
    platform::assertMainQueue();
    // Creation, title to edit and normal share the one STATUS field, so they exclude each other:
    // passing false also ends a creation state, and passing true replaces it.
    if (!mustBeEdited) return setItemInNormalState();
    if (item_) item_->setSTATUS(kStatusTitleToEdit);
    changeOccuredAndIsVisibleInThumbnail(false, false);
}

bool ItemInterationController::titleMustBeEditedOnNextEdition() const {
    platform::assertMainQueue();
    return !informationIsNotAvailable() && item_->STATUS() == kStatusTitleToEdit;
}

std::optional<std::string> ItemInterationController::categoryID() const {
    platform::assertMainQueue();
    return informationIsNotAvailable() ? std::nullopt : item_->CAT_NAME();
}

void ItemInterationController::setCategoryID(const std::optional<std::string>& categoryID) {
    platform::assertMainQueue();
    // Writing the same category again is skipped, so it neither marks a change nor touches the
    // category counts.
    if (!item_ || categoryID == this->categoryID()) return;
    item_->setCAT_NAME(categoryID);
    // Of the two-flag calls here, this one and the one in deleteItem pass true second: both alter
    // which items a category holds.
    changeOccuredAndIsVisibleInThumbnail(false, true);
}

std::shared_ptr<CategoryInteractionController> ItemInterationController::categoryIC() const {
    platform::assertMainQueue();
    if (informationIsNotAvailable()) return nullptr;
    return CategoryInteractionController::CategoryInteractionControllerWithCat(
        services().files().getCatForItem(*item_));
}

// ---- Template information ----

std::optional<std::string> ItemInterationController::XIBName() const {
    platform::assertMainQueue();
    if (informationIsNotAvailable()) return std::nullopt;
    // The record's own name wins when it is not empty and goes through upgradeXibNameFor;
    // otherwise the name of its type is returned as stored.
    const auto own = item_->XIB_NAME();
    if (own && !own->empty()) return upgradeXibNameFor(*own);
    auto type = item_->TYPE_REL();
    return type ? type->XIB_NAME() : std::nullopt;
}

std::string ItemInterationController::upgradeXibNameFor(const std::string& name) {
    platform::assertMainQueue();
    return name == "PlatinumCreditCard" ? "NormalCreditCard" : name;
}

// Both conditions count: a record flagged "Y" outside the config store is not a default item.
bool ItemInterationController::isDefaultConfig() const {
    platform::assertMainQueue();
    return isConfigStore(context_) && item_ && item_->IS_DEFAULT() == "Y";
}

// Within the config store each item is either a default or a template, so whatever is not a
// default is taken for a template.
bool ItemInterationController::isTemplateConfig() const { return isConfigStore(context_) && !isDefaultConfig(); }

bool ItemInterationController::templateIsGeneric() const {
    platform::assertMainQueue();
    return !informationIsNotAvailable() && item_->PREVIEW_SECTION() == "0-GENERIC";
}

bool ItemInterationController::isBasedUponAWebTemplate() const { return XIBName() == kWebTemplateXIBName; }

bool ItemInterationController::isXIBtemplateAvailable() { return DefaultConfigItem() != nullptr; }

std::optional<std::string> ItemInterationController::defaultTemplateTitle() {
    platform::assertMainQueue();
    auto defaultItem = DefaultConfigItem();
    // A temporary controller on the default item reads the title, and titleSource answers the
    // type's name for such items instead of decrypting one.
    return defaultItem ? initWithItem(defaultItem, sharedServices())->title() : std::nullopt;
}

// An item of the config store is its own structure and gives its own id; another item gives the id
// of its template. The second case goes through TemplateConfigItem, which may rewrite the record
// and commit it.
std::optional<std::string> ItemInterationController::structureID() {
    platform::assertMainQueue();
    if (isConfigStore(context_)) return itemID();
    auto templateItem = TemplateConfigItem();
    return templateItem ? templateItem->ITEM_ID() : std::nullopt;
}

std::shared_ptr<ITEM> ItemInterationController::DefaultConfigItem() {
    platform::assertMainQueue();
    // Once found, the default item is answered from the cache even after the information becomes
    // unavailable.
    if (defaultConfigItem_ || informationIsNotAvailable()) return defaultConfigItem_;
    auto config = services().stores().availableConfigContext();
    if (!config) return nullptr;
    // A name that is not set is passed to the predicate as a null value, so the format keeps its
    // two arguments.
    auto nameOrNil = [](const std::optional<std::string>& name) {
        return name ? platform::Value(*name) : platform::Value();
    };
    auto type = item_->TYPE_REL();
    const DefaultItemMemo::Names names{item_->CONFIG_TYPENAME(), type ? type->NAME() : std::nullopt};
    // Items made in a row ask for the same default item: the last answer
    // holds while the store is unchanged and its context has nothing unsaved.
    auto moc = config->moc();
    // Unsaved changes could alter the answer without altering the store, so there is no stamp
    // while the context has some.
    const auto stamp = moc && !moc->hasChanges() ? moc->storeStamp() : std::nullopt;
    // The remembered item is taken only if it still belongs to the config store's present context;
    // a record of another context would not be usable with it.
    if (auto known = config->defaultItemMemo().find(names, stamp); known && known->managedObjectContext() == moc) {
        defaultConfigItem_ = std::move(known);
        return defaultConfigItem_;
    }
    auto predicate = platform::NSPredicate::predicateWithFormat(
        "IS_DEFAULT='Y' and (TYPE_REL.NAME == %@ or TYPE_REL.NAME == %@)",
        {nameOrNil(names.first), nameOrNil(names.second)});
    auto found = ContextManagement::itemInContext(*config, predicate, std::vector<platform::NSSortDescriptor>{});
    // A failed fetch leaves without remembering anything, so that a passing error is not kept as
    // the answer.
    if (!found) return defaultConfigItem_;
    // Only a single match is accepted. If the names are "Card" and "Bank" and each type has a
    // default item, two records come back and the result is null.
    if (found->size() == 1) defaultConfigItem_ = found->front();
    config->defaultItemMemo().remember(names, defaultConfigItem_, stamp);
    return defaultConfigItem_;
}

std::shared_ptr<ITEM> ItemInterationController::TemplateConfigItem() {
    platform::assertMainQueue();
    if (templateConfigItem_ || informationIsNotAvailable()) return templateConfigItem_;
    auto config = services().stores().availableConfigContext();
    if (!config) return nullptr;
    // Reads TEMPLATE_ITEMNAME anew at each call, which matters because upgradeTemplateName changes
    // it between the two calls below.
    auto fetch = [&]() -> std::shared_ptr<ITEM> {
        const auto name = item_->TEMPLATE_ITEMNAME();
        if (!name) return nullptr;
        auto found = ContextManagement::itemInContext(
            *config, platform::NSPredicate::predicateWithFormat("ITEM_ID==%@", {platform::Value(*name)}),
            std::vector<platform::NSSortDescriptor>{});
        return found && found->size() == 1 ? found->front() : nullptr;
    };
    templateConfigItem_ = fetch();
    // When no template has the stored value as its id, the value is tried as a title; if that
    // settles on one template, the record now holds an id and the second fetch can find it. A
    // failed search is not cached and is repeated at the next call.
    if (!templateConfigItem_ && upgradeTemplateName()) templateConfigItem_ = fetch();
    return templateConfigItem_;
}

std::shared_ptr<ItemInterationController> ItemInterationController::templateConfigItemIC() {
    platform::assertMainQueue();
    auto templateItem = TemplateConfigItem();
    return templateItem ? initWithItem(templateItem, sharedServices()) : nullptr;
}

// Looks for templates whose decrypted title equals the record's TEMPLATE_ITEMNAME.
std::vector<std::shared_ptr<ITEM>> ItemInterationController::itemInConfigHavingName() {
    platform::assertMainQueue();
    std::vector<std::shared_ptr<ITEM>> matching;
    if (informationIsNotAvailable()) return matching;
    auto config = services().stores().availableConfigContext();
    const auto name = item_->TEMPLATE_ITEMNAME();
    if (!config || !name) return matching;
    // Titles are stored encrypted, so a predicate cannot match them: all config items are fetched
    // and decrypted one by one, which makes this far dearer than a lookup by id.
    auto all = ContextManagement::itemInContext(*config, nullptr, std::vector<platform::NSSortDescriptor>{});
    if (!all) return matching;
    const EncFileManagement& crypt = services().files();
    for (const auto& candidate : *all)
        if (crypt.decryptDataWithDeviceRef(candidate->ENC_ITEM_NAME(), candidate->ENCRYPT_DEVICE()) == name)
            matching.push_back(candidate);
    return matching;
}

bool ItemInterationController::upgradeTemplateName() {
    platform::assertMainQueue();
    auto matching = itemInConfigHavingName();
    // No match leaves nothing to link to, and several leave the choice open, so the record is
    // changed only for exactly one.
    if (matching.size() != 1) {
        DDLogWarn("DB config Issue with template Name:{}",
                  item_ ? item_->TEMPLATE_ITEMNAME().value_or("(null)") : "(null)");
        return false;
    }
    // Replaces a title with an id: a record holding "My card", matched by the one template with id
    // "T7", holds "T7" afterwards.
    item_->setTEMPLATE_ITEMNAME(matching.front()->ITEM_ID());
    changeOccuredAndIsVisibleInThumbnail(false, false);
    // Committed at once, because a mere read such as structureID can lead here and its caller has
    // no reason to commit.
    commitChangesWithChangeNotification(false);
    return true;
}

// ---- Title ----

std::variant<std::optional<std::string>, ItemInterationController::SealedTitle>
ItemInterationController::titleSource() {
    // Decides where the title comes from, in an order that matters: null when the record cannot be
    // read, an empty text when its key is lacking, the type's name for a default item, and
    // otherwise the encrypted bytes with their device. The first test also protects the uses of
    // item_ below.
    if (informationIsNotAvailable()) return std::nullopt;
    if (!isEncryptionKeyAvailable()) return std::string();
    if (isDefaultConfig()) {
        auto type = item_->TYPE_REL();
        return type ? type->NAME() : std::nullopt;
    }
    return SealedTitle{item_->ENC_ITEM_NAMEInPlace(), deviceID()};
}

std::optional<std::string> ItemInterationController::title() {
    platform::assertMainQueue();
    auto source = titleSource();
    // Plain text needs no further work; only the sealed case goes on to decryption.
    if (auto* text = std::get_if<std::optional<std::string>>(&source)) return std::move(*text);
    const auto& sealed = std::get<SealedTitle>(source);
    // The device is passed as a view into `source`, which must therefore live until the call
    // returns.
    auto text = services().files().decryptBytesWithDeviceRef(
        sealed.sealed, sealed.device ? std::optional<std::string_view>(*sealed.device) : std::nullopt);
    // Only template titles are localized; a user's own title is returned as it was written.
    if (text && isTemplateConfig()) return TemplateText::localize(*text);
    return text;
}

bool ItemInterationController::setTitle(const std::optional<std::string>& title, platform::Error* error) {
    platform::assertMainQueue();
    if (informationIsNotAvailable()) return false;
    // An unchanged title returns false without an error, so false alone does not mean failure. The
    // comparison uses the title as shown, which for a template is the localized text.
    if (title == this->title()) return false;
    return writeTitle(title, error);
}

bool ItemInterationController::writeTitle(const std::optional<std::string>& title, platform::Error* error) {
    std::optional<platform::Bytes> encrypted;
    // A null or empty title skips encryption and clears the stored one, so the two read the same
    // afterwards.
    if (title && !title->empty()) {
        encrypted = services().files().encryptStringForDeviceRef(title, deviceID());
        // The stored title stays when the new one cannot be encrypted.
        if (!encrypted) return platform::fail(error, ItemErrors::valueNotEncrypted("title"));
    }
    item_->setENC_ITEM_NAME(encrypted);
    // The title counts as visible in the thumbnail only on iPad.
    changeOccuredAndIsVisibleInThumbnail(SystemVersionManager::isIpad(), false);
    // Both keys show the same text, so observers of either must be told.
    triggerChangeValueForKey("title");
    triggerChangeValueForKey("titleOnTheFly");
    return true;
}

bool ItemInterationController::setTitleOnTheFly(const std::optional<std::string>& title, platform::Error* error) {
    platform::assertMainQueue();
    if (informationIsNotAvailable()) return false;
    // A local error separates the two reasons for which setTitle returns false: a failure stops
    // here before the commit, an unchanged title goes on.
    platform::Error titleError;
    const bool changed = setTitle(title, &titleError);
    if (!titleError.domain.empty()) return platform::fail(error, titleError);
    // Runs even when the title is unchanged. The returned value still speaks of the title only; a
    // failing commit is to be read from the error.
    commitChangesWithChangeNotification(false, error);
    return changed;
}

bool ItemInterationController::setTitleFromFilePath(const std::string& path, platform::Error* error) {
    platform::assertMainQueue();
    const std::filesystem::path file(path);
    const std::string name = file.filename().string();
    // A picture under this fixed name carries no useful title, so the title is cleared.
    if (name == "pictureFromLibrairy.jpg") return setTitle(std::string(), error);
    const std::string extension = file.extension().string();  // with its dot
    // "/tmp/scan.pdf" gives "scan". A name such as ".notes" has no extension by the rules of
    // std::filesystem and is kept whole.
    return setTitle(extension.empty() ? name : TextFormat::replaceAll(name, extension, ""), error);
}

// ---- Order ----

double ItemInterationController::order() const {
    platform::assertMainQueue();
    // An order that was never set reads as 0.0, the same as an unavailable record.
    return informationIsNotAvailable() ? 0.0 : item_->ORDER().value_or(0.0);
}

double ItemInterationController::allOrder() const {
    platform::assertMainQueue();
    return informationIsNotAvailable() ? 0.0 : item_->ALL_ORDER().value_or(0.0);
}

double ItemInterationController::favoriteOrder() const {
    platform::assertMainQueue();
    return informationIsNotAvailable() ? 0.0 : item_->FAV_ORDER().value_or(0.0);
}

void ItemInterationController::setOrder(double order) {
    platform::assertMainQueue();
    // Compares with the stored optional, not with order(): setting 0.0 on a record without an
    // order is still a write, although both read as 0.0.
    if (!item_ || item_->ORDER() == order) return;
    item_->setORDER(order);
    changeOccuredAndIsVisibleInThumbnail(false, false);
}

void ItemInterationController::setAllOrder(double order) {
    platform::assertMainQueue();
    if (!item_ || item_->ALL_ORDER() == order) return;
    item_->setALL_ORDER(order);
    changeOccuredAndIsVisibleInThumbnail(false, false);
}

void ItemInterationController::setFavoriteOrder(double order) {
    platform::assertMainQueue();
    if (!item_ || item_->FAV_ORDER() == order) return;
    item_->setFAV_ORDER(order);
    changeOccuredAndIsVisibleInThumbnail(false, false);
}

void ItemInterationController::reorderWithPreviousItemICNextItemInCategoryIC(
    const std::shared_ptr<ItemInterationController>& previous, const std::shared_ptr<ItemInterationController>& next,
    const CategoryInteractionController& categoryIC) {
    platform::assertMainQueue();
    using Getter = double (ItemInterationController::*)() const;
    using Setter = void (ItemInterationController::*)(double);
    // The plain, favourite and all-items orders are independent, so the getter, the setter and the
    // maximum must be chosen together; mixing them would place the item by the positions of
    // another list.
    Getter get = &ItemInterationController::order;
    Setter set = &ItemInterationController::setOrder;
    int32_t highest = 0;
    switch (categoryIC.smartViewType()) {
        case CategoryInteractionController::kFavoriteCat:
            get = &ItemInterationController::favoriteOrder;
            set = &ItemInterationController::setFavoriteOrder;
            highest = categoryIC.maxFavoriteOrder();
            break;
        case CategoryInteractionController::kAllCat:
            get = &ItemInterationController::allOrder;
            set = &ItemInterationController::setAllOrder;
            highest = categoryIC.maxAllOrder();
            break;
        default:
            highest = categoryIC.maxOrder();
            break;
    }
    // Without a previous item the lower bound is 0.0. With a next item at 1.0, the item lands at
    // 0.5.
    const double before = previous ? ((*previous).*get)() : 0.0;
    // Without a next item the upper bound lies one above the highest order in use: after a last
    // item at 7 with a maximum of 7, the bounds are 7 and 8 and the item gets 7.5. Between
    // neighbours at 2 and 3 it gets 2.5, and neither neighbour is rewritten.
    const double after = next ? ((*next).*get)() : static_cast<double>(highest) + 1.0;
    (this->*set)(before + (after - before) * 0.5);
}

// ---- Favourite ----

bool ItemInterationController::isFavorite() const {
    platform::assertMainQueue();
    if (informationIsNotAvailable()) return false;
    const auto flag = item_->IS_FAVORITE();
    return flag && TextFormat::boolValue(*flag);
}

bool ItemInterationController::setFavorite(bool favorite) {
    platform::assertMainQueue();
    // False means that nothing was written, either because the record is unavailable or because
    // the flag already has this value.
    if (informationIsNotAvailable() || isFavorite() == favorite) return false;
    item_->setIS_FAVORITE(std::string(favorite ? "Y" : "N"));
    changeOccuredAndIsVisibleInThumbnailImpactCategoryCountFavoriteCriteria(true, true, true);
    return true;
}

void ItemInterationController::setIsFavoriteOnTheFly(bool favorite) {
    platform::assertMainQueue();
    if (informationIsNotAvailable()) return;
    setFavorite(favorite);
    // The commit follows even when the flag did not change, so other pending changes of the item
    // are saved with it.
    commitChangesWithChangeNotification(true);
}

// Refused when the key is lacking or the category is doubly protected; an item without a category
// is allowed.
bool ItemInterationController::isFavoriteOptionAvailable() {
    platform::assertMainQueue();
    if (!isEncryptionKeyAvailable()) return false;
    auto category = categoryIC();
    return !(category && category->isDoubleProtected());
}

// ---- Deletion ----

bool ItemInterationController::deleteItem() {
    platform::assertMainQueue();
    DDLogInfo("core delete item");
    // Only marks the item; the record stays in its context here, unlike in
    // DEPRECATED_undoCreation, which deletes it directly.
    itemCommit().markForDeletion();
    changeOccuredAndIsVisibleInThumbnail(false, true);
    // Takes the item out of the queue so that no thumbnail is made for an item on its way out.
    if (item_) services().statusManager()->removeItemFromQueueForThumbnailGeneration(*item_);
    return true;
}

void ItemInterationController::DEPRECATED_undoCreation() {
    platform::assertMainQueue();
    // Protects the uses of item_ and context_ below, and makes a second call harmless once the
    // record has left its context.
    if (informationIsNotAvailable()) return;
    services().statusManager()->removeItemFromQueueForThumbnailGeneration(*item_);
    // The id must be read and the files removed while the record still exists, since the id is
    // what finds them.
    if (const auto id = itemID())
        services().files().DEPRECATED_removeAllAssociatedFileForItem(*id, *context_);
    // The record goes last and only from its context; nothing is saved here, so the deletion still
    // needs a save of that context.
    if (auto moc = item_->managedObjectContext()) moc->deleteObject(item_);
}

}  // namespace kestrin
