#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

namespace platform {
class DropboxAccount;
}

namespace kestrin {

class ContextObject;

// The app's side of the cloud-storage client's account manager: set up once
// at launch with the app key and secret (Info settings "DropboxAppKey" and
// "DropboxAppSecret", with built-in defaults), linking, the returning
// callback URL, unlinking and the linked account's information. Main queue.
class DropboxLinkingUtil {
public:
    static constexpr const char* kDefaultAppKey = "k3str1nm41nfl4v";
    static constexpr const char* kDefaultAppSecret = "w8q2m5x1c7v4n9b";
    static constexpr const char* kAppKeyInfoKey = "DropboxAppKey";
    static constexpr const char* kAppSecretInfoKey = "DropboxAppSecret";

    // Why a link request ended without a linked account.
    static constexpr const char* kLinkErrorDomain = "DropboxLinkErrorDomain";
    enum LinkErrorCode : long { LinkRefused = 1, LinkScreenNotShown = 2 };
    static constexpr const char* kLinkRefusedMessage =
        "The link to Dropbox was refused: Kestrin was not allowed to use its folder in your Dropbox.";
    static constexpr const char* kLinkScreenNotShownMessage =
        "Dropbox is not linked: its sign-in screen could not be shown. Please try again.";

    // The linked account, or none with the reason.
    using ConnectionBlock =
        std::function<void(std::shared_ptr<platform::DropboxAccount>, std::optional<platform::Error>)>;

    // Creates the account manager and installs it as the shared one.
    static void initDropBoxKey();
    static std::string appKey();

    static bool isAppCurrentlyLinkedToDropbox();
    // {"userID", "displayName", "userName", "orgName"} (only those with a
    // value); none when no account is linked.
    static std::optional<platform::Value> currentLinkedAccountInfo();
    static std::optional<std::string> linkedUserID();
    static std::optional<std::string> linkedUserName();
    static std::optional<std::string> linkedDisplayName();
    static std::optional<std::string> linkedOrgName();

    // Starts a link request; `connectionBlock` (when given) runs once with
    // the linked account when the request is answered, or with none and the
    // reason: refused (the user cancelled, or the link failed) or, at once,
    // the sign-in screen could not be shown.
    static void linkADropboxAccountFromController(ConnectionBlock connectionBlock = nullptr);
    // The callback URL: linked only when it answers the pending request; a
    // URL that answers nothing leaves the pending block waiting.
    static void handleAccountLinkingWithURL(const std::string& url);
    static void unlinkCurrentLinkedAccount();
    static void addAccountStatusObserver(const void* observer, std::function<void(bool linked)> block);
    static void removeAccountStatusObserver(const void* observer);
    // Files below a folder of the app folder, recursively; a folder that
    // cannot be listed counts nothing.
    static int64_t numberOfDropboxItemsInFolder(const std::string& path);
    // Every connected Dropbox store stops following its app folder (the
    // account stays linked); the user default "lastDropboxIDLinked" goes.
    static void stopDropboxContext();
    // Removes the files and data of the linked account's store, then answers
    // the store of that account opened again (none when no account is linked
    // or the store cannot be opened). The account is read before the removal,
    // which unlinks it.
    using StoreCompletion = std::function<void(std::shared_ptr<ContextObject>)>;
    static void rebuildDropboxContextWithCompletion(const StoreCompletion& completion);
    static void forceDropboxSyncWithCompletion(const StoreCompletion& completion) {
        rebuildDropboxContextWithCompletion(completion);
    }
    // Ends the pending block (tests).
    static void reset();
};

}  // namespace kestrin
