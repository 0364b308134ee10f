#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Bytes.h"
#include "store/RemoteLinkSupport.h"

namespace kestrin {

// The CloudKit link of the app, kept in the standard user defaults (each
// write is synchronised at once): whether CloudKit synchronisation is on,
// which store is linked and under which cloud account, and the registry of
// every CloudKit store's account. Also the check of the cloud account at
// start-up and on return to the foreground, and the unlink alert. Alerts are
// shown through the presenter the app installs (none: nothing is shown).
// Main thread.
class CloudKitContextUtils {
public:
    static constexpr const char* kActivatedKey = "cloudKitActivated";
    static constexpr const char* kCurrentContextIDKey = "currentCloudKitContextID";
    static constexpr const char* kCurrentTokenKey = "currentCloudKitiCloudToken";
    static constexpr const char* kAllContextTokensKey = "cloudKitAllContextTokens";
    static constexpr const char* kShortNamePrefix = "CloudKit";
    static constexpr const char* kFullNamePrefix = "FileContextCloudKit";
    static constexpr const char* kServiceWord = "iCloud";

    using Alert = RemoteLinkAlert;
    using AlertPresenter = std::function<void(Alert)>;
    // Empty removes it.
    static void setAlertPresenter(AlertPresenter presenter);

    // ---- Setting and names ----
    static bool cloudKitSettingActivated();
    static void setCloudKitSettingActivated(bool activated);
    static std::string cloudKitContextNameWithAccountID(const std::string& accountID);
    static std::string cloudKitCompleteContextNameWithAccountID(const std::string& accountID);

    // ---- Cloud account ----
    // The signed-in account's identity token; nothing when signed out.
    static std::optional<platform::Bytes> ubiquityIdentityToken();
    static bool isiCloudAvailable();
    // The archive recorded for a token (the registry's and the link's form).
    static platform::Bytes archivedToken(const std::optional<platform::Bytes>& token);

    // ---- The link ----
    static std::optional<std::string> cloudKitCurentLinkedAccountID();
    static void registerCurrentCloudKitAccountID(const std::string& accountID);
    static void registerCurrentCloudKitiCloudUbiquityToken();
    static std::optional<platform::Bytes> currentCloudKitiCloudUbiquityToken();
    static void removeCurrentlyLinkedCloudKitAccountInfo();
    // Drops the open linked store's account from the registry (unchanged
    // when no linked store is open).
    static void unregisterCurrentlyLinkedCloudKitContext();
    // The first registered account whose recorded token is this one.
    static std::optional<std::string> cloudKitAccountIDForUbiquityToken(const platform::Bytes& token);
    // YES only when a token is signed in, one was recorded at linking, and they differ.
    static bool hasiCloudAccountChanged();

    // ---- Unlinking ----
    // Switches CloudKit off, disconnects the linked store (its registration
    // and files stay) and tells the user.
    static void iCloudAccountHasChanged();
    // Disconnects the open linked store, then clears the link (and with YES
    // its registration); a failed disconnection is logged and changes nothing.
    static void deactivateiCloudWithUnregistering(bool unregister);
    static void updatePreferencesForiCloudDeactivationWithUnregistering(bool unregister);
    // The text asking whether categories stay on this device when unlinking.
    static std::string removeWarningMessage();
    // "Keep categories", "Remove categories", "Cancel"; each block may be empty.
    static void proposeOptionsForCloudKitDeactivationWithExistingCategoriesWithCancelBlock(
        std::function<void()> cancelBlock, std::function<void()> removeItemBlock, std::function<void()> keepItemBlock);
    // At start-up and on return to the foreground: with CloudKit on, an
    // unavailable cloud account switches it off and a changed one unlinks.
    static void manageiCloudAvailabilityAndAccountChange();

    // Shows the alert through the installed presenter.
    static void present(Alert alert);
};

}  // namespace kestrin
