/*
 * Keeps a few settings in the app group's defaults suite. The text settings share readText and
 * writeText, while the auto-destruction flag uses the suite directly. Each call asks for the suite
 * again, so no state is held here. A failed write to disk is only logged; the setters return
 * nothing, so their callers do not learn of it.
 */
#include "shell/ExtensionSharedPreferencesManager.h"

#include "common/ExtensionSharedNames.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/log/DDLog.h"
#include "store/EncFileManagement.h"

namespace kestrin {

namespace {

std::shared_ptr<platform::NSUserDefaults> sharedSuite() {
    return platform::NSUserDefaults::suite(EncFileManagement::kAppGroupIdentifier);
}

std::optional<std::string> readText(const char* key) { return sharedSuite()->stringForKey(key); }

// Removing the key for nullopt keeps "not set" apart from an empty text, which is stored as it is.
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
    return readText(kExtensionPasswordTypeKey);
}

void ExtensionSharedPreferencesManager::setSharedPreferencePasswordType(const std::optional<std::string>& passwordType) {
    writeText(passwordType, kExtensionPasswordTypeKey);
}

std::optional<std::string> ExtensionSharedPreferencesManager::sharedPreferenceDeviceID() {
    return readText(kExtensionDeviceIDKey);
}

void ExtensionSharedPreferencesManager::setSharedPreferenceDeviceID(const std::optional<std::string>& deviceID) {
    writeText(deviceID, kExtensionDeviceIDKey);
}

std::string ExtensionSharedPreferencesManager::sharedPreferenceLastBackground() {
    std::optional<std::string> name = readText(kExtensionLastBackgroundKey);
    // An empty stored name counts as missing, so the caller gets a usable name in both cases.
    return name && !name->empty() ? *name : std::string(kExtensionDefaultBackground);
}

bool ExtensionSharedPreferencesManager::sharedPreferenceAutoDestruction() {
    // Falls back to false, so erasing stays off until it has been switched on.
    return sharedSuite()->objectForKey(kExtensionAutoDestructionKey).boolOr(false);
}

void ExtensionSharedPreferencesManager::setSharedPreferenceAutoDestruction(bool on) {
    auto suite = sharedSuite();
    // A flag that already has this value costs neither a change to the suite nor a write to disk.
    if (suite->objectForKey(kExtensionAutoDestructionKey).boolean() == on) return;
    suite->setBool(on, kExtensionAutoDestructionKey);
    if (!suite->synchronize()) {
        DDLogError("The shared preferences could not be written ({})", kExtensionAutoDestructionKey);
    }
}

void ExtensionSharedPreferencesManager::setSharedPreferenceLastBackground(const std::optional<std::string>& imageName) {
    writeText(imageName, kExtensionLastBackgroundKey);
}

}  // namespace kestrin
