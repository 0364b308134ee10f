#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "crypto/DataKeyFactory.h"
#include "crypto/SecureBytes.h"
#include "platform/foundation/Error.h"

namespace kestrin {

class AuthenticationManagement;
class ContextManagement;
class CryptoHelper;
class DataKeyFactory;
class EncFileManagement;
class MasterKeyManagement;
class VaultFileSystem;

// One open vault: its stores (ContextManagement), its data keys
// (DataKeyFactory), the value cipher (CryptoHelper), the encrypted files and
// attribute values (EncFileManagement), its master key (MasterKeyManagement),
// its login state (AuthenticationManagement) and the file system its key
// files are written through. Code below the screens takes the vault (or the
// one service of it that it needs) instead of reaching the shared instances.
//
// The app's vault is made around the process's services (ProcessServices)
// and the app's store registry: their keys are the process's, installed by
// the login and wiped by the lock, which calls release(). A vault made on a
// root folder has services of its own (its key file and store files under
// that folder), so that two of them live side by side in one process; it
// owns its key material and wipes it when it goes.
// Not copyable; main thread, like the stores it holds.
class Vault {
public:
    // The app's vault: the process's services and the app's store registry,
    // on the device's file system.
    static std::shared_ptr<Vault> app();

    // A vault of its own on `root`: its key file is "UserKeys/keys" there
    // (written through `fileSystem`, the device's when null) and
    // storesFolder() is "UserContext" there, made now. The stores its
    // registry opens by name still take their folders from the device
    // (ContextObject's paths): a caller opens the vault's store files in
    // storesFolder() itself.
    explicit Vault(const std::filesystem::path& root, std::shared_ptr<VaultFileSystem> fileSystem = nullptr);
    // A vault of its own wipes its keys (release).
    ~Vault();
    Vault(const Vault&) = delete;
    Vault& operator=(const Vault&) = delete;

    const std::shared_ptr<ContextManagement>& stores() const { return stores_; }
    const std::shared_ptr<DataKeyFactory>& dataKeys() const { return dataKeys_; }
    const std::shared_ptr<CryptoHelper>& cipher() const { return cipher_; }
    const std::shared_ptr<EncFileManagement>& files() const { return files_; }
    const std::shared_ptr<MasterKeyManagement>& masterKeys() const { return masterKeys_; }
    const std::shared_ptr<AuthenticationManagement>& authentication() const { return authentication_; }
    const std::shared_ptr<VaultFileSystem>& fileSystem() const { return fileSystem_; }

    // The main key file and the folder of the vault's store files (for the
    // app's vault, the device's local container).
    std::filesystem::path keyFilePath() const;
    std::filesystem::path storesFolder() const;

    // Writes the key file of a new vault: one new data key for this device
    // under the master key of `passcode` (main passcode type). NO with an
    // error when a key file exists already (it holds a vault's only data
    // keys: it is never replaced) or the write fails, which leaves no file.
    bool createKeyFile(const std::string& passcode, platform::Error* error = nullptr);
    // The unlock: derives the master key of `passcode`, reads the key file
    // with it (the passcode check) and installs both, wiping the keys held
    // before. A missing or wrong passcode answers NO and changes nothing.
    bool unlock(const std::string& passcode);
    // The end of every unlock, once the passcode has opened the key file:
    // wipes the keys held before, installs `keys` (read from the key file)
    // and `masterKey` (derived from `passcode` with `passcodeType`, which
    // read them), then every open store derives its own master key.
    void install(DataKeyFactory::KeyMap keys, SecureBytes masterKey, const std::string& passcode,
                 const std::optional<std::string>& passcodeType);
    // YES while the master key and the data keys are in memory.
    bool isUnlocked() const;
    // The lock's wipe, in its order: the master key (and with it the data
    // keys), every store's master key, then the data keys once more, so that
    // no key survives whichever holder is asked first, and last the
    // registry's temporary keys of the cloud kinds. The key bytes are
    // overwritten before they are let go.
    void release();

private:
    // The tag of app()'s constructor, which only app() can name.
    struct AppTag {};
    // The master key, every store's master key and the data keys, in the
    // lock's order.
    void wipeKeys();
    // YES while the registry is the app's current one: the process's
    // services live as long as the process, so only a reset of the registry
    // (counted) makes the app's vault other.
    bool holdsCurrentRegistry() const;

public:
    explicit Vault(AppTag);

private:
    std::filesystem::path root_;  // empty for the app's vault
    std::shared_ptr<VaultFileSystem> fileSystem_;
    std::shared_ptr<DataKeyFactory> dataKeys_;
    std::shared_ptr<MasterKeyManagement> masterKeys_;
    std::shared_ptr<CryptoHelper> cipher_;
    std::shared_ptr<EncFileManagement> files_;
    std::shared_ptr<AuthenticationManagement> authentication_;
    // The app's vault: the count of registry resets read before its registry
    // is taken, so that a reset in between makes the next app() build again.
    std::uint64_t registryGeneration_ = 0;
    std::shared_ptr<ContextManagement> stores_;
};

}  // namespace kestrin
