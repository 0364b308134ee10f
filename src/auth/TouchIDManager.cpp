/*
 * Keeps the passcode in the keychain as two entries that require biometry: the sealed passcode
 * under one service and the key that opens it under another, so a read needs both. Saving clears
 * both services, then adds the key and after it the passcode. Reading unseals with the stored key,
 * and passes an entry still in the older form through savePassword to renew it. The on/off switch
 * is held apart from the entries, in the user defaults, so callers ask about each separately.
 */
#include "auth/TouchIDManager.h"

#include <atomic>

#include "auth/TouchIDPasswordSeal.h"
#include "auth/TouchIDPrompt.h"
#include "common/NSDate+Formatter.h"
#include "crypto/CryptoHelper.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/log/DDLog.h"
#include "platform/security/Keychain.h"
#include "platform/security/LAContext.h"
#include "store/EncFileManagement.h"
#include "store/ErrorManagement.h"

namespace kestrin {
namespace {

using platform::Keychain;
using platform::KeychainItem;
using platform::KeychainQuery;

// One flag serves both isPopUpOpen and the prompt, which receives it by reference. Being atomic,
// it can be read without a lock from another thread.
std::atomic<bool>& popUpOpen() {
    static std::atomic<bool> open{false};
    return open;
}

KeychainQuery itemQuery(const char* service, const std::shared_ptr<const platform::LAContext>& context) {
    KeychainQuery q;
    q.service = service;
    q.accessGroup = TouchIDManager::kAccessGroup;
    q.authenticationContext = context;
    return q;
}

void setSwitch(bool on) {
    // The switch goes to both stores: isTouchIDActivated reads the standard defaults, and the app
    // group suite is the one that other processes of the group can read.
    for (const auto& defaults : {platform::NSUserDefaults::standardUserDefaults(),
                                 platform::NSUserDefaults::suite(EncFileManagement::kAppGroupIdentifier)}) {
        defaults->setBool(on, TouchIDManager::kUseTouchIDKey);
        defaults->synchronize();
    }
}

// Deletes every item of the service; YES when none is left.
bool deleteService(const char* service, bool* removed) {
    // Unlike itemQuery, this sets neither account nor access group, so entries are selected by
    // their service alone.
    KeychainQuery q;
    q.service = service;
    const platform::OSStatus status = Keychain::SecItemDelete(q);
    if (status == platform::errSecSuccess) *removed = true;
    // Finding nothing counts as success, since the aim is an empty service. `removed` is only ever
    // raised, never cleared, so one flag can gather the outcome of several calls.
    if (status != platform::errSecSuccess && status != platform::errSecItemNotFound) {
        DDLogError("Error removing password from Keychain. OSStatus: {}", status);
        return false;
    }
    return true;
}

}  // namespace

bool TouchIDManager::isTouchIDAvailable() {
    platform::LAContext context;
    // The policy asks for biometrics alone, so a device that has only a passcode does not qualify.
    // The reason for a refusal is not requested.
    return context.canEvaluatePolicy(platform::LAPolicyDeviceOwnerAuthenticationWithBiometrics, nullptr);
}

bool TouchIDManager::isTouchIDActivated() {
    return platform::NSUserDefaults::standardUserDefaults()->objectForKey(kUseTouchIDKey).boolOr(false);
}

// Decided by the presence of the sealed entry, not by the switch.
bool TouchIDManager::isTouchIDAllowedToBeUsed() { return isPasswordIntoKeychain(); }

bool TouchIDManager::activateTouchIDWithPassword(const std::string& password) {
    setSwitch(true);
    return savePassword(password);
}

bool TouchIDManager::deactivateTouchID() {
    setSwitch(false);
    // The result speaks only for the keychain; the switch is off either way.
    return removePasswordFromKeychain();
}

bool TouchIDManager::savePassword(const std::string& password) {
    DDLogInfo("TouchID: savePasswordIntoTouchIDProtectedKeychain");
    if (!isTouchIDAvailable()) {
        DDLogWarn("Try to save password in keychain while no touch ID is available!");
        return false;
    }
    // The old entries must go first, because the keychain refuses to add a second item with the
    // same service and account. From here on the earlier passcode is gone, so a later failure
    // leaves none saved.
    if (!removePasswordFromKeychain()) return false;
    auto key = TouchIDPasswordSeal::newKey();
    if (!key) {
        DDLogError("Can't create the sealing key of the Touch ID item");
        return false;
    }
    auto sealed = TouchIDPasswordSeal::seal(password, key->span());
    if (!sealed) {
        DDLogError("Can't seal the Touch ID item");
        return false;
    }
    KeychainItem keyItem;
    keyItem.service = kKeyService;
    keyItem.account = kPasscodeAccount;
    keyItem.accessGroup = kAccessGroup;
    // With this class the entry is readable only while the device is unlocked and has a passcode
    // set, and it does not move to another device.
    keyItem.accessible = platform::kSecAttrAccessibleWhenPasscodeSetThisDeviceOnly;
    keyItem.requiresBiometry = true;
    keyItem.data = platform::Bytes(key->span().begin(), key->span().end());
    // The passcode entry takes over account, group and protection from the key entry, so both are
    // readable under the same conditions; only service and data differ.
    KeychainItem item = keyItem;
    item.service = kService;
    item.data = std::move(*sealed);

    platform::OSStatus status = Keychain::SecItemAdd(keyItem);
    secureZero(keyItem.data.data(), keyItem.data.size());
    // The key goes in first. isPasswordIntoKeychain looks for the passcode entry, which therefore
    // appears only once its key is in place.
    if (status == platform::errSecSuccess) status = Keychain::SecItemAdd(item);
    if (status != platform::errSecSuccess) {
        DDLogError("Error saving password into Keychain. Status: {}", status);
        // If the key was added but the passcode was refused, this takes the lone key out again.
        // That counts as a removal, so the removal notification is posted as well.
        removePasswordFromKeychain();
        return false;
    }
    DDLogInfo("Password saved successfully.");
    auto defaults = platform::NSUserDefaults::standardUserDefaults();
    // Written only after both additions succeeded; removePasswordFromKeychain deletes it, so a
    // save that fails after that step leaves no date behind.
    defaults->setObject(platform::Value(Formatter::universalDateString(platform::Date::now())), kLastStoredKey);
    defaults->synchronize();
    DDLogInfo("TouchID, END OF: savePasswordIntoTouchIDProtectedKeychain");
    return true;
}

std::optional<std::string> TouchIDManager::getPassword(const std::shared_ptr<const platform::LAContext>& matchedContext) {
    DDLogInfo("TouchID: getTouchIDProtectedPassword");
    if (!isTouchIDAvailable()) {
        DDLogWarn("Try to get password from keychain while no touch ID is available!");
        return std::nullopt;
    }
    KeychainItem item;
    // Handing over the context lets the keychain accept a match already made on it instead of
    // asking for another.
    const platform::OSStatus status = Keychain::SecItemCopyMatching(itemQuery(kService, matchedContext), &item);
    DDLogInfo("Getting Keychain password status: {}", status);
    if (status != platform::errSecSuccess) return std::nullopt;

    std::optional<SecureBytes> passcode;
    if (!item.requiresBiometry) {
        // The older form: sealed with the device identifier and readable
        // without a match. It is sealed again in the current form, and only
        // once a fingerprint matched.
        if (!matchedContext || !matchedContext->hasMatched()) return std::nullopt;
        passcode = TouchIDPasswordSeal::unsealOlderForm(item.data, CryptoHelper::getDeviceID());
        if (passcode) {
            std::string text = passcode->toString();
            // A failed rewrite is only logged, because the passcode is already in hand and is
            // still returned to the caller. The rewrite deletes the old entry on its way, so
            // observers of the removal notification can hear it during a read.
            if (!savePassword(text)) DDLogError("The Touch ID item could not be rewritten in the current form");
            secureZero(text.data(), text.size());
        }
    } else {
        KeychainItem keyItem;
        // The sealed passcode cannot be opened without its key, so a missing or refused key is
        // reported as no passcode.
        if (Keychain::SecItemCopyMatching(itemQuery(kKeyService, matchedContext), &keyItem) != platform::errSecSuccess)
            return std::nullopt;
        passcode = TouchIDPasswordSeal::unseal(item.data, keyItem.data);
        secureZero(keyItem.data.data(), keyItem.data.size());
    }
    secureZero(item.data.data(), item.data.size());
    DDLogInfo("TouchID, END OF: getTouchIDProtectedPassword");
    if (!passcode) return std::nullopt;
    return passcode->toString();
}

bool TouchIDManager::isPasswordIntoKeychain() {
    KeychainQuery q = itemQuery(kService, nullptr);
    // Only existence matters here, so no data is requested and no authentication context is given.
    q.returnData = false;
    const platform::OSStatus status = Keychain::SecItemCopyMatching(q, nullptr);
    DDLogInfo("Testing existence of Keychain password status: {}", status);
    return status == platform::errSecSuccess;
}

bool TouchIDManager::removePasswordFromKeychain() {
    auto defaults = platform::NSUserDefaults::standardUserDefaults();
    defaults->removeObjectForKey(kLastStoredKey);
    defaults->synchronize();
    bool removed = false;
    // Both entries are deleted, whatever became of the first.
    const bool serviceDeleted = deleteService(kService, &removed);
    const bool keyDeleted = deleteService(kKeyService, &removed);
    const bool ok = serviceDeleted && keyDeleted;
    // Either deletion raises the flag, so one notification covers both entries and is posted even
    // when the other deletion failed. When there was nothing to delete, observers hear nothing.
    if (removed) {
        DDLogInfo("Password removed successfully.");
        platform::NSNotificationCenter::defaultCenter().postNotificationName(kPasswordRemovedNotification);
    }
    DDLogInfo("TouchID, END OF: removePasswordFromKeychain");
    return ok;
}

bool TouchIDManager::isPopUpOpen() { return popUpOpen().load(); }

void TouchIDManager::promptTouchIDWithBlock(SuccessBlock success, FailureBlock failure) {
    // getPassword is passed as the reader, so the context that matched in the prompt is the one
    // used for the keychain.
    TouchIDPrompt::prompt(
        popUpOpen(), [](const std::shared_ptr<const platform::LAContext>& matched) { return getPassword(matched); },
        std::move(success), std::move(failure));
}

}  // namespace kestrin
