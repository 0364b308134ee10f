#include "backup/RestoredStoreUpgrade.h"

#include "platform/dispatch/MainQueueCheck.h"
#include "platform/log/DDLog.h"
#include "store/ContextManagement+Upgrade_iCloud2.h"
#include "store/ContextObject.h"

namespace kestrin {

bool RestoredStoreUpgrade::bringToCurrentLayout(const std::shared_ptr<ContextObject>& restored) {
    platform::assertMainQueue();
    if (!restored) return false;
    if (!Upgrade_iCloud2::contextNeedUpgrade(*restored)) return true;
    // A restored store is never an iCloud Drive store: it has no key records to write as files.
    if (Upgrade_iCloud2::upgradeContext(restored, true, {})) return true;
    DDLogError("restore: the restored store could not be brought whole to the current layout");
    return false;
}

}  // namespace kestrin
