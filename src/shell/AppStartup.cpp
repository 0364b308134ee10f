#include "shell/AppStartup.h"

#include "items/ItemICFactory.h"
#include "items/ItemInterationController.h"
#include "platform/foundation/DeviceFolder.h"
#include "store/ContextManagement.h"
#include "store/NSURL+file_information.h"
#include "store/NSURL+file_structure.h"
#include "sync/cloudkit/CloudKitAccountSpaceManager.h"
#include "ui/cards/ItemInterationController+ExportAsPDF.h"

namespace kestrin {

void AppStartup::startKestrinComponents() {
    ItemInterationController::clearAllFilesNotEncryptedOnDisk();
    // Cards exported as PDF for the activity sheet hold the card's values in
    // clear; a run that ended before handing them on leaves them behind.
    const auto cardExports = platform::DeviceFolder::tmp() / ExportAsPDF::kCardExportFolder;
    if (file_information::fileExist(cardExports)) file_structure::removeFileContent(cardExports);
    ContextManagement::sharedInstance()->startAllDB();
    ItemICFactory::setItemCreatedIsTooBigForCloudKitWarning(
        [] { CloudKitAccountSpaceManager::itemCreatedIsTooBigForCloudKit(); });
}

}  // namespace kestrin
