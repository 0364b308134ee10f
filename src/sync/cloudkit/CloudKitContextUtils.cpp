/*
 * Keeps the CloudKit link in the user defaults and reacts when the device's cloud account goes
 * away or changes. Two records are kept: the current link, made of one account ID and one archived
 * token, and a registry from account IDs to archived tokens, which survives an unlink unless
 * unregistering is asked for. A token leads through the registry to an account ID, and the ID to
 * the name of the store. manageiCloudAvailabilityAndAccountChange checks the account and takes
 * either the error path or the disconnect path; messages leave through the installed alert
 * presenter.
 */
#include "sync/cloudkit/CloudKitContextUtils.h"

#include <utility>

#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSKeyedArchiver.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/log/DDLog.h"
#include "platform/ubiquity/UbiquityContainer.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "sync/cloudkit/CloudKitContextObject.h"

namespace kestrin {

namespace {

constexpr const char* kUnlinkWarningKey =
    "Are you sure you want to unlink this account?\nYou have the option to keep your categories locally or have "
    "them removed when disconnecting from %@.\nIf you choose to keep your categories locally, they will be merged "
    "with %@ data when reconnecting to the same account.";

CloudKitContextUtils::AlertPresenter& cloudKitAlertPresenter() {
    static CloudKitContextUtils::AlertPresenter presenter;
    return presenter;
}

std::shared_ptr<platform::NSUserDefaults> cloudKitDefaults() { return platform::NSUserDefaults::standardUserDefaults(); }

using RemoteLinkSupport::writeSynchronisedDefault;

std::shared_ptr<ContextObject> openLinkedCloudKitStore() {
    auto linked = CloudKitContextUtils::cloudKitCurentLinkedAccountID();
    if (!linked) return nullptr;
    // The link holds only the account ID, so the complete store name is rebuilt from it for the
    // lookup.
    return ContextManagement::sharedInstance()->availableContextWithName(
        CloudKitContextUtils::cloudKitCompleteContextNameWithAccountID(*linked));
}

}  // namespace

void CloudKitContextUtils::setAlertPresenter(AlertPresenter presenter) {
    platform::assertMainQueue();
    cloudKitAlertPresenter() = std::move(presenter);
}

void CloudKitContextUtils::present(Alert alert) {
    platform::assertMainQueue();
    if (cloudKitAlertPresenter()) cloudKitAlertPresenter()(std::move(alert));
}

bool CloudKitContextUtils::cloudKitSettingActivated() { return cloudKitDefaults()->boolForKey(kActivatedKey); }

void CloudKitContextUtils::setCloudKitSettingActivated(bool activated) {
    writeSynchronisedDefault(platform::Value(activated), kActivatedKey);
}

std::string CloudKitContextUtils::cloudKitContextNameWithAccountID(const std::string& accountID) {
    return kShortNamePrefix + accountID;
}

std::string CloudKitContextUtils::cloudKitCompleteContextNameWithAccountID(const std::string& accountID) {
    return kFullNamePrefix + accountID;
}

std::optional<platform::Bytes> CloudKitContextUtils::ubiquityIdentityToken() {
    return platform::UbiquityContainer::ubiquityIdentityToken();
}

bool CloudKitContextUtils::isiCloudAvailable() { return ubiquityIdentityToken().has_value(); }

platform::Bytes CloudKitContextUtils::archivedToken(const std::optional<platform::Bytes>& token) {
    // A missing token is archived as a null value, so callers get an archive in either case.
    return platform::NSKeyedArchiver::archivedDataWithRootObject(token ? platform::Value(*token) : platform::Value());
}

std::optional<std::string> CloudKitContextUtils::cloudKitCurentLinkedAccountID() {
    return cloudKitDefaults()->stringForKey(kCurrentContextIDKey);
}

void CloudKitContextUtils::registerCurrentCloudKitAccountID(const std::string& accountID) {
    writeSynchronisedDefault(platform::Value(accountID), kCurrentContextIDKey);
}

void CloudKitContextUtils::registerCurrentCloudKitiCloudUbiquityToken() {
    writeSynchronisedDefault(platform::Value(archivedToken(ubiquityIdentityToken())), kCurrentTokenKey);
}

std::optional<platform::Bytes> CloudKitContextUtils::currentCloudKitiCloudUbiquityToken() {
    return RemoteLinkSupport::unarchivedToken(cloudKitDefaults()->objectForKey(kCurrentTokenKey));
}

void CloudKitContextUtils::removeCurrentlyLinkedCloudKitAccountInfo() {
    auto store = cloudKitDefaults();
    // Both keys go together: a token left behind would still be compared by
    // hasiCloudAccountChanged although no account is linked.
    store->removeObjectForKey(kCurrentTokenKey);
    store->removeObjectForKey(kCurrentContextIDKey);
    store->synchronize();
}

void CloudKitContextUtils::unregisterCurrentlyLinkedCloudKitContext() {
    platform::assertMainQueue();
    platform::Value stored = cloudKitDefaults()->objectForKey(kAllContextTokensKey);
    platform::Value::Dictionary registry;
    // Works on a copy, which starts empty when the default is absent or isn't a dictionary.
    if (const auto* existing = stored.dictionary()) registry = *existing;
    // The key comes from the open store, so with no linked store open the registry is written back
    // with its entries unchanged.
    if (auto store = openLinkedCloudKitStore(); store && store->accountID()) registry.erase(*store->accountID());
    writeSynchronisedDefault(platform::Value(std::move(registry)), kAllContextTokensKey);
}

std::optional<std::string> CloudKitContextUtils::cloudKitAccountIDForUbiquityToken(const platform::Bytes& token) {
    platform::Value stored = cloudKitDefaults()->objectForKey(kAllContextTokensKey);
    const auto* registry = stored.dictionary();
    if (!registry) return std::nullopt;
    // Archives are unpacked before comparing; one that yields no token is unequal to the token
    // sought and is passed over.
    for (const auto& [accountID, archive] : *registry)
        if (RemoteLinkSupport::unarchivedToken(archive) == token) return accountID;
    return std::nullopt;
}

bool CloudKitContextUtils::hasiCloudAccountChanged() {
    auto current = ubiquityIdentityToken();
    auto recorded = currentCloudKitiCloudUbiquityToken();
    // Both tokens must exist: recorded A with current B is a change, while recorded A with no
    // current token, or nothing recorded yet, is not.
    return current && recorded && *current != *recorded;
}

void CloudKitContextUtils::iCloudAccountHasChanged() {
    platform::assertMainQueue();
    setCloudKitSettingActivated(false);
    // False keeps the registry entry, so signing in to the old account again can still lead from
    // its token to its account ID.
    deactivateiCloudWithUnregistering(false);
    present(RemoteLinkSupport::notice("Notice", platform::NSLocalizedString("icloud_account_changed_detection_message")));
}

void CloudKitContextUtils::deactivateiCloudWithUnregistering(bool unregister) {
    platform::assertMainQueue();
    // The store is looked up before the preferences are cleared, because the lookup needs the
    // linked account ID that the callback erases.
    RemoteLinkSupport::disconnectThen(openLinkedCloudKitStore(), [unregister] { updatePreferencesForiCloudDeactivationWithUnregistering(unregister); });
}

void CloudKitContextUtils::updatePreferencesForiCloudDeactivationWithUnregistering(bool unregister) {
    platform::assertMainQueue();
    // Unregistering has to come first: it finds the store through the linked account ID, which the
    // next call removes.
    if (unregister) unregisterCurrentlyLinkedCloudKitContext();
    removeCurrentlyLinkedCloudKitAccountInfo();
}

std::string CloudKitContextUtils::removeWarningMessage() {
    // The text names the service in two places, so the word is given twice.
    return RemoteLinkSupport::fillPlaceholders(platform::NSLocalizedString(kUnlinkWarningKey), {kServiceWord, kServiceWord});
}

void CloudKitContextUtils::proposeOptionsForCloudKitDeactivationWithExistingCategoriesWithCancelBlock(
    std::function<void()> cancelBlock, std::function<void()> removeItemBlock, std::function<void()> keepItemBlock) {
    platform::assertMainQueue();
    // openLinkedCloudKitStore is passed as a function, so the store is looked up at the time the
    // options ask for it.
    present(RemoteLinkSupport::unlinkOptions(
        removeWarningMessage(), [] { deactivateiCloudWithUnregistering(false); }, openLinkedCloudKitStore, std::move(keepItemBlock),
        std::move(removeItemBlock), std::move(cancelBlock)));
}

void CloudKitContextUtils::manageiCloudAvailabilityAndAccountChange() {
    platform::assertMainQueue();
    // With the setting off, neither a missing nor a changed account raises an alert.
    if (!cloudKitSettingActivated()) return;
    if (!isiCloudAvailable()) {
        CloudKitContextObject::manageError(std::nullopt, [](bool success, const std::string& message) {
            if (!success) present(RemoteLinkSupport::notice("iCloud service isn't responding", message));
        });
        // manageError has already switched the setting off and erased the link, and the change
        // test needs a current token, so nothing is left to compare.
        return;
    }
    if (hasiCloudAccountChanged()) iCloudAccountHasChanged();
}

}  // namespace kestrin
