#include "store/ContextObject.h"

#include <algorithm>

#include "crypto/CryptoHelper.h"
#include "crypto/iCloudKeyManagement.h"
#include "platform/coredata/NSManagedObject.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/coredata/NSPersistentStoreCoordinator.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSUserDefaults.h"
#include "store/EncFileManagement.h"
#include "store/NSURL+file_information.h"
#include "store/NSURL+file_structure.h"

namespace kestrin {

namespace fs = std::filesystem;

namespace {

constexpr const char* kPasswordTypeKey = "PASSWORD_TYPE";

std::string saltDefaultsKey(const std::string& name) { return name + "salt"; }

}  // namespace

std::shared_ptr<ContextObject> ContextObject::contextWithName(const std::string& name) {
    auto store = std::make_shared<ContextObject>();
    store->initInfoWithName(name);
    return store;
}

ContextObject::~ContextObject() = default;

void ContextObject::initInfoWithName(const std::string& name) {
    std::string compact = name;
    compact.erase(std::remove(compact.begin(), compact.end(), ' '), compact.end());
    // The name becomes a folder name: reduced to one safe path component.
    name_ = EncFileManagement::safePathComponent(kNamePrefix + compact);
    displayName_ = name;
    auto cacheRoot = EncFileManagement::dirCache();
    cacheDirectoryPath_ = cacheRoot ? std::optional<fs::path>(*cacheRoot / name_) : std::nullopt;
    containerDirectoryPath_ = EncFileManagement::dirLibrary() / EncFileManagement::kPrivateDocumentsName /
                              EncFileManagement::kUserContextName;
    directoryPath_ = containerDirectoryPath_ / name_;
    dataKeyDirectory_ = directoryPath_ / EncFileManagement::kContextKeysName;
    dataBasePath_ = directoryPath_ / kDataBaseFileName;
    moc_.reset();
    synchronized_ = true;

    // A persisted salt wins; otherwise a fresh one lives in memory until a key
    // record persists it.
    platform::Value stored = platform::NSUserDefaults::standardUserDefaults()->objectForKey(saltDefaultsKey(name_));
    if (const auto* bytes = stored.data())
        salt_ = *bytes;
    else
        salt_ = platform::toBytes(CryptoHelper::getUUID());
}

fs::path ContextObject::contextRootDirectoryPath() const {
    fs::path root = directoryPath_ / kRootFolderName;
    if (name_ != kImportBackupName) EncFileManagement::checkDirectoryExistence(root, false);
    return root;
}

std::optional<fs::path> ContextObject::contextCacheRootDirectoryPath() const {
    if (!cacheDirectoryPath_) return std::nullopt;
    fs::path root = *cacheDirectoryPath_ / kRootFolderName;
    EncFileManagement::checkDirectoryExistence(root, false);
    return root;
}

fs::path ContextObject::dataBasePathWithDirectoryCreation() const {
    if (!file_information::fileExist(dataBasePath_))
        EncFileManagement::directoryWithCreationAtPath(dataBasePath_.parent_path(), false);
    return dataBasePath_;
}

void ContextObject::regenerateAllContextPath() const {
    if (cacheDirectoryPath_) EncFileManagement::directoryWithCreationAtPath(*cacheDirectoryPath_, false);
    EncFileManagement::directoryWithCreationAtPath(containerDirectoryPath_, false);
    EncFileManagement::directoryWithCreationAtPath(directoryPath_, false);
    EncFileManagement::directoryWithCreationAtPath(dataKeyDirectory_, false);
    EncFileManagement::directoryWithCreationAtPath(dataBasePath_.parent_path(), false);
    contextRootDirectoryPath();
    contextCacheRootDirectoryPath();
}

platform::Value ContextObject::storeOptions() const {
    platform::Value options;
    options.set(platform::NSMigratePersistentStoresAutomaticallyOption, platform::Value(true));
    options.set(platform::NSInferMappingModelAutomaticallyOption, platform::Value(true));
    platform::Value pragmas;
    pragmas.set("journal_mode", platform::Value("DELETE"));
    options.set(platform::NSSQLitePragmasOption, pragmas);
    return options;
}

void ContextObject::persistContextSalt() const {
    auto defaults = platform::NSUserDefaults::standardUserDefaults();
    if (salt_)
        defaults->setObject(platform::Value(*salt_), saltDefaultsKey(name_));
    else
        defaults->removeObjectForKey(saltDefaultsKey(name_));
    defaults->synchronize();
}

void ContextObject::removeContextSaltFromUserDefaults() const {
    auto defaults = platform::NSUserDefaults::standardUserDefaults();
    defaults->removeObjectForKey(saltDefaultsKey(name_));
    defaults->synchronize();
}

std::optional<std::string> ContextObject::mainPasswordType() {
    auto type = platform::NSUserDefaults::standardUserDefaults()->stringForKey(kPasswordTypeKey);
    if (type && *type == "WheelController") return std::string("LongPasswordController");
    return type;
}

void ContextObject::loadContextMasterKeyInMemoryWithUserPassword(const std::optional<std::string>& password) {
    if (!salt_) return;
    unloadContextMasterKeyFromMemory();
    if (!password || password->empty()) return;
    const int iterations =
        iCloudKeyManagement::sharedInstance()->iterationsNbForPasswordType(mainPasswordType().value_or(std::string()));
    masterKey_ = CryptoHelper::sharedInstance()->hmaSH1Salt(platform::toString(*salt_), iterations, *password);
}

void ContextObject::unloadContextMasterKeyFromMemory() { masterKey_.wipe(); }

bool ContextObject::commitObject(const std::shared_ptr<platform::NSManagedObject>& object) {
    std::shared_ptr<platform::NSManagedObjectContext> context = object ? object->managedObjectContext() : moc_;
    if (!context) context = moc_;
    if (!context) return false;
    return EncFileManagement::sharedInstance()->saveDBInContext(context);
}

void ContextObject::writeDictionnary(const platform::Value& dictionary, const fs::path& url,
                                     const std::function<void(bool)>& completion) {
    file_structure::createParentDirIfNecessary(url);
    file_structure::writeDictToFile(url, dictionary, fileAreCoordinated(), completion);
}

}  // namespace kestrin
