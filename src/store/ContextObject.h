#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "crypto/SecureBytes.h"
#include "platform/foundation/Bytes.h"
#include "platform/foundation/Value.h"

namespace platform {
class NSManagedObject;
class NSManagedObjectContext;
class NSManagedObjectModel;
}  // namespace platform

namespace kestrin {

// One encrypted vault store: its name, the directory that holds its database,
// file tree and per-device key records, its cache directory, its main-queue
// managed-object context once opened, the salt of its store master key and,
// while the vault is unlocked, that key. Use on the main thread, like the
// context it holds. Create with contextWithName.
class ContextObject : public std::enable_shared_from_this<ContextObject> {
public:
    static constexpr const char* kNamePrefix = "FileContext";
    static constexpr const char* kDataBaseFileName = "UserKestrin.sqlite";
    static constexpr const char* kRootFolderName = "RootUserDocument";
    static constexpr const char* kImportBackupName = "FileContextImportBackup";

    // A store named "FileContext" + the argument without its spaces, with
    // every path set from that name; nothing is created on disk.
    static std::shared_ptr<ContextObject> contextWithName(const std::string& name);

    ContextObject() = default;
    virtual ~ContextObject();
    ContextObject(const ContextObject&) = delete;
    ContextObject& operator=(const ContextObject&) = delete;

    // Fills the name, display name, paths, flags and salt from the argument.
    void initInfoWithName(const std::string& name);

    const std::string& name() const { return name_; }
    const std::string& displayName() const { return displayName_; }
    void setDisplayName(std::string displayName) { displayName_ = std::move(displayName); }

    // "Private Documents/UserContext" in the Library, and the store's folder in it.
    const std::filesystem::path& containerDirectoryPath() const { return containerDirectoryPath_; }
    const std::filesystem::path& directoryPath() const { return directoryPath_; }
    // The store's folder under the cache root; empty while no cache root exists.
    const std::optional<std::filesystem::path>& cacheDirectoryPath() const { return cacheDirectoryPath_; }
    const std::filesystem::path& dataKeyDirectory() const { return dataKeyDirectory_; }
    const std::filesystem::path& dataBasePath() const { return dataBasePath_; }
    // The root of the store's file tree, created when missing (except for the
    // store of a backup being restored, whose root the restore makes).
    std::filesystem::path contextRootDirectoryPath() const;
    // The root of the store's cache tree, created when missing; empty without a cache root.
    std::optional<std::filesystem::path> contextCacheRootDirectoryPath() const;
    // The database path, its folder made when the file is missing.
    std::filesystem::path dataBasePathWithDirectoryCreation() const;
    // Makes the store's folders when missing (never excluded from backups).
    void regenerateAllContextPath() const;

    // The SQLite options: automatic migration, inferred mapping, journal mode DELETE.
    platform::Value storeOptions() const;

    const std::shared_ptr<platform::NSManagedObjectContext>& moc() const { return moc_; }
    void setMoc(std::shared_ptr<platform::NSManagedObjectContext> moc) { moc_ = std::move(moc); }
    const std::shared_ptr<platform::NSManagedObjectModel>& managedObjectModel() const { return model_; }
    void setManagedObjectModel(std::shared_ptr<platform::NSManagedObjectModel> model) { model_ = std::move(model); }

    // A live user store: its files are accessed with coordination when the
    // kind says so and it takes part in passcode changes.
    bool synchronized() const { return synchronized_; }
    void setSynchronized(bool value) { synchronized_ = value; }

    // The salt's bytes (the UTF-8 bytes of a text); empty for a store without salt.
    const std::optional<platform::Bytes>& salt() const { return salt_; }
    void setSalt(std::optional<platform::Bytes> salt) { salt_ = std::move(salt); }
    // Writes the salt to the standard defaults under "<name>salt".
    void persistContextSalt() const;
    void removeContextSaltFromUserDefaults() const;

    // The store master key; empty while locked.
    const SecureBytes& masterKey() const { return masterKey_; }
    void setMasterKey(SecureBytes key) { masterKey_ = std::move(key); }
    // Derives the store master key from the passcode and the salt (PBKDF2 with
    // the main passcode type's iteration count); nothing without salt, no key
    // for an empty passcode.
    void loadContextMasterKeyInMemoryWithUserPassword(const std::optional<std::string>& password);
    // Wipes the key.
    void unloadContextMasterKeyFromMemory();

    // The passcode type of the main passcode as the password slot keeps it
    // (user default "PASSWORD_TYPE"; "WheelController" reads as
    // "LongPasswordController"); empty when none is set.
    static std::optional<std::string> mainPasswordType();

    // Whether this kind's file writes run under file coordination (remote kinds).
    virtual bool fileAreCoordinated() const { return false; }
    // Hands a changed record to the store: the base saves the record's
    // context; remote kinds also send it. Answers whether the save succeeded.
    virtual bool commitObject(const std::shared_ptr<platform::NSManagedObject>& object);
    // Writes a property list into the store tree (folders made on the way),
    // replacing the file atomically; the completion, when given, gets the result.
    void writeDictionnary(const platform::Value& dictionary, const std::filesystem::path& url,
                          const std::function<void(bool)>& completion);

private:
    std::string name_;
    std::string displayName_;
    std::filesystem::path containerDirectoryPath_;
    std::filesystem::path directoryPath_;
    std::optional<std::filesystem::path> cacheDirectoryPath_;
    std::filesystem::path dataKeyDirectory_;
    std::filesystem::path dataBasePath_;
    std::shared_ptr<platform::NSManagedObjectContext> moc_;
    std::shared_ptr<platform::NSManagedObjectModel> model_;
    bool synchronized_ = true;
    std::optional<platform::Bytes> salt_;
    SecureBytes masterKey_;
};

}  // namespace kestrin
