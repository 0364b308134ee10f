/*
 * Opens backup files that come from outside and forwards automatic backups to the shared
 * AutomaticBackupRun. A file is sorted by its extension: one kind goes straight to a password
 * prompt, the other first has its header read asynchronously and gets a prompt built from the
 * header's fields. Both ways end in presentPrompt, which sets up the login screen and presents it.
 * The class keeps no state of its own; what must last through the header read is captured by the
 * callback.
 */
#include "ui/backup/BackupImportManagement.h"

#include "backup/AutomaticBackupRun.h"
#include "backup/ImportExportUtil.h"
#include "ui/backup/BackupAuthenticationViewController.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UINavigationController.h"
#include "crypto/PasswordTypes.h"
#include "settings/TimePickerModel.h"
#include "store/EncFileManagement.h"
#include "store/NSURL+file_structure.h"
#include "ui/common/UIViewController+util.h"

namespace kestrin {

namespace {

// A header field as text: written as text, or as UTF-8 bytes.
std::string headerText(const platform::Value::Dictionary& header, const char* key) {
    const auto found = header.find(key);
    if (found == header.end()) return {};
    if (const auto* text = found->second.string()) return *text;
    // Copies the bytes as they are, without checking that they form valid UTF-8.
    if (const auto* bytes = found->second.data()) return std::string(bytes->begin(), bytes->end());
    return {};
}

void showUnableToOpen(platform::UIViewController& controller) {
    auto alert = platform::UIAlertController::alertControllerWithTitle(
        platform::NSLocalizedString(BackupImportManagement::kNoticeTitle),
        platform::NSLocalizedString(BackupImportManagement::kUnableToOpenMessage),
        platform::UIAlertControllerStyle::Alert);
    alert->addAction(platform::UIAlertAction::actionWithTitle(platform::NSLocalizedString("OK"),
                                                              platform::UIAlertActionStyle::Cancel));
    controller.presentViewController(alert, true);
}

// Creates the login screen, lets the caller fill it through configure, then presents it. configure
// is called before this function returns, so the callers' lambdas may capture their locals by
// reference. If no prompt can be made, nothing is presented.
void presentPrompt(platform::UIViewController& controller,
                   const std::shared_ptr<BackupAuthenticationViewControllerDelegate>& delegate,
                   const std::function<void(BackupAuthenticationViewController&)>& configure) {
    auto navigation = BackupAuthenticationViewController::instantiateFromStoryboard();
    // A failed first attempt is taken to mean that the scene is not registered yet: it is
    // registered here and tried once more.
    if (!navigation) {
        BackupAuthenticationViewController::registerStoryboard();
        navigation = BackupAuthenticationViewController::instantiateFromStoryboard();
    }
    auto prompt = navigation
                      ? std::dynamic_pointer_cast<BackupAuthenticationViewController>(navigation->topViewController())
                      : nullptr;
    if (!prompt) return;
    prompt->setDelegate(delegate);
    configure(*prompt);
    // The style has to be set before the presentation below, since UIKit reads it when presenting.
    if (platform::UIDevice::currentDevice()->userInterfaceIdiom() == platform::UIUserInterfaceIdiom::Pad) {
        navigation->setModalPresentationStyle(platform::UIModalPresentationStyle::FormSheet);
    }
    controller.presentViewController(navigation, true);
}

// Hands the shared run its services again at every start, so recordBackupDone is in place before
// the run begins. The two state queries below go to the shared instance directly, as they need no
// services.
std::shared_ptr<AutomaticBackupRun> automaticRun() {
    auto run = AutomaticBackupRun::sharedInstance();
    AutomaticBackupRun::Services services;
    services.recordBackupDone = [] { TimePickerModel::backupDone(); };
    run->setServices(services);
    return run;
}

}  // namespace

bool BackupImportManagement::isBackingUp() { return AutomaticBackupRun::sharedInstance()->isBackingUp(); }

double BackupImportManagement::backupProgress() { return AutomaticBackupRun::sharedInstance()->backupProgress(); }

bool BackupImportManagement::startAutomaticBackupWithCompletion(std::function<void(bool)> completion) {
    return automaticRun()->start(std::move(completion));
}

void BackupImportManagement::importBackupWithURLFromController(
    const std::filesystem::path& file, const std::shared_ptr<platform::UIViewController>& controller,
    std::shared_ptr<BackupAuthenticationViewControllerDelegate> delegate, std::optional<std::string> passcodeNotice) {
    platform::assertMainQueue();
    if (!controller) return;
    // If the controller does not implement the delegate interface either, delegate stays null and
    // the prompt is presented without one.
    if (!delegate) delegate = std::dynamic_pointer_cast<BackupAuthenticationViewControllerDelegate>(controller);
    if (auto restore = EncFileManagement::dirRestoreBackup()) file_structure::clearDirIfNecessary(*restore);
    const std::string path = file.string();
    // extension() includes the dot: "a.vqbd" goes on to the header read below, while "a.zip" gets
    // the password prompt here and the method returns.
    if (file.extension() != ".vqbd") {
        presentPrompt(*controller, delegate, [&](BackupAuthenticationViewController& prompt) {
            prompt.setFileToImport(path);
            prompt.setPasswordType(std::string(PasswordTypes::kLongPassword));
            prompt.setPasscodeNotice(passcodeNotice);
        });
        return;
    }
    // The header read may outlast the screen, so the callback holds the controller and the
    // delegate weakly. The path and the notice are copied, because the arguments are gone by then.
    std::weak_ptr<platform::UIViewController> weakController = controller;
    std::weak_ptr<BackupAuthenticationViewControllerDelegate> weakDelegate = delegate;
    util::displayHUDIndicatorWithText(platform::NSLocalizedString(kProcessingText), {});
    ImportExportUtil::getAutomatedBackupInfoFromPath(
        file, [weakController, weakDelegate, path, passcodeNotice](bool ok,
                                                                  std::optional<platform::Value::Dictionary> header) {
            // Comes before the check on the controller, so the HUD is removed even when the screen
            // that asked has gone.
            util::clearAllHUDInView(util::topView());
            auto presenter = weakController.lock();
            if (!presenter) return;
            const std::string type = header ? headerText(*header, ImportExportUtil::kHeaderTypeKey) : std::string();
            // One message covers a failed read, an absent header and an unknown password type.
            // Past this test the header is known to exist, which the dereferences below rely on.
            if (!ok || !header || !BackupAuthenticationViewController::isLoginIdentifier(type)) {
                showUnableToOpen(*presenter);
                return;
            }
            // The delegate may have gone meanwhile; lock() then gives null and the prompt is still
            // shown.
            presentPrompt(*presenter, weakDelegate.lock(), [&](BackupAuthenticationViewController& prompt) {
                prompt.setIsAutomatedBackupImport(true);
                prompt.setFileToImport(path);
                prompt.setDeviceName(headerText(*header, ImportExportUtil::kHeaderNameKey));
                prompt.setBackupDateString(headerText(*header, ImportExportUtil::kHeaderDateKey));
                prompt.setPasswordType(type);
                prompt.setPasscodeNotice(passcodeNotice);
            });
        });
}

}  // namespace kestrin
