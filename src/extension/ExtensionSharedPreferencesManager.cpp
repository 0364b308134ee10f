#include "extension/ExtensionSharedPreferencesManager.h"

#include "platform/foundation/NSUserDefaults.h"
#include "store/EncFileManagement.h"

namespace kestrin::extension {

namespace {

std::shared_ptr<platform::NSUserDefaults> sharedSuite() {
    return platform::NSUserDefaults::suite(EncFileManagement::kAppGroupIdentifier);
}

}  // namespace

std::optional<std::string> ExtensionSharedPreferencesManager::sharedPreferencePasswordType() {
    return sharedSuite()->stringForKey(kPasswordTypeKey);
}

std::optional<std::string> ExtensionSharedPreferencesManager::sharedPreferenceDeviceID() {
    return sharedSuite()->stringForKey(kDeviceIDKey);
}

std::string ExtensionSharedPreferencesManager::sharedPreferenceLastBackground() {
    std::optional<std::string> name = sharedSuite()->stringForKey(kLastBackgroundKey);
    return name && !name->empty() ? *name : std::string(kDefaultBackground);
}

bool ExtensionSharedPreferencesManager::sharedPreferenceUseTouchID() {
    return sharedSuite()->objectForKey(kUseTouchIDKey).boolOr(false);
}

bool ExtensionSharedPreferencesManager::sharedPreferenceAutoDestruction() {
    return sharedSuite()->objectForKey(kAutoDestructionKey).boolOr(false);
}

}  // namespace kestrin::extension
