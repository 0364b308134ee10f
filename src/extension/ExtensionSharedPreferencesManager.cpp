/*
 * Looks up the shared settings in the app group's defaults suite, asking for the suite again on
 * each call and holding no value between calls.
 */
#include "extension/ExtensionSharedPreferencesManager.h"

#include "auth/TouchIDManager.h"
#include "common/ExtensionSharedNames.h"
#include "platform/foundation/NSUserDefaults.h"
#include "store/EncFileManagement.h"

namespace kestrin::extension {

namespace {

std::shared_ptr<platform::NSUserDefaults> sharedSuite() {
    // The suite's name is the same app-group identifier that locates the container of the shared
    // file.
    return platform::NSUserDefaults::suite(EncFileManagement::kAppGroupIdentifier);
}

}  // namespace

std::optional<std::string> ExtensionSharedPreferencesManager::sharedPreferencePasswordType() {
    return sharedSuite()->stringForKey(kExtensionPasswordTypeKey);
}

std::optional<std::string> ExtensionSharedPreferencesManager::sharedPreferenceDeviceID() {
    // This text salts the master key in isPasswordGood and unseals the older form of the keychain
    // passcode, so both depend on it unchanged.
    return sharedSuite()->stringForKey(kExtensionDeviceIDKey);
}

std::string ExtensionSharedPreferencesManager::sharedPreferenceLastBackground() {
    std::optional<std::string> name = sharedSuite()->stringForKey(kExtensionLastBackgroundKey);
    return name && !name->empty() ? *name : std::string(kExtensionDefaultBackground);
}

bool ExtensionSharedPreferencesManager::sharedPreferenceUseTouchID() {
    // A switch that is not stored reads as off.
    return sharedSuite()->objectForKey(TouchIDManager::kUseTouchIDKey).boolOr(false);
}

bool ExtensionSharedPreferencesManager::sharedPreferenceAutoDestruction() {
    return sharedSuite()->objectForKey(kExtensionAutoDestructionKey).boolOr(false);
}

}  // namespace kestrin::extension
