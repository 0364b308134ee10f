#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace platform {

// An account linked to this app on this device: its user identifier, its
// names as the service tells them, and the credential the service issued
// (kept in the keychain by the account manager, never shown). Unlinking
// withdraws the credential. Thread-safe.
class DropboxAccount {
public:
    struct Info {
        std::string displayName;
        std::string userName;
        std::string orgName;
    };
    using UnlinkHandler = std::function<void(DropboxAccount&)>;

    DropboxAccount(std::string userID, Info info, std::string credential, UnlinkHandler onUnlink);
    ~DropboxAccount();
    DropboxAccount(const DropboxAccount&) = delete;
    DropboxAccount& operator=(const DropboxAccount&) = delete;

    bool isLinked() const { return linked_; }
    const std::string& userID() const { return userID_; }
    const Info& info() const { return info_; }
    // Unlinks the account (once); the account manager forgets it.
    void unlink();

    // The credential, for the client's own calls to the service.
    const std::string& credential() const { return credential_; }

private:
    std::string userID_;
    Info info_;
    std::string credential_;
    UnlinkHandler onUnlink_;
    std::atomic<bool> linked_{true};
};

}  // namespace platform
