/*
 * Observes two notifications from construction on and answers each by exporting the items again.
 * The constructor keeps the observer tokens in the object, while the export itself is static and
 * uses none of its state.
 */
#include "shell/ExtensionSharedFileRefresher.h"

#include "common/DoorNotifications.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/log/DDLog.h"
#include "shell/ExtensionSharedGroupManager.h"
#include "store/AuthenticationManagement.h"
#include "store/ErrorManagement.h"
#include "ui/category/CreateCategoryViewController.h"

namespace kestrin {

ExtensionSharedFileRefresher::ExtensionSharedFileRefresher() {
    auto& center = platform::NSNotificationCenter::defaultCenter();
    for (const char* name : {AuthenticationManagement::kApplicationDidLockNotification,
                             CreateCategoryViewController::kCategoryProtectionChangedNotification}) {
        // The block captures nothing and calls a static method, so it holds no pointer to this
        // object that could dangle.
        observers_.push_back(
            center.addObserverForName(name, nullptr, [](const platform::NSNotification&) { refreshIfInstalled(); }));
    }
}

// False has two meanings, a first launch not finished and a failed export; the second is also
// reported to ErrorManagement.
bool ExtensionSharedFileRefresher::refreshIfInstalled() {
    // Before the first installation ends there is no vault to offer.
    if (!platform::NSUserDefaults::standardUserDefaults()->boolForKey(kIsNotFirstLaunchKey)) return false;
    platform::Error error;
    if (!ExtensionSharedGroupManager::exportAllItemsDictionaryForExtension(&error)) {
        ErrorManagement::silentCriticalError(error, "extension shared file");
        return false;
    }
    return true;
}

}  // namespace kestrin
