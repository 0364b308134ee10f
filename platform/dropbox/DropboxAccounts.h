#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/Mutex.h"
#include "platform/foundation/ThreadAnnotations.h"

struct sqlite3;

namespace platform {

// The service's accounts, in the shared cloud folder ("dropbox/accounts.sqlite"):
// each with its user identifier, names, space quota and the credentials
// issued to the clients that linked it. An app folder per account and app
// key lies beside it. Shared by every process on the cloud folder; thread-safe.
class DropboxAccounts {
public:
    static constexpr int64_t kDefaultQuotaBytes = 2LL * 1024 * 1024 * 1024;

    struct Account {
        std::string userID;
        std::string userName;
        std::string displayName;
        std::string orgName;
        int64_t quotaBytes = kDefaultQuotaBytes;
    };

    // The accounts of a cloud folder (made on first use).
    static std::unique_ptr<DropboxAccounts> open(const std::filesystem::path& cloudFolder, Error* error = nullptr);
    ~DropboxAccounts();
    DropboxAccounts(const DropboxAccounts&) = delete;
    DropboxAccounts& operator=(const DropboxAccounts&) = delete;

    // Signs in with a user name (an e-mail address), creating the account on
    // first use, and issues a new credential for a client; nullopt for an
    // empty name.
    std::optional<std::pair<Account, std::string>> authorize(const std::string& userName, Error* error = nullptr);
    // The account that the credential was issued for; kDropboxErrorUnauthorized otherwise.
    std::optional<Account> accountForCredential(const std::string& userID, const std::string& credential,
                                                Error* error = nullptr);
    std::optional<Account> account(const std::string& userID);
    // Withdraws a credential (the client unlinked).
    void revoke(const std::string& credential);
    // The account's space (a setting of the service; tests fill an account with it).
    bool setQuotaBytes(const std::string& userID, int64_t bytes);

    // The folder of the account's app folder for an app key.
    std::filesystem::path appFolder(const std::string& userID, const std::string& appKey) const;

private:
    DropboxAccounts(sqlite3* db, std::filesystem::path folder) : db_(db), folder_(std::move(folder)) {}
    std::optional<Account> accountLocked(const std::string& userID) KESTRIN_REQUIRES(mutex_);

    Mutex mutex_;
    sqlite3* db_ KESTRIN_GUARDED_BY(mutex_);
    std::filesystem::path folder_;
};

}  // namespace platform
