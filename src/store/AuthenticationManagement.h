#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "crypto/SecureBytes.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Mutex.h"
#include "platform/foundation/ThreadAnnotations.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/Value.h"

namespace kestrin {

class ContextObject;
class DataKeyFactory;
class MasterKeyManagement;

// The login state of the vault. The login derives the master key from the
// passcode (always with the main passcode's type), reads the key file of the
// current state ("fakekeys" while the decoy vault is meant, else "keys") -
// which is the passcode check - and then unlocks every open store and
// prepares the temporary keys of the cloud kinds. The logout wipes every key,
// empties the app temporary folder except "BACKUP" and posts
// "applicationDidLock". A failed login leaves the vault exactly as it was.
// An instance reads the key holders it is made with; the static entry points
// work on the app's vault (Vault::app) and its login state, which lives as
// long as the process (ProcessServices). Main thread, like the stores it
// unlocks.
class AuthenticationManagement {
public:
    static constexpr const char* kApplicationDidLockNotification = "applicationDidLock";
    // The key announced to observers after every login attempt and logout.
    static constexpr const char* kIsAuthenticatedKey = "isAuthenticated";
    // Description of the login error of a key file that lost this device's
    // entry, and of a key file that cannot be read at all (VaultKeyFileDamage).
    static constexpr const char* kDamagedKeyFileMessage = "the key file is damaged";
    // Context word of the reports of a login refused for damage.
    static constexpr const char* kLoginErrorContext = "login";

    // The login state of the vault whose master key and data keys these hold.
    AuthenticationManagement(std::shared_ptr<MasterKeyManagement> masterKeys, std::shared_ptr<DataKeyFactory> dataKeys);
    AuthenticationManagement(const AuthenticationManagement&) = delete;
    AuthenticationManagement& operator=(const AuthenticationManagement&) = delete;
    // YES while the master key and the data keys of its holders are in memory.
    bool hasKeysInMemory() const;

    // YES while the master key and the data keys are in memory (never one
    // without the other): hasKeysInMemory of the process's login state.
    static bool isAuthenticated();
    // YES for the configuration store; otherwise YES when the key file that
    // the last login opened is the one of the current decoy state.
    static bool isAuthenticatedForContext(const ContextObject& store);

    // The login with the local vault store / the decoy store (the caller sets
    // the decoy state first). Answers whether the passcode opened the key file.
    static bool authenticateWithMainPassword(const std::optional<std::string>& password,
                                             platform::Error* error = nullptr);
    static bool authenticateWithFakePassword(const std::optional<std::string>& password,
                                             platform::Error* error = nullptr);
    // The login. A missing or empty passcode answers NO at once and announces
    // nothing. A wrong passcode answers NO (never an error) and changes
    // nothing: keys loaded before stay loaded. On success the keys held before
    // are wiped before the new ones are installed.
    // A vault that could not read its own items is never opened: when the
    // right passcode meets a damaged database of the current vault
    // (kDamagedDatabaseMessage), or a key file without this device's entry
    // while the vault's stores hold values sealed for this device
    // (kDamagedKeyFileMessage), the login answers NO with that error, reports
    // it to ErrorManagement and changes nothing.
    static bool authentificateForContext(const std::shared_ptr<ContextObject>& store,
                                         const std::optional<std::string>& password,
                                         platform::Error* error = nullptr);
    // The same login once the passcode has been checked, so that nothing is
    // derived or read twice: `masterKey` was derived from `password` with the
    // main passcode's type, and `stored` is the content of the key file of the
    // current decoy state as read (null when it is missing or is no
    // dictionary). The key file must be in its current form: a legacy one goes
    // through authentificateForContext, which rewrites it first. The master
    // key is kept on success and wiped otherwise.
    static bool authenticateWithDerivedKey(const std::string& password, SecureBytes masterKey,
                                           const platform::Value::Dictionary* stored,
                                           platform::Error* error = nullptr);
    // Locks the vault (see the class comment). Answers YES.
    static bool logOut();

    // Observers of a key ("isAuthenticated"): called with `prior` YES before
    // and NO after each announced change, on the announcing thread. The
    // observation lasts as long as the token.
    using KeyObserver = std::function<void(const std::string& key, bool prior)>;
    [[nodiscard]] std::shared_ptr<platform::NotificationObserver> addObserverForKey(const std::string& key,
                                                                                  KeyObserver observer);
    // Announces a change of the key: will change, then did change.
    void triggerChangeValueForKey(const std::string& key);

    bool isLoggued() const;
    void setIsLoggued(bool value);
    // The key file the last successful login opened; nothing after logout.
    std::optional<std::filesystem::path> keyFilePath() const;
    void setKeyFilePath(const std::optional<std::filesystem::path>& path);

private:
    const std::shared_ptr<MasterKeyManagement> masterKeys_;
    const std::shared_ptr<DataKeyFactory> dataKeys_;
    mutable platform::Mutex mutex_;
    bool isLoggued_ KESTRIN_GUARDED_BY(mutex_) = false;
    std::optional<std::filesystem::path> keyFilePath_ KESTRIN_GUARDED_BY(mutex_);
    platform::NSNotificationCenter observers_;
};

}  // namespace kestrin
