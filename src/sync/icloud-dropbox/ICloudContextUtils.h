#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Bytes.h"
#include "platform/foundation/Error.h"
#include "store/RemoteLinkSupport.h"

namespace kestrin {

// The iCloud Drive link of the app, kept in the standard user defaults (each
// write synchronised at once): whether the iCloud Drive setting is on, which
// store is linked and under which iCloud account, and the registry of every
// iCloud Drive store's account. Also the check of the account at start-up,
// the unlink options and the failure report. Alerts go through the presenter
// the app installs (none: nothing is shown). Main thread.
class ICloudContextUtils {
public:
    static constexpr const char* kActivatedKey = "iCloudActivated";
    static constexpr const char* kMessageAlreadyShownKey = "iCloudMessageAlreadyShown";
    static constexpr const char* kCurrentContextIDKey = "currentiCloudContextID";
    static constexpr const char* kUbiquityTokenKey = "ubiquityToken";
    static constexpr const char* kUbiquityTokensKey = "iCloudUbiquityTokens";
    static constexpr const char* kShortNamePrefix = "iCloud";
    static constexpr const char* kFullNamePrefix = "FileContextiCloud";
    static constexpr const char* kServiceWord = "iCloud";

    using Alert = RemoteLinkAlert;
    using AlertPresenter = std::function<void(Alert)>;
    // (success, message for the user).
    using MessageCompletion = std::function<void(bool, const std::string&)>;
    // Empty removes it.
    static void setAlertPresenter(AlertPresenter presenter);
    static void present(Alert alert);

    // ---- Setting and names ----
    static bool iCloudSettingActivated();
    // Turning it on also records that the first-use message was shown.
    static void setICloudSettingActivated(bool activated);
    static std::string iCloudContextNameWithAccountID(const std::string& accountID);
    static std::string iCloudCompleteContextNameWithAccountID(const std::string& accountID);

    // ---- The iCloud account ----
    static std::optional<platform::Bytes> ubiquityIdentityToken();
    static bool isiCloudAvailable();
    // The archive recorded for a token (the registry's and the link's form).
    static platform::Bytes archivedToken(const std::optional<platform::Bytes>& token);

    // ---- The link ----
    // The linked account: "currentiCloudContextID", else the account
    // registered for the stored token. A stored token without a registered
    // account clears the link, switches the setting off and shows the
    // critical error once; the next look-up then answers none.
    static std::optional<std::string> iCloudCurrentLinkedAccountID();
    // The account registered for the token: the keys of the registry whose
    // archive holds that token, in numeric-aware order, the last bare account
    // identifier first, else the last full store name without its prefix.
    static std::optional<std::string> iCloudAccountIDForUbiquityToken(const std::optional<platform::Bytes>& token);
    static std::optional<platform::Bytes> currentICloudUbiquityToken();
    static std::optional<platform::Bytes> currentiCloudUbiquityTokenData();
    static void registerCurrentiCloudUbiquityToken();
    static void registerCurrentiCloudAccountID(const std::string& accountID);
    static void removeCurrentlyLinkediCloudAccountInfo();
    // Drops the open linked store's account from the registry.
    static void unregisterCurrentlyLinkediCloudContext();
    // YES only when a token is signed in, one was stored at linking, and they differ.
    static bool hasiCloudAccountChanged();

    // ---- Unlinking ----
    static void iCloudAccountHasChanged();
    static void deactivateiCloudWithUnregistering(bool unregister);
    static void updatePreferencesForiCloudDeactivationWithUnregistering(bool unregister);
    static std::string removeWarningMessage();
    static void proposeOptionsForiCloudDeactivationWithExistingCategoriesWithCancelBlock(
        std::function<void()> cancelBlock, std::function<void()> removeItemBlock, std::function<void()> keepItemBlock);

    // Switches the setting off and forgets the link, then hands NO and the
    // text for the user; the call stack goes to the log only.
    static void manageError(const std::optional<platform::Error>& error, const MessageCompletion& completion);
    // At start-up: with the setting on, a signed-out account switches it off
    // (alert "iCloud service isn't responding"), a changed one unlinks (alert "Notice").
    static void manageiCloudAvailabilityAndAccountChange();

    // Whether `a` sorts before `b` when runs of digits compare as numbers.
    static bool numericLess(const std::string& a, const std::string& b);
};

}  // namespace kestrin
