/*
 * Keeps the app's link to an iCloud account as a few keys in the standard user defaults, and
 * reacts when that account disappears or changes. The link is two keys, an account identifier and
 * an archived identity token, while a separate registry maps accounts to archived tokens and can
 * outlive the link. Look-ups try the identifier first and fall back to matching the stored token
 * in the registry. Unlinking runs from the open store through a disconnect step to the clearing of
 * the keys, and that order matters because finding the store needs the keys. Messages for the user
 * mostly pass through one installable presenter.
 */
#include "sync/icloud-dropbox/ICloudContextUtils.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <utility>

#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSKeyedArchiver.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/log/DDLog.h"
#include "platform/ubiquity/UbiquityContainer.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/ErrorManagement.h"

namespace kestrin {

namespace {

// The English text is itself the localisation key, so editing it also changes which translation is
// looked up. Both placeholders are filled in removeWarningMessage.
constexpr const char* kUnlinkWarningKey =
    "Are you sure you want to unlink this account?\nYou have the option to keep your categories locally or have "
    "them removed when disconnecting from %@.\nIf you choose to keep your categories locally, they will be merged "
    "with %@ data when reconnecting to the same account.";
constexpr const char* kDownloadFailureKey =
    "Sorry, we were unable to download the information. Please check your internet connectivity.";
constexpr const char* kSettingsAdviceKey =
    "Please verify that iCloud is enabled in your settings with the Documents & Data option turned on, and try again.";
constexpr const char* kNoMatchingContextMessage =
    "Not expected case: ubiquity token is stored as used but there is no matching icloud context in the available "
    "contexts list.\nPlease restart Kestrin.";

ICloudContextUtils::AlertPresenter& alertPresenter() {
    static ICloudContextUtils::AlertPresenter presenter;
    return presenter;
}

std::shared_ptr<platform::NSUserDefaults> defaults() { return platform::NSUserDefaults::standardUserDefaults(); }

using RemoteLinkSupport::notice;
using RemoteLinkSupport::unarchivedToken;
using RemoteLinkSupport::writeSynchronisedDefault;

// Looking up the store can have side effects: when the stored token matches no registered account,
// the look-up clears the link and reports an error before null is returned here.
std::shared_ptr<ContextObject> openLinkedStore() {
    auto linked = ICloudContextUtils::iCloudCurrentLinkedAccountID();
    if (!linked) return nullptr;
    return ContextManagement::sharedInstance()->availableContextWithName(
        ICloudContextUtils::iCloudCompleteContextNameWithAccountID(*linked));
}

}  // namespace

void ICloudContextUtils::setAlertPresenter(AlertPresenter presenter) {
    platform::assertMainQueue();
    alertPresenter() = std::move(presenter);
}

void ICloudContextUtils::present(Alert alert) {
    platform::assertMainQueue();
    // Calling an empty std::function would throw, so without a presenter the alert is dropped.
    if (alertPresenter()) alertPresenter()(std::move(alert));
}

bool ICloudContextUtils::iCloudSettingActivated() { return defaults()->boolForKey(kActivatedKey); }

void ICloudContextUtils::setICloudSettingActivated(bool activated) {
    auto store = defaults();
    store->setObject(platform::Value(activated), kActivatedKey);
    // Switching the setting off leaves this record in place.
    if (activated) store->setObject(platform::Value(true), kMessageAlreadyShownKey);
    store->synchronize();
}

std::string ICloudContextUtils::iCloudContextNameWithAccountID(const std::string& accountID) {
    return kShortNamePrefix + accountID;
}

// This longer form is the name under which the linked store is looked up: account "A2" gives
// "FileContextiCloudA2", where the short form gives "iCloudA2".
std::string ICloudContextUtils::iCloudCompleteContextNameWithAccountID(const std::string& accountID) {
    return kFullNamePrefix + accountID;
}

std::optional<platform::Bytes> ICloudContextUtils::ubiquityIdentityToken() {
    return platform::UbiquityContainer::ubiquityIdentityToken();
}

bool ICloudContextUtils::isiCloudAvailable() { return ubiquityIdentityToken().has_value(); }

// A missing token is archived as an empty value, so there are always bytes to store.
platform::Bytes ICloudContextUtils::archivedToken(const std::optional<platform::Bytes>& token) {
    return platform::NSKeyedArchiver::archivedDataWithRootObject(token ? platform::Value(*token) : platform::Value());
}

// Walks both strings with separate positions, because equal numbers may take up different lengths:
// in "a007b" and "a7c" both runs reduce to "7", and the comparison goes on at "b" and "c".
bool ICloudContextUtils::numericLess(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        // The cast matters: std::isdigit is undefined for negative values, which a plain char can
        // hold for non-ASCII bytes.
        const bool digitA = std::isdigit(static_cast<unsigned char>(a[i]));
        const bool digitB = std::isdigit(static_cast<unsigned char>(b[j]));
        if (digitA && digitB) {
            size_t endA = i, endB = j;
            while (endA < a.size() && std::isdigit(static_cast<unsigned char>(a[endA]))) ++endA;
            while (endB < b.size() && std::isdigit(static_cast<unsigned char>(b[endB]))) ++endB;
            // Leading zeros do not count; then the longer run is the larger number.
            std::string_view runA(a.data() + i, endA - i), runB(b.data() + j, endB - j);
            while (runA.size() > 1 && runA.front() == '0') runA.remove_prefix(1);
            while (runB.size() > 1 && runB.front() == '0') runB.remove_prefix(1);
            // Runs are compared as text and never converted, so a long one cannot overflow. "a9"
            // sorts before "a10" because one digit is fewer than two.
            if (runA.size() != runB.size()) return runA.size() < runB.size();
            if (runA != runB) return runA < runB;
            i = endA;
            j = endB;
            continue;
        }
        if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
        ++i;
        ++j;
    }
    // One string is used up here, and the one with less left sorts first: "a" before "a1". "a1"
    // and "a01" both leave nothing, so neither is less than the other, which std::sort accepts as
    // equivalent.
    return a.size() - i < b.size() - j;
}

