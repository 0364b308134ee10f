#include "shell/AppStartup.h"

#include "items/ItemICFactory.h"
#include "items/ItemInterationController.h"
#include "store/ContextManagement.h"
#include "sync/cloudkit/CloudKitAccountSpaceManager.h"

namespace kestrin {

void AppStartup::startKestrinComponents() {
    ItemInterationController::clearAllFilesNotEncryptedOnDisk();
    ContextManagement::sharedInstance()->startAllDB();
    ItemICFactory::setItemCreatedIsTooBigForCloudKitWarning(
        [] { CloudKitAccountSpaceManager::itemCreatedIsTooBigForCloudKit(); });
}

}  // namespace kestrin
