// The extension's build of the fingerprint service: it reads the passcode
// that the app sealed in the shared keychain group, takes the switch from the
// shared defaults and never writes a keychain item or a default.
#include "auth/TouchIDManager.h"

#include <atomic>

#include "auth/TouchIDPasswordSeal.h"
#include "auth/TouchIDPrompt.h"
#include "crypto/SecureBytes.h"
#include "extension/ExtensionSharedPreferencesManager.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSBundle.h"
#include "platform/log/DDLog.h"
#include "platform/security/Keychain.h"
#include "platform/security/LAContext.h"
#include "store/ErrorManagement.h"

namespace kestrin {

namespace {

using platform::Keychain;
using platform::KeychainItem;
using platform::KeychainQuery;

std::atomic<bool>& popUpOpen() {
    static std::atomic<bool> open{false};
    return open;
}

// The extension's bundle is not the app's: the item is found through the
// keychain groups the extension shares with the app, not named here.
KeychainQuery itemQuery(const char* service, const std::shared_ptr<const platform::LAContext>& context) {
    KeychainQuery q;
    q.service = service;
    q.authenticationContext = context;
    return q;
}

bool refused(const char* what) {
    DDLogWarn("The extension does not change the fingerprint settings ({})", what);
    return false;
}

}  // namespace

bool TouchIDManager::isTouchIDAvailable() {
    platform::LAContext context;
    return context.canEvaluatePolicy(platform::LAPolicyDeviceOwnerAuthenticationWithBiometrics, nullptr);
}

bool TouchIDManager::isTouchIDActivated() { return extension::ExtensionSharedPreferencesManager::sharedPreferenceUseTouchID(); }

bool TouchIDManager::isTouchIDAllowedToBeUsed() { return isPasswordIntoKeychain(); }

bool TouchIDManager::activateTouchIDWithPassword(const std::string&) { return refused("activate"); }

bool TouchIDManager::deactivateTouchID() { return refused("deactivate"); }

bool TouchIDManager::savePassword(const std::string&) { return refused("save"); }

bool TouchIDManager::removePasswordFromKeychain() { return refused("remove"); }

std::optional<std::string> TouchIDManager::getPassword(const std::shared_ptr<const platform::LAContext>& matchedContext) {
    if (!isTouchIDAvailable() || !matchedContext || !matchedContext->hasMatched()) return std::nullopt;
    KeychainItem item;
    if (Keychain::SecItemCopyMatching(itemQuery(kService, matchedContext), &item) != platform::errSecSuccess)
        return std::nullopt;
    std::optional<SecureBytes> passcode;
    if (!item.requiresBiometry) {
        // The older form, sealed with the device identifier the app shares.
        passcode = TouchIDPasswordSeal::unsealOlderForm(
            item.data, extension::ExtensionSharedPreferencesManager::sharedPreferenceDeviceID().value_or(""));
    } else {
        KeychainItem keyItem;
        if (Keychain::SecItemCopyMatching(itemQuery(kKeyService, matchedContext), &keyItem) == platform::errSecSuccess)
            passcode = TouchIDPasswordSeal::unseal(item.data, keyItem.data);
        secureZero(keyItem.data.data(), keyItem.data.size());
    }
    secureZero(item.data.data(), item.data.size());
    if (!passcode) return std::nullopt;
    return passcode->toString();
}

bool TouchIDManager::isPasswordIntoKeychain() {
    KeychainQuery q = itemQuery(kService, nullptr);
    q.returnData = false;
    return Keychain::SecItemCopyMatching(q, nullptr) == platform::errSecSuccess;
}

bool TouchIDManager::isPopUpOpen() { return popUpOpen().load(); }

void TouchIDManager::promptTouchIDWithBlock(SuccessBlock success, FailureBlock failure) {
    TouchIDPrompt::prompt(
        popUpOpen(), [](const std::shared_ptr<const platform::LAContext>& matched) { return getPassword(matched); },
        std::move(success), std::move(failure));
}

}  // namespace kestrin
