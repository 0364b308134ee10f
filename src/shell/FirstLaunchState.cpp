/*
 * Repairs the first-launch flag from the vault's own state, and leaves it alone when it is already
 * set or no vault is installed.
 */
#include "shell/FirstLaunchState.h"

#include "platform/foundation/NSUserDefaults.h"
#include "platform/log/DDLog.h"
#include "common/DoorNotifications.h"
#include "store/VaultInstallation.h"

namespace kestrin {

bool FirstLaunchState::restoreForInstalledVault() {
    auto defaults = platform::NSUserDefaults::standardUserDefaults();
    if (defaults->boolForKey(kIsNotFirstLaunchKey) || !VaultInstallation::isInstalled()) return false;
    DDLogWarn("The user defaults did not record the finished installation of the vault in place: set back");
    defaults->setBool(true, kIsNotFirstLaunchKey);
    // Written out at once, so the repair does not wait for a later save.
    defaults->synchronize();
    return true;
}

}  // namespace kestrin
