/*
 * Wipes the app's data in two stages: the stores first, through ContextManagement, and then, in
 * its completion, the keychain items and the app group's file and defaults. Each step returns
 * whether it succeeded, and the caller gets the combined result.
 */
#include "auth/AppDataEraser.h"

#include "auth/TouchIDManager.h"
#include "crypto/MainPasswordRecovery.h"
#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/log/DDLog.h"
#include "platform/security/Keychain.h"
#include "store/ContextManagement.h"
#include "store/EncFileManagement.h"
#include "store/Vault.h"

namespace kestrin {
namespace {

bool eraseKeychainItems() {
    bool ok = true;
    for (const char* service : {TouchIDManager::kService, TouchIDManager::kKeyService, MainPasswordRecovery::kService,
                                AppDataEraser::kLegacyKeychainService}) {
        // The query names only a service, so the items of all accounts under it match.
        platform::KeychainQuery query;
        query.service = service;
        const platform::OSStatus status = platform::Keychain::SecItemDelete(query);
        // An item that is not found counts as removed, so a feature that was never used, or a
        // second wipe after a partial one, does not turn the result to NO.
        if (status != platform::errSecSuccess && status != platform::errSecItemNotFound) {
            DDLogError("The keychain items of {} could not be removed: {}", service, status);
            ok = false;
        }
    }
    return ok;
}

bool eraseSharedContainer() {
    bool ok = true;
    const auto data = platform::DeviceFolder::appGroupContainer(EncFileManagement::kAppGroupIdentifier) /
                      AppDataEraser::kSharedDataFileName;
    platform::Error error;
    // The existence check comes first so that an absent file is not reported as a failed removal.
    if (platform::NSFileManager::fileExistsAtPath(data) && !platform::NSFileManager::removeItemAtPath(data, &error)) {
        DDLogError("The shared data file could not be removed: {}", error.localizedDescription());
        ok = false;
    }
    platform::NSUserDefaults::removePersistentDomainForName(EncFileManagement::kAppGroupIdentifier);
    if (!platform::NSUserDefaults::suite(EncFileManagement::kAppGroupIdentifier)->synchronize()) ok = false;
    return ok;
}

}  // namespace

void AppDataEraser::eraseAllWithCompletion(std::function<void(bool)> completion) {
    // Self-destruction erases the device's vault: the app's stores.
    const auto stores = Vault::app()->stores();
    ContextManagement::removeAllInformationWithCompletion(
        *stores, [completion = std::move(completion)](bool storesErased) {
            // Both results are taken before they are combined: with the calls inside the &&
            // expression, a failed store wipe would skip them and leave the keychain and the
            // shared data in place.
            const bool keychainErased = eraseKeychainItems();
            const bool sharedErased = eraseSharedContainer();
            if (completion) completion(storesErased && keychainErased && sharedErased);
        });
}

}  // namespace kestrin
