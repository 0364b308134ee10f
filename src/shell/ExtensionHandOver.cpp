/*
 * Implements the hand-over by passing each call on to the shared group and preferences managers,
 * and by recording the unlock time. The object holds no state. Each of its three calls also copies
 * the auto-destruction switch afresh.
 */
#include "shell/ExtensionHandOver.h"

#include "auth/AppUnlockMark.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NSUserDefaults.h"
#include "settings/SettingsKeys.h"
#include "shell/ExtensionSharedGroupManager.h"
#include "shell/ExtensionSharedPreferencesManager.h"

namespace kestrin {

namespace {

// The switch is set in the app's own defaults; the extension reads the copy.
void shareAutoDestruction() {
    // Copies the value of this moment; a later change of the switch is carried over by the next
    // call that comes through here.
    ExtensionSharedPreferencesManager::setSharedPreferenceAutoDestruction(
        platform::NSUserDefaults::standardUserDefaults()->boolForKey(kSecurityAutodestructKey));
}

class AppExtensionHandOver final : public ExtensionHandOver {
public:
    void exportAllItemsDictionaryForExtension() override {
        ExtensionSharedGroupManager::exportAllItemsDictionaryForExtension();
        shareAutoDestruction();
    }
    void setSharedPreferences(const std::string& passwordType, const std::string& deviceID) override {
        ExtensionSharedPreferencesManager::setSharedPreferencePasswordType(passwordType);
        ExtensionSharedPreferencesManager::setSharedPreferenceDeviceID(deviceID);
        shareAutoDestruction();
    }
    void mainVaultDidUnlock() override {
        shareAutoDestruction();
        // The time is taken here and not passed in, so the call belongs right at the unlock.
        AppUnlockMark::record(platform::Clock::now());
    }
};

}  // namespace

std::shared_ptr<ExtensionHandOver> ExtensionHandOver::makeForApp() { return std::make_shared<AppExtensionHandOver>(); }

}  // namespace kestrin
