#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "crypto/SecureBytes.h"
#include "platform/foundation/Bytes.h"
#include "platform/foundation/Mutex.h"
#include "platform/foundation/ThreadAnnotations.h"

namespace kestrin {

class ContextManagement;
class ContextObject;
class RemoteContextKind;

// Opens a store by kind in a registry: forms its name ("FileContext" + short
// name), answers the store already open under that name, or makes a store
// object of the class the name calls for, lets the kind's configuration set
// its paths, salt, model and icons, builds its stack through the registry and
// hands the open store over. The openers without a registry open in the
// app's. An instance (one per registry, ContextManagement::storeFactory)
// keeps, only while the vault is unlocked, a temporary salt and master key
// per cloud kind for a cloud store being installed.
// Main thread; every opening completes before it returns.
class ContextObjectFactory {
public:
    using StoreCompletion = std::function<void(std::shared_ptr<ContextObject>)>;
    using ConfigBlock = std::function<void(ContextObject&)>;

    // Short names of the fixed kinds and prefixes of the account kinds.
    static constexpr const char* kConfig = "Config";
    static constexpr const char* kDefault = "Default";
    static constexpr const char* kFake = "Fake";
    static constexpr const char* kSmartViews = "SmartViews";
    static constexpr const char* kImportBackup = "ImportBackup";
    static constexpr const char* kExportBackup = "ExportBackup";
    static constexpr const char* kExternalImport = "ExternalImport";
    static constexpr const char* kTest = "Test";
    static constexpr const char* kDropbox = "Dropbox";
    static constexpr const char* kiCloud = "iCloud";
    static constexpr const char* kCloudKit = "CloudKit";
    // User default whose keys are the registered Dropbox accounts.
    static constexpr const char* kDropboxAccountIDSKey = "DropboxAccountIDS";

    // The temporary keys of the app's registry.
    static std::shared_ptr<ContextObjectFactory> sharedInstance();
    // For tests: forgets the temporary keys and the registered kinds.
    static void resetSharedInstance();

    // The class side of a remote kind, under its short-name prefix ("Dropbox",
    // "CloudKit", "iCloud"); stores whose short name starts with it are made
    // by it. Without one, the plain store class is used.
    static void registerRemoteKind(const std::string& prefix, std::shared_ptr<RemoteContextKind> kind);
    static std::shared_ptr<RemoteContextKind> remoteKind(const std::string& prefix);

    // Run each time the smart-views store is opened or answered, before the
    // caller's completion: the upgrade of the built-in smart views, which
    // belongs to the layers above the stores. Empty clears it.
    static void setSmartViewsOpeningStep(std::function<void()> step);

    // Opens or answers the store of the short name (see the class comment);
    // the completion (when given) gets the open store, or null when its stack
    // could not be built. An open store is answered unchanged: the
    // configuration block runs only for a new store.
    static void fileContextWithName(ContextManagement& registry, const std::string& shortName,
                                    const ConfigBlock& configBlock, const StoreCompletion& completion);
    static void fileContextWithName(const std::string& shortName, const ConfigBlock& configBlock,
                                    const StoreCompletion& completion);

    // The stores a launch opens first, in `registry`, and the same in the app's.
    static void fileContextConfig(ContextManagement& registry, const StoreCompletion& completion);
    static void fileContextConfig(const StoreCompletion& completion);
    static void fileContextDefault(ContextManagement& registry, const StoreCompletion& completion);
    static void fileContextDefault(const StoreCompletion& completion);
    static void fileContextFake(ContextManagement& registry, const StoreCompletion& completion);
    static void fileContextFake(const StoreCompletion& completion);
    static void fileContextSmartViews(ContextManagement& registry, const StoreCompletion& completion);
    static void fileContextSmartViews(const StoreCompletion& completion);
    // The other kinds open in the app's registry.
    static void fileContextImportBackup(const StoreCompletion& completion);
    static void fileContextExportBackup(const StoreCompletion& completion);
    static void fileContextExternalImport(const StoreCompletion& completion);
    static void fileContextTest(const StoreCompletion& completion);
    static void fileContextDropboxWithAccountID(const std::string& accountID, const StoreCompletion& completion);
    static void fileContextiCloudWithAccountID(const std::string& accountID, const StoreCompletion& completion);
    static void fileContextCloudKitWithAccountID(const std::string& accountID, const StoreCompletion& completion);

    // The user-available stores of a kind (in the app's registry).
    static std::vector<std::shared_ptr<ContextObject>> allDropboxFileContexts();
    static std::vector<std::shared_ptr<ContextObject>> alliCloudFileContexts();
    // The first Dropbox store of the account, or null.
    static std::shared_ptr<ContextObject> currentlyLinkedDropboxContext(const std::optional<std::string>& linkedUserID);
    // The first iCloud Drive store whose token is the signed-in account's, or null.
    static std::shared_ptr<ContextObject> fileContextiCloudWithUbiquityToken(const platform::Bytes& token);

    // "iCloudKeys", "RootUserDocument" and "synchInfo" in the iCloud container
    // (nothing while no container is known).
    static void generateDefaultSynchronizationDirectoriesForiCloud();

    // Makes the temporary salt and master key of each cloud kind that has
    // none ("FileContextDropbox", "FileContextiCloud", "FileContextCloudKit").
    void generateTempMasterKeyAndSaltForAllContextWithPassword(const std::string& password);
    // A kind that already has a salt keeps it and its key.
    void generateTempMasterKeyAndSaltForContextName(const std::string& kindName, const std::string& password);
    std::optional<platform::Bytes> tempSaltForContextName(const std::string& kindName) const;
    std::optional<SecureBytes> tempMasterKeyForContextName(const std::string& kindName) const;
    // Forgets (and wipes) a kind's key and salt / every one of them.
    void removeTempMasterKeyAndSaltForContextName(const std::string& kindName);
    void removeAllTempMasterKeyAndSalt();

private:
    mutable platform::Mutex mutex_;
    std::map<std::string, SecureBytes> tempContextMasterKeys_ KESTRIN_GUARDED_BY(mutex_);
    std::map<std::string, platform::Bytes> tempContextSalts_ KESTRIN_GUARDED_BY(mutex_);
};

}  // namespace kestrin