std::optional<std::string> ICloudContextUtils::iCloudAccountIDForUbiquityToken(
    const std::optional<platform::Bytes>& token) {
    // Without this check, an archive that yields no token would compare equal to the missing one.
    if (!token) return std::nullopt;
    platform::Value stored = defaults()->objectForKey(kUbiquityTokensKey);
    const auto* registry = stored.dictionary();
    if (!registry) return std::nullopt;
    std::vector<std::string> keys;
    for (const auto& [key, archive] : *registry)
        if (unarchivedToken(archive) == token) keys.push_back(key);
    std::sort(keys.begin(), keys.end(), numericLess);
    std::optional<std::string> bare, full;
    // Each match overwrites the one before, so the highest in order wins: with "A2" and "A10"
    // holding the same token, the answer is "A10".
    for (const auto& key : keys) {
        if (key.find(kFullNamePrefix) != std::string::npos)
            full = key;
        else
            bare = key;
    }
    if (bare) return bare;
    if (!full) return std::nullopt;
    std::string id = *full;
    // The prefix is erased wherever it occurs, not just at the front. Every round shortens the
    // string, so the loop ends.
    for (auto at = id.find(kFullNamePrefix); at != std::string::npos; at = id.find(kFullNamePrefix))
        id.erase(at, std::string(kFullNamePrefix).size());
    return id;
}

std::optional<std::string> ICloudContextUtils::iCloudCurrentLinkedAccountID() {
    platform::assertMainQueue();
    // An empty identifier counts as none and falls through to the token.
    if (auto current = defaults()->stringForKey(kCurrentContextIDKey); current && !current->empty()) return current;
    auto stored = currentICloudUbiquityToken();
    if (!stored) return std::nullopt;
    if (auto accountID = iCloudAccountIDForUbiquityToken(stored)) return accountID;
    // The keys are gone after this, so the next look-up answers none without a second alert.
    removeCurrentlyLinkediCloudAccountInfo();
    setICloudSettingActivated(false);
    ErrorManagement::displayCriticalErrorMessage(std::string(kNoMatchingContextMessage));
    return std::nullopt;
}

std::optional<platform::Bytes> ICloudContextUtils::currentICloudUbiquityToken() {
    return unarchivedToken(defaults()->objectForKey(kUbiquityTokenKey));
}

// Hands out the archive as stored, without decoding it; a missing value or one of another type
// gives none.
std::optional<platform::Bytes> ICloudContextUtils::currentiCloudUbiquityTokenData() {
    platform::Value stored = defaults()->objectForKey(kUbiquityTokenKey);
    if (const auto* data = stored.data()) return *data;
    return std::nullopt;
}

void ICloudContextUtils::registerCurrentiCloudUbiquityToken() {
    writeSynchronisedDefault(platform::Value(archivedToken(ubiquityIdentityToken())), kUbiquityTokenKey);
}

void ICloudContextUtils::registerCurrentiCloudAccountID(const std::string& accountID) {
    writeSynchronisedDefault(platform::Value(accountID), kCurrentContextIDKey);
}

