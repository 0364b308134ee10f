/*
 * Carries a handed-over backup into the workflow by driving its own screens: the welcome's segue
 * if the welcome is on top, then the restore choice's import. Both steps go by the type of the top
 * screen.
 */
#include "shell/FirstLaunchHandedBackup.h"

#include "platform/uikit/UINavigationController.h"
#include "shell/RestoreDataController.h"
#include "shell/WelcomController.h"

namespace kestrin {

bool FirstLaunchHandedBackup::isAtWelcome(platform::UINavigationController& workflow) {
    auto top = workflow.topViewController();
    return std::dynamic_pointer_cast<WelcomController>(top) || std::dynamic_pointer_cast<RestoreDataController>(top);
}

void FirstLaunchHandedBackup::restoreInWorkflow(const std::shared_ptr<platform::UINavigationController>& workflow) {
    if (!workflow || !isAtWelcome(*workflow)) return;
    if (auto welcome = std::dynamic_pointer_cast<WelcomController>(workflow->topViewController())) {
        // The welcome's own answer: it marks the installer's user as an existing one.
        welcome->performSegueWithIdentifier(WelcomController::kExistingUserSegue,
                                            std::static_pointer_cast<platform::UIViewController>(welcome));
    }
    // The top screen is read again because the segue may just have changed it. A workflow already
    // at the restore choice skips the segue and comes straight here.
    auto choice = std::dynamic_pointer_cast<RestoreDataController>(workflow->topViewController());
    if (choice) choice->importABackup(RestoreDataController::BackupSource::Handed);
}

}  // namespace kestrin
