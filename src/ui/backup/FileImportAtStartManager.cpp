/*
 * Offers the files waiting for import to the user and leads each kind to its own flow. The alert
 * sends a backup to the restore and other files to a category picker, whose choice triggers the
 * import, a confirmation and a refresh notification. The waiting files live in the shared
 * FileImportManager, so the steps here keep no state and look them up again when they run. The
 * sharing import is a separate entry that only opens its check screen.
 */
#include "ui/backup/FileImportAtStartManager.h"

#include "backup/FileImportManager.h"
#include "ui/backup/BackupImportManagement.h"
#include "items/CategoryInteractionController.h"
#include "items/TextFormat.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIStoryboard.h"
#include "common/DeviceUtil.h"
#include "ui/common/UIViewController+util.h"
#include "ui/edit/CategoryPickerTableViewController.h"
#include "ui/sharing/SharingImportStoryboard.h"

namespace kestrin {

// Builds the alert but does not present it; that is left to the caller. Null means there is no
// controller or nothing waits.
std::shared_ptr<platform::UIAlertController> FileImportAtStartManager::shouldImportDocumentInTempFolderOnViewController(
    const std::shared_ptr<platform::UIViewController>& controller, std::function<void()> restoreBackup) {
    auto manager = FileImportManager::defaultFileImport();
    if (!controller || !manager->containsFileToImport()) return nullptr;
    // A controller presents one other at a time, so whatever is open makes room for the alert,
    // without animation.
    if (controller->presentedViewController()) controller->dismissViewControllerAnimated(false);
    // On an iPad an action sheet needs a popover anchor, which is not set here, so an alert is
    // used there.
    const bool tablet =
        platform::UIDevice::currentDevice()->userInterfaceIdiom() == platform::UIUserInterfaceIdiom::Pad;
    auto alert = platform::UIAlertController::alertControllerWithTitle(
        manager->importDocumentPopUpMessage(), std::nullopt,
        tablet ? platform::UIAlertControllerStyle::Alert : platform::UIAlertControllerStyle::ActionSheet);
    std::weak_ptr<platform::UIViewController> weak = controller;
    // Decided when the alert is built, not when the button is tapped.
    const bool backup = manager->containsBackupFile();
    alert->addAction(platform::UIAlertAction::actionWithTitle(
        platform::NSLocalizedString(kImportTitle), platform::UIAlertActionStyle::Default,
        [weak, backup, restoreBackup](platform::UIAlertAction&) {
            // The caller's restore goes first and needs no living presenter. With a backup but no
            // restoreBackup, importBackupOnViewController runs; with other files, restoreBackup is
            // ignored even if given.
            if (backup && restoreBackup) return restoreBackup();
            auto presenter = weak.lock();
            if (!presenter) return;
            if (backup) importBackupOnViewController(presenter);
            else importFilesOnViewController(presenter);
        }));
    // Cancelling here calls clear() on the waiting files, hence the destructive style; giving up
    // the later password prompt does not.
    alert->addAction(platform::UIAlertAction::actionWithTitle(
        platform::NSLocalizedString(kCancelTitle), platform::UIAlertActionStyle::Destructive,
        [](platform::UIAlertAction&) { FileImportManager::defaultFileImport()->clear(); }));
    return alert;
}

void FileImportAtStartManager::importBackupOnViewController(const std::shared_ptr<platform::UIViewController>& controller) {
    // The backup keeps waiting while its key is asked: a prompt given up,
    // or a lock before the key is typed, leaves it to be offered again. Its
    // restore takes it out of the waiting folder.
    const auto file = FileImportManager::defaultFileImport()->waitingBackupFile();
    // The file is looked up at the tap, so it may be gone since the alert was built.
    if (!file || !controller) return;
    BackupImportManagement::importBackupWithURLFromController(*file, controller);
}

void FileImportAtStartManager::importFilesOnViewController(const std::shared_ptr<platform::UIViewController>& controller) {
    if (!controller) return;
    auto picker = CategoryPickerTableViewController::pickerController();
    if (!picker) return;
    std::weak_ptr<platform::UIViewController> weak = controller;
    // Runs once a category is chosen. The presenter is held weakly, so the import goes ahead
    // without it and only the confirmation is lost.
    picker->setSelectedBlock([weak](CategoryPickerTableViewController& chosenFrom,
                                    const CategoryPickerTableViewController::CategoryIC& category) {
        util::displayHUDIndicatorWithText(platform::NSLocalizedString(kImportingText), {});
        const auto names = FileImportManager::defaultFileImport()->importFilesInCategoryIC(category);
        // The import above has returned its names by now, so the HUD covers just that call.
        util::clearAllHUDInView(util::topView());
        // The confirmation waits for the picker to be gone.
        const std::string name = category ? category->localizedName().value_or("") : std::string();
        // The message is built now and captured by value, because the block runs after this one
        // has returned.
        auto confirm = [weak, message = importConfirmationMessage(name, names)] {
            if (auto presenter = weak.lock()) util::displayInformationMessage(*presenter, message);
        };
        // The picker is normally inside a navigation controller, which is then what has to be
        // dismissed; otherwise the picker dismisses itself.
        if (auto navigation = chosenFrom.navigationController()) navigation->dismissViewControllerAnimated(true, confirm);
        else chosenFrom.dismissViewControllerAnimated(true, confirm);
        // Posted without waiting for the dismissal to finish. The chosen category is the object,
        // null when there was none.
        platform::NSNotificationCenter::defaultCenter().postNotificationName(kRefreshDBNotification, category.get());
    });
    util::presentInNavControllerModalyFormSheetiPadFullScreeniPhoneViewController(*controller, picker, true);
}

std::string FileImportAtStartManager::importConfirmationMessage(const std::string& category,
                                                                const std::vector<std::string>& names) {
    if (names.empty()) return platform::NSLocalizedString(kNothingImportedText);
    std::string list;
    // The separator goes before every name but the first: "a.jpg" and "b.pdf" give "a.jpg, b.pdf".
    for (const auto& name : names) list += (list.empty() ? "" : ", ") + name;
    return TextFormat::fillFormat(platform::NSLocalizedString(kImportedFormat), {category, list});
}

bool FileImportAtStartManager::importSharingFileOnViewController(
    const std::shared_ptr<platform::UIViewController>& controller) {
    auto storyboard = platform::UIStoryboard::storyboardWithName(SharingImportStoryboard::kStoryboardName);
    auto check = storyboard
                     ? storyboard->instantiateViewControllerWithIdentifier(SharingImportStoryboard::kCheckImportIdentifier)
                     : nullptr;
    // A missing storyboard also ends here, as it leaves check null. False means nothing was
    // presented; true means the presentation was begun, not that anything was imported.
    if (!check || !controller) return false;
    auto navigation = std::make_shared<platform::UINavigationController>(check);
    // The style has to be set before presenting to take effect: a form sheet on an iPad, the full
    // screen elsewhere.
    if (DeviceUtil::isCurrentDeviceiPad()) {
        navigation->setModalPresentationStyle(platform::UIModalPresentationStyle::FormSheet);
        navigation->setModalTransitionStyle(platform::UIModalTransitionStyle::CrossDissolve);
    } else {
        navigation->setModalPresentationStyle(platform::UIModalPresentationStyle::FullScreen);
    }
    controller->presentViewController(navigation, true);
    return true;
}

}  // namespace kestrin
