#include "shell/ExtensionSharedPreferencesManager.h"

#include "platform/foundation/NSUserDefaults.h"
#include "platform/log/DDLog.h"
#include "store/EncFileManagement.h"

namespace kestrin {

namespace {

std::shared_ptr<platform::NSUserDefaults> sharedSuite() {
    return platform::NSUserDefaults::suite(EncFileManagement::kAppGroupIdentifier);
}

std::optional<std::string> readText(const char* key) { return sharedSuite()->stringForKey(key); }

void writeText(const std::optional<std::string>& value, const char* key) {
    auto suite = sharedSuite();
    if (value) {
        suite->setObject(platform::Value(*value), key);
    } else {
        suite->removeObjectForKey(key);
    }
    if (!suite->synchronize()) DDLogError("The shared preferences could not be written ({})", key);
}

}  // namespace

std::optional<std::string> ExtensionSharedPreferencesManager::sharedPreferencePasswordType() {
    return readText(kPasswordTypeKey);
}

void ExtensionSharedPreferencesManager::setSharedPreferencePasswordType(const std::optional<std::string>& passwordType) {
    writeText(passwordType, kPasswordTypeKey);
}

std::optional<std::string> ExtensionSharedPreferencesManager::sharedPreferenceDeviceID() {
    return readText(kDeviceIDKey);
}

void ExtensionSharedPreferencesManager::setSharedPreferenceDeviceID(const std::optional<std::string>& deviceID) {
    writeText(deviceID, kDeviceIDKey);
}

std::string ExtensionSharedPreferencesManager::sharedPreferenceLastBackground() {
    std::optional<std::string> name = readText(kLastBackgroundKey);
    return name && !name->empty() ? *name : std::string(kDefaultBackground);
}

bool ExtensionSharedPreferencesManager::sharedPreferenceAutoDestruction() {
    return sharedSuite()->objectForKey(kAutoDestructionKey).boolOr(false);
}

void ExtensionSharedPreferencesManager::setSharedPreferenceAutoDestruction(bool on) {
    auto suite = sharedSuite();
    if (suite->objectForKey(kAutoDestructionKey).boolean() == on) return;
    suite->setBool(on, kAutoDestructionKey);
    if (!suite->synchronize()) DDLogError("The shared preferences could not be written ({})", kAutoDestructionKey);
}

void ExtensionSharedPreferencesManager::setSharedPreferenceLastBackground(const std::optional<std::string>& imageName) {
    writeText(imageName, kLastBackgroundKey);
}

}  // namespace kestrin
