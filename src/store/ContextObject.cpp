/*
 * Holds the identity of one store: its names, the paths derived from them, its salt and the master
 * key derived from salt and passcode. contextWithName builds a store with default paths, and
 * setupDisplayName can then move it to another container. Neither opens the database; they drop
 * the managed object context, and the queries here work on whatever context is set later. The salt
 * must be settled before a master key is loaded, since one belongs to the other. Removal undoes
 * this in order: disconnect, unregister, forget the persisted salt, delete the folders.
 */
#include "store/ContextObject.h"

#include <algorithm>

#include "crypto/CryptoHelper.h"
#include "crypto/PasswordTypes.h"
#include "crypto/iCloudKeyManagement.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/coredata/NSPersistentStoreCoordinator.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/DeviceProfile.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSDateFormatter.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/PropertyList.h"
#include "platform/log/DDLog.h"
#include "store/CATEGORY+File_Representation.h"
#include "store/CATEGORY.h"
#include "store/ContextManagement.h"
#include "store/ContextObjectFactory.h"
#include "store/EncFileManagement.h"
#include "store/NSURL+file_information.h"
#include "store/NSURL+file_structure.h"
#include "store/Vault.h"

namespace kestrin {

namespace fs = std::filesystem;

namespace {

// Both the initial page icon and the answer for a store that is not connected to a remote server.
constexpr const char* kPageControlDot = "PageControlDot";

// The one place that forms the key, shared by reading, writing, comparing and removing the salt. A
// store named "abc" uses "abcsalt", so a store whose name_ changes no longer finds its salt.
std::string saltDefaultsKey(const std::string& name) { return name + "salt"; }

// rfind with position 0 can match only at the start, so the rest of the text is not scanned.
bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// Fills the first "%i" or "%@" of a localised format.
std::string fillFormat(const std::string& format, const std::string& value) {
    // Markers are tried in this order, not by their position in the text, and one is replaced at
    // most. "%i items" with "12" finds the marker at 0 and gives "" + "12" + " items"; the 2 below
    // is the length of each marker. A format without a marker comes back unchanged.
    for (const char* marker : {"%i", "%@", "%d"}) {
        auto at = format.find(marker);
        if (at != std::string::npos) return format.substr(0, at) + value + format.substr(at + 2);
    }
    return format;
}

}  // namespace

std::shared_ptr<ContextObject> ContextObject::contextWithName(const std::string& name,
                                                              std::weak_ptr<ContextManagement> registry) {
    // The registry is set before initInfoWithName, which asks it for the object model and the
    // temporary salts; in the other order these would come from the app vault's registry.
    platform::assertMainQueue();
    auto store = std::make_shared<ContextObject>();
    store->setRegistry(std::move(registry));
    store->initInfoWithName(name);
    return store;
}

// Clears the key bytes when the last reference to the store goes, so they do not outlive it in
// memory.
ContextObject::~ContextObject() { masterKey_.wipe(); }

void ContextObject::initInfoWithName(const std::string& name) {
    platform::assertMainQueue();
    std::string compact = name;
    // Spaces leave the internal name only; displayName_ keeps them. "My Store" becomes the prefix
    // followed by "MyStore", so two names that differ only in spaces share one folder and one salt
    // entry.
    compact.erase(std::remove(compact.begin(), compact.end(), ' '), compact.end());
    // The name becomes a folder name: reduced to one safe path component.
    name_ = EncFileManagement::safePathComponent(kNamePrefix + compact);
    displayName_ = name;
    const bool pad = platform::DeviceProfile::current().idiom == platform::DeviceProfile::Idiom::Pad;
    iconName_ = pad ? "IconSectionCategory_iPad-dark.png" : "IconSectionCategory_iPhone-dark.png";
    pageControllerIconName_ = kPageControlDot;
    syncTagName_.reset();
    noSyncTagName_.reset();
    // Without a cache root the path stays unset, and code that uses it must check for that.
    auto cacheRoot = EncFileManagement::dirCache();
    cacheDirectoryPath_ = cacheRoot ? std::optional<fs::path>(*cacheRoot / name_) : std::nullopt;
    containerDirectoryPath_ = EncFileManagement::dirLibrary() / EncFileManagement::kPrivateDocumentsName /
                              EncFileManagement::kUserContextName;
    directoryPath_ = containerDirectoryPath_ / name_;
    syncStatusPath_ = directoryPath_ / kSyncStatusFileName;
    dataKeyUniqueFile_.reset();
    // Must follow the assignment of directoryPath_, from which these paths are built.
    updateAllPathDependingOnContextDirectoryPath();
    shouldCreateManagedObject_ = true;
    model_ = registry()->userManagedObjectModel();
    // No database is opened here; until a context is set, initDefaultCategory does nothing.
    moc_.reset();
    synchronized_ = true;
    shareAcrossMultipleDevice_ = false;
    isConnectedToRemoteServer_ = false;
    isInFirstUse_ = false;
    isCategoryListRefreshAllowed_ = true;
    canDepreciateThumbnails_ = true;
    isContextFirstSync_ = false;

    // A persisted salt wins; then the temporary salt of the store's cloud
    // kind (made at unlock, so its key already matches the passcode);
    // otherwise a fresh one, made when first asked for, lives in memory until
    // a key record persists it (most stores are given their salt right after
    // this, and a start opening them draws nothing from the random generator).
    masterKey_.wipe();
    salt_.reset();
    freshSaltDue_ = false;
    platform::Value stored = platform::NSUserDefaults::standardUserDefaults()->objectForKey(saltDefaultsKey(name_));
    if (const auto* bytes = stored.data()) {
        salt_ = *bytes;
    } else {
        // A store whose name starts with one of the cloud prefixes asks with the prefix alone, so
        // stores of one kind find the same temporary salt. Other stores ask with their full name.
        std::string kind = name_;
        for (const char* prefix : {kDropboxKindName, kiCloudKindName, kCloudKitKindName})
            if (startsWith(name_, prefix)) kind = prefix;
        const std::shared_ptr<ContextObjectFactory> factory = registry()->storeFactory();
        if (auto temp = factory->tempSaltForContextName(kind)) {
            salt_ = *temp;
            // The key is taken only together with its salt, because it was derived from it. With a
            // persisted salt this branch is not reached, and the master key stays empty until a
            // passcode is given.
            if (auto key = factory->tempMasterKeyForContextName(kind)) masterKey_ = std::move(*key);
        } else {
            // Only noted here; salt() makes the value at its first call.
            freshSaltDue_ = true;
        }
    }
    thumbnailDifferenciator_.reset();
}

// Keeps name_, so the store's folder has the same name below the new container, and the salt entry
// in the defaults keeps its key.
void ContextObject::setupDisplayName(const std::string& displayName, const fs::path& containerDirectoryPath,
                                     const std::optional<fs::path>& dataKeyUniqueFile, bool shouldCreateManagedObject,
                                     std::shared_ptr<platform::NSManagedObjectModel> model,
                                     std::optional<platform::Bytes> salt, bool synchronized) {
    platform::assertMainQueue();
    displayName_ = displayName;
    auto cacheRoot = EncFileManagement::dirCache();
    cacheDirectoryPath_ = cacheRoot ? std::optional<fs::path>(*cacheRoot / name_) : std::nullopt;
    containerDirectoryPath_ = containerDirectoryPath;
    directoryPath_ = containerDirectoryPath / name_;
    dataKeyUniqueFile_ = dataKeyUniqueFile;
    // The dependent paths still point into the former folder until this call.
    updateAllPathDependingOnContextDirectoryPath();
    shouldCreateManagedObject_ = shouldCreateManagedObject;
    model_ = std::move(model);
    // The former context belongs to the database at the old path, so it is let go with it.
    moc_.reset();
    synchronized_ = synchronized;
    shareAcrossMultipleDevice_ = false;
    setSalt(std::move(salt));
    canDepreciateThumbnails_ = true;
    isCategoryListRefreshAllowed_ = true;
}

// Call this after every change of directoryPath_: the paths are stored, not computed on reading,
// and would otherwise keep pointing to the old folder.
void ContextObject::updateAllPathDependingOnContextDirectoryPath() {
    platform::assertMainQueue();
    dataKeyDirectory_ = directoryPath_ / EncFileManagement::kContextKeysName;
    dataBasePath_ = directoryPath_ / kDataBaseFileName;
    contextInfoDirectoryPath_ = directoryPath_ / kContextInfoDirectoryName;
    contextInfoPath_ = contextInfoDirectoryPath_ / kContextInfoFileName;
    rootDirectoryPath_ = directoryPath_ / kRootFolderName;
}

// For a changed container: the store's folder is rebuilt first, since the other paths are built
// from it.
void ContextObject::updateAllPathDependingOnContextContainerPath() {
    platform::assertMainQueue();
    directoryPath_ = containerDirectoryPath_ / name_;
    updateAllPathDependingOnContextDirectoryPath();
}

fs::path ContextObject::contextRootDirectoryPath() const {
    platform::assertMainQueue();
    // For the store named kImportBackupName the path is returned without touching the disk.
    if (name_ != kImportBackupName) EncFileManagement::checkDirectoryExistence(rootDirectoryPath_, false);
    return rootDirectoryPath_;
}

// Nothing means that the store has no cache directory, not that the folder is empty.
std::optional<fs::path> ContextObject::contextCacheRootDirectoryPath() const {
    platform::assertMainQueue();
    if (!cacheDirectoryPath_) return std::nullopt;
    fs::path root = *cacheDirectoryPath_ / kRootFolderName;
    EncFileManagement::checkDirectoryExistence(root, false);
    return root;
}

fs::path ContextObject::dataBasePathWithDirectoryCreation() const {
    platform::assertMainQueue();
    // Only the parent folder is prepared, and only while there is no database file; the file
    // itself is left to whoever opens the database.
    if (!file_information::fileExist(dataBasePath_))
        EncFileManagement::directoryWithCreationAtPath(dataBasePath_.parent_path(), false);
    return dataBasePath_;
}

// Works from the outside in: container, store folder, then the folders inside it.
void ContextObject::regenerateAllContextPath() const {
    platform::assertMainQueue();
    if (cacheDirectoryPath_) EncFileManagement::directoryWithCreationAtPath(*cacheDirectoryPath_, false);
    EncFileManagement::directoryWithCreationAtPath(containerDirectoryPath_, false);
    EncFileManagement::directoryWithCreationAtPath(directoryPath_, false);
    // The configuration store keeps no key records.
    if (!dataKeyDirectory_.empty()) EncFileManagement::directoryWithCreationAtPath(dataKeyDirectory_, false);
    EncFileManagement::directoryWithCreationAtPath(dataBasePath_.parent_path(), false);
    EncFileManagement::directoryWithCreationAtPath(contextInfoDirectoryPath_, false);
    // These two are called for their folder check only; the returned paths are not needed.
    contextRootDirectoryPath();
    contextCacheRootDirectoryPath();
}

std::string ContextObject::displayName() const {
    platform::assertMainQueue();
    // A shared store that is not connected shows the localised "Local" in place of its own name;
    // displayName_ is unchanged and shows again once the store is connected.
    if (!isConnectedToRemoteServer_ && shareAcrossMultipleDevice_) return platform::NSLocalizedString("Local");
    return displayName_;
}

std::string ContextObject::pageControllerIconName() const {
    platform::assertMainQueue();
    // The store's own icon name is kept in the field while disconnected and takes effect again
    // with the connection.
    return isConnectedToRemoteServer_ ? pageControllerIconName_ : std::string(kPageControlDot);
}

std::optional<std::string> ContextObject::syncTagName() const {
    platform::assertMainQueue();
    // Nothing while disconnected, although the field may hold a tag.
    return isConnectedToRemoteServer_ ? syncTagName_ : std::nullopt;
}

std::optional<std::string> ContextObject::iconCharacter() const {
    platform::assertMainQueue();
    return isConnectedToRemoteServer_ ? iconCharacter_ : std::nullopt;
}

// The two migration options let Core Data bring an older database to the current model by an
// inferred mapping when it is opened.
platform::Value ContextObject::storeOptions() {
    platform::assertMainQueue();
    platform::Value options;
    options.set(platform::NSMigratePersistentStoresAutomaticallyOption, platform::Value(true));
    options.set(platform::NSInferMappingModelAutomaticallyOption, platform::Value(true));
    platform::Value pragmas;
    // With this SQLite journal mode the committed data is in the database file itself and the
    // journal is deleted after each transaction, so no write-ahead log has to travel with the
    // file.
    pragmas.set("journal_mode", platform::Value("DELETE"));
    options.set(platform::NSSQLitePragmasOption, pragmas);
    return options;
}

// Makes a due salt on first use, from the text bytes of a new UUID, and clears the flag so that
// later calls give the same value. Other code must read the salt through here: salt_ alone is
// still unset while a fresh one is due.
const std::optional<platform::Bytes>& ContextObject::salt() const {
    if (freshSaltDue_) {
        salt_ = platform::toBytes(CryptoHelper::getUUID());
        freshSaltDue_ = false;
    }
    return salt_;
}

bool ContextObject::persistContextSalt() const {
    platform::assertMainQueue();
    auto defaults = platform::NSUserDefaults::standardUserDefaults();
    // Reading through salt() makes a due salt now, so the value written is the one the store goes
    // on using. A store without a salt removes its entry instead, which keeps defaults and memory
    // in agreement.
    const auto& own = salt();
    return own ? defaults->setObject(platform::Value(*own), saltDefaultsKey(name_))
               : defaults->removeObjectForKey(saltDefaultsKey(name_));
}

// Handed out by reference because the key code changes the store's own memo; a copy would lose
// what is remembered.
ContextKeyRecordMemo& ContextObject::keyRecordMemo() {
    platform::assertMainQueue();
    return keyRecordMemo_;
}

DefaultItemMemo& ContextObject::defaultItemMemo() {
    platform::assertMainQueue();
    return defaultItemMemo_;
}

bool ContextObject::isContextSaltPersisted() const {
    platform::assertMainQueue();
    const platform::Value stored =
        platform::NSUserDefaults::standardUserDefaults()->objectForKey(saltDefaultsKey(name_));
    const auto& own = salt();
    // Having no salt counts as persisted when the defaults hold none either. A fresh salt made by
    // this very call differs from what is stored, so the answer is then false and the caller goes
    // on to persist it.
    return own ? stored == platform::Value(*own) : stored.isNull();
}

// Only the entry in the defaults goes; the salt in memory stays usable for as long as this object
// lives.
void ContextObject::removeContextSaltFromUserDefaults() const {
    platform::assertMainQueue();
    auto defaults = platform::NSUserDefaults::standardUserDefaults();
    defaults->removeObjectForKey(saltDefaultsKey(name_));
    defaults->synchronize();
}

std::optional<std::string> ContextObject::mainPasswordType() {
    platform::assertMainQueue();
    auto type = platform::NSUserDefaults::standardUserDefaults()->stringForKey(PasswordTypes::kPasswordTypeKey);
    // The stored setting is left alone and only the answer is mapped, so the iteration count and
    // the key records both use the mapped type.
    if (type && *type == "WheelController") return std::string("LongPasswordController");
    return type;
}

int ContextObject::mainPasswordIterations() {
    platform::assertMainQueue();
    // Without a stored type the count is looked up with an empty name, just as the key record code
    // does; the two must agree for a record's count to fit the master key.
    return iCloudKeyManagement::iterationsNbForPasswordType(mainPasswordType().value_or(""));
}

// Without a salt the call returns early and leaves the key in memory as it was. With one, the old
// key is wiped before the passcode is looked at, so a missing or empty passcode leaves no key
// loaded.
void ContextObject::loadContextMasterKeyInMemoryWithUserPassword(const std::optional<std::string>& password,
                                                                 const DerivedKey* derived) {
    platform::assertMainQueue();
    const auto& own = this->salt();
    if (!own) return;
    unloadContextMasterKeyFromMemory();
    if (!password || password->empty()) return;
    const std::string salt = platform::toString(*own);
    const int iterations = mainPasswordIterations();
    // The same inputs give the same bytes: no second derivation.
    if (derived && !derived->key.empty() && derived->salt == salt && derived->iterations == iterations) {
        // Salt and iteration count are compared, the passcode is not: the caller must pass a key
        // derived from this same passcode. If either value differs, the key is derived again
        // below.
        masterKey_ = SecureBytes(derived->key);
        return;
    }
    masterKey_ = CryptoHelper().hmaSH1Salt(salt, iterations, *password);
}

void ContextObject::unloadContextMasterKeyFromMemory() { masterKey_.wipe(); }

void ContextObject::updateMasterKeyForPassword(const std::optional<std::string>& password) {
    platform::assertMainQueue();
    // Done here as well because loading returns before its own wipe when there is no salt; the key
    // of the former passcode must not survive that case.
    unloadContextMasterKeyFromMemory();
    loadContextMasterKeyInMemoryWithUserPassword(password);
}

// Gives three entries in a fixed order, count, size and modification date, each a dictionary with
// just a "title".
platform::Value::Array ContextObject::contextStatisticInfo() const {
    platform::assertMainQueue();
    auto line = [](const std::string& title) {
        platform::Value entry;
        entry.set("title", platform::Value(title));
        return entry;
    };
    platform::Value::Array out;
    out.push_back(line(fillFormat(platform::NSLocalizedString("%i items"), std::to_string(itemCount()))));
    out.push_back(line(fillFormat(platform::NSLocalizedString("Size: %@"), contextSizeString())));
    // Stays empty when the folder has no readable date; the line is still added, so the number of
    // entries does not change.
    std::string modified;
    if (auto date = file_information::modificationDate(directoryPath_)) {
        platform::NSDateFormatter formatter;
        formatter.setDateStyle(platform::NSDateFormatter::Style::Short);
        formatter.setTimeStyle(platform::NSDateFormatter::Style::Short);
        modified = formatter.stringFromDate(*date);
    }
    out.push_back(line(fillFormat(platform::NSLocalizedString("Modified on: %@"), modified)));
    return out;
}

// Measured anew at each call over the whole store folder. The cache folder lies elsewhere and is
// not counted.
int64_t ContextObject::contextSize() const { return file_information::getDirectoryFileSize(directoryPath_); }

std::string ContextObject::contextSizeString() const { return file_information::formatSize(contextSize()); }

int64_t ContextObject::itemCount() const {
    platform::assertMainQueue();
    return static_cast<int64_t>(ContextManagement::itemCountInManagedContext(moc_, nullptr));
}

std::vector<std::shared_ptr<CATEGORY>> ContextObject::catICs() const {
    platform::assertMainQueue();
    // A failed fetch looks the same as a store without categories here.
    return ContextManagement::categoryInManagedContext(moc_, nullptr)
        .value_or(std::vector<std::shared_ptr<CATEGORY>>{});
}

std::vector<std::string> ContextObject::notProtectedCatIDs() const {
    // The second half names the unset flag explicitly, so a category that was never given one
    // counts as not protected.
    platform::assertMainQueue();
    auto predicate = platform::NSPredicate::predicateWithFormat(
        "NOT (IS_MASTER_CODE_PROTECTED == YES) OR (IS_MASTER_CODE_PROTECTED == nil)");
    std::vector<std::string> ids;
    for (const auto& category : ContextManagement::categoryInManagedContext(moc_, predicate)
                                    .value_or(std::vector<std::shared_ptr<CATEGORY>>{}))
        if (auto id = category->categoryId()) ids.push_back(*id);
    return ids;
}

std::vector<std::shared_ptr<CATEGORY>> ContextObject::notProtectedCatICs() const {
    platform::assertMainQueue();
    auto predicate = platform::NSPredicate::predicateWithFormat("IS_MASTER_CODE_PROTECTED != YES");
    return ContextManagement::categoryInManagedContext(moc_, predicate)
        .value_or(std::vector<std::shared_ptr<CATEGORY>>{});
}

// Returns the number of categories made; 0 also when there is no context, when the store already
// has content or when the resource folder cannot be listed.
int ContextObject::initDefaultCategory() {
    platform::assertMainQueue();
    if (!moc_) return 0;
    const fs::path root = contextRootDirectoryPath();
    const auto entries = file_structure::contentOfDirectory(root);
    // Both places must be empty. Category folders without database rows can mean a tree that is
    // still to be read in, and defaults added then would stand beside the user's own categories.
    if (ContextManagement::categoryCountInManagedContext(moc_, nullptr) > 0 || (entries && !entries->empty())) return 0;

    const fs::path folder = platform::NSBundle::mainBundle().resourcePath() / kDefaultCategoriesResource;
    auto names = platform::NSFileManager::contentsOfDirectoryAtPath(folder);
    if (!names) return 0;
    // A directory listing has no guaranteed order; sorting the file names makes the order of
    // creation the same each time.
    std::sort(names->begin(), names->end());
    int created = 0;
    for (const auto& fileName : *names) {
        platform::Error error;
        auto form = platform::PropertyList::readFile(folder / fileName, &error);
        if (!form || !form->dictionary()) {
            DDLogError("default category {} is unreadable: {}", fileName, error.localizedDescription());
            continue;
        }
        // Each run gives new identifiers. The form gets the same one as the argument below, so the
        // dictionary and the record agree.
        const std::string categoryID = CryptoHelper::getUUID();
        form->set("categoryId", platform::Value(categoryID));
        auto category = File_Representation::createCATEGORYFromDictionary(*form, moc_, categoryID);
        if (!category) continue;
        // The texts in the resource serve as localisation keys. They are translated before the
        // form is written below, so the tree and the database hold the same text, in the language
        // of the moment of creation.
        if (auto name = category->NAME()) category->setNAME(platform::NSLocalizedString(*name));
        if (auto desc = category->DESC()) category->setDESC(platform::NSLocalizedString(*desc));
        category->setcreationDate(platform::Date::now());
        // The category's form goes into the tree, and the category is
        // committed through the store like every other one, so that a
        // synchronised store sends it at once rather than at its next start.
        if (auto info = file_structure::URLForCategoryInfo(categoryID, *this))
            writeDictionnary(File_Representation::toDictionary(*category), *info, nullptr);
        // Committed one by one, so a failed save is logged and the remaining categories are still
        // made.
        if (!commitObject(category)) DDLogError("default category {} could not be saved", fileName);
        ++created;
    }
    return created;
}

// The reference is weak, so a store does not keep its registry alive; the returned pointer does so
// while the caller uses it.
std::shared_ptr<ContextManagement> ContextObject::registry() const {
    if (auto entered = registry_.lock()) return entered;
    // Not entered in a vault's registry (yet): the app's vault's.
    return Vault::app()->stores();
}

// Takes the whole store out of the registry, not just its context.
void ContextObject::releaseMoc() { registry()->unregisterContext(*this); }

void ContextObject::removeAllContextFilesDataWithCompletion(const Completion& completion) {
    platform::assertMainQueue();
    // Keeps the store alive until the disconnection has answered, even if the caller lets go of
    // it. This needs a store owned by a shared_ptr, as contextWithName makes it.
    auto self = shared_from_this();
    disconnectToRemoveServerWithCompletion([self, completion](bool disconnected) {
        // Nothing local is deleted when the disconnection fails, so the store remains complete and
        // the removal can be tried again.
        if (!disconnected) {
            if (completion) completion(false);
            return;
        }
        self->removeSpecificInformation();
        self->releaseMoc();
        // A later store of the same name would otherwise pick this salt up in initInfoWithName.
        self->removeContextSaltFromUserDefaults();
        bool removed = true;
        for (const std::optional<fs::path>& folder :
             {std::optional<fs::path>(self->directoryPath_), self->cacheDirectoryPath_}) {
            // A folder that is unset or already gone counts as removed. A failure on the first
            // folder does not keep the second from being tried, but makes the final answer false.
            if (!folder || !file_information::fileExist(*folder)) continue;
            if (!file_structure::removeFile(*folder)) removed = false;
        }
        if (completion) completion(removed);
    });
}

}  // namespace kestrin
