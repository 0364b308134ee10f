#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/dropbox/DropboxAccount.h"
#include "platform/foundation/Mutex.h"
#include "platform/foundation/ThreadAnnotations.h"

namespace platform {

// The client's account manager, made with the app's key and secret: at most
// one linked account, whose credential is kept in the keychain (service
// "dropbox.<app key>", the user identifier as account) so that the link
// lasts across launches. Linking presents the client's authorisation screen;
// the screen answers through the callback URL, which the app hands to
// handleOpenURL. Only an answer carrying the state of the pending request
// links an account. Observers hear of every link and unlink on the main queue.
class DropboxAccountManager : public std::enable_shared_from_this<DropboxAccountManager> {
public:
    using Observer = std::function<void(std::shared_ptr<DropboxAccount>)>;
    // Signs in for the user's answer and gives the callback URL to open.
    using Authorize = std::function<std::string(bool allowed, const std::string& userName)>;
    // Shows the client's authorisation screen on top of the app (registered
    // by the screens at start-up); answers whether the screen is shown.
    using AuthorizationPresenter = std::function<bool(Authorize)>;
    static void setAuthorizationPresenter(AuthorizationPresenter presenter);

    // A manager that restores the account linked earlier on this device, when
    // the service still knows its credential, the first time it is asked for
    // its linked account (a start that never asks reads no keychain).
    static std::shared_ptr<DropboxAccountManager> make(std::string appKey, std::string appSecret);
    static std::shared_ptr<DropboxAccountManager> sharedManager();
    static void setSharedManager(std::shared_ptr<DropboxAccountManager> manager);

    const std::string& appKey() const { return appKey_; }
    const std::string& appSecret() const { return appSecret_; }
    // The linked account, or null.
    std::shared_ptr<DropboxAccount> linkedAccount();

    // Starts a link request: a new state, and the authorisation screen (main
    // queue). NO, with no request left pending, when there is no presenter
    // or the screen cannot be shown.
    bool linkFromController();
    // Takes a callback URL: links the account when it answers the pending
    // request with its state; answers whether the URL was for this app.
    bool handleOpenURL(const std::string& url);
    // The state of the pending request ("" when none).
    std::string pendingState() const;

    void addObserver(const void* owner, Observer block);
    void removeObserver(const void* owner);

private:
    DropboxAccountManager(std::string appKey, std::string appSecret);
    // Once: the account linked earlier, or the deletion of its stale credential.
    void restoreLink();
    std::shared_ptr<DropboxAccount> makeAccount(const std::string& userID, const std::string& credential);
    void forget(DropboxAccount& account);
    void notify(std::shared_ptr<DropboxAccount> account);
    std::string keychainService() const;

    std::string appKey_;
    std::string appSecret_;
    std::once_flag restored_;
    mutable Mutex mutex_;
    std::shared_ptr<DropboxAccount> linked_ KESTRIN_GUARDED_BY(mutex_);
    std::string pendingState_ KESTRIN_GUARDED_BY(mutex_);
    std::map<const void*, Observer> observers_ KESTRIN_GUARDED_BY(mutex_);
};

}  // namespace platform