// The registry stays, so the same account can still be recognised by its token later.
void ICloudContextUtils::removeCurrentlyLinkediCloudAccountInfo() {
    auto store = defaults();
    store->removeObjectForKey(kUbiquityTokenKey);
    store->removeObjectForKey(kCurrentContextIDKey);
    store->synchronize();
}

void ICloudContextUtils::unregisterCurrentlyLinkediCloudContext() {
    platform::assertMainQueue();
    auto store = openLinkedStore();
    platform::Value stored = defaults()->objectForKey(kUbiquityTokensKey);
    platform::Value::Dictionary registry;
    if (const auto* existing = stored.dictionary()) registry = *existing;
    // With no open store or no account on it, the registry is written back with its entries
    // unchanged.
    if (store && store->accountID()) registry.erase(*store->accountID());
    writeSynchronisedDefault(platform::Value(std::move(registry)), kUbiquityTokensKey);
}

bool ICloudContextUtils::hasiCloudAccountChanged() {
    auto current = ubiquityIdentityToken();
    auto stored = currentICloudUbiquityToken();
    return current && stored && *current != *stored;
}

void ICloudContextUtils::iCloudAccountHasChanged() {
    platform::assertMainQueue();
    setICloudSettingActivated(false);
    // Passing false keeps the account in the registry.
    deactivateiCloudWithUnregistering(false);
    present(notice("Notice", platform::NSLocalizedString("icloud_account_changed_detection_message")));
}

void ICloudContextUtils::deactivateiCloudWithUnregistering(bool unregister) {
    platform::assertMainQueue();
    // The store is looked up before the callback clears the keys that the look-up reads.
    RemoteLinkSupport::disconnectThen(openLinkedStore(), [unregister] { updatePreferencesForiCloudDeactivationWithUnregistering(unregister); });
}

void ICloudContextUtils::updatePreferencesForiCloudDeactivationWithUnregistering(bool unregister) {
    platform::assertMainQueue();
    // Must come before the link is cleared: afterwards no linked store could be found, and the
    // account would stay registered.
    if (unregister) unregisterCurrentlyLinkediCloudContext();
    removeCurrentlyLinkediCloudAccountInfo();
}

std::string ICloudContextUtils::removeWarningMessage() {
    return RemoteLinkSupport::fillPlaceholders(platform::NSLocalizedString(kUnlinkWarningKey), {kServiceWord, kServiceWord});
}

void ICloudContextUtils::proposeOptionsForiCloudDeactivationWithExistingCategoriesWithCancelBlock(
    std::function<void()> cancelBlock, std::function<void()> removeItemBlock, std::function<void()> keepItemBlock) {
    platform::assertMainQueue();
    // The keep block goes before the remove block here, the reverse of this method's own
    // parameters. All three blocks have the same type, so the compiler would not notice a swap.
    // openLinkedStore is passed as a function, not as its result.
    present(RemoteLinkSupport::unlinkOptions(
        removeWarningMessage(), [] { deactivateiCloudWithUnregistering(false); }, openLinkedStore, std::move(keepItemBlock),
        std::move(removeItemBlock), std::move(cancelBlock)));
}

void ICloudContextUtils::manageError(const std::optional<platform::Error>& error, const MessageCompletion& completion) {
    platform::assertMainQueue();
    // The setting and the link are cleared even when no completion is given.
    setICloudSettingActivated(false);
    removeCurrentlyLinkediCloudAccountInfo();
    if (!completion) return;
    // No error means that iCloud was simply unavailable, so the user gets advice on the settings.
    if (!error) return completion(false, platform::NSLocalizedString(kSettingsAdviceKey));
    DDLogError("iCloud Drive activation failed: {}\nCall stack: {}", error->localizedDescription(), RemoteLinkSupport::currentCallStack());
    completion(false, platform::NSLocalizedString(kDownloadFailureKey) + ": " + error->localizedDescription());
}

void ICloudContextUtils::manageiCloudAvailabilityAndAccountChange() {
    platform::assertMainQueue();
    if (!iCloudSettingActivated()) return;
    // Tested before the account change, because a signed-out account has no token to compare and
    // would count as unchanged.
    if (!isiCloudAvailable()) {
        manageError(std::nullopt, [](bool, const std::string& message) {
            present(notice("iCloud service isn't responding", message));
        });
        return;
    }
    if (hasiCloudAccountChanged()) iCloudAccountHasChanged();
}

}  // namespace kestrin
