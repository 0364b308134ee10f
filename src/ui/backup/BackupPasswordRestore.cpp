/*
 * Runs a password restore as a chain of callbacks: the HUD appears, an import context is made, the
 * file is restored into it with progress shown, and one closure handles the outcome. No state is
 * kept between calls; what later steps need travels in the closures as copies. The prompt and the
 * screen are held weakly, so either may close while the restore goes on. A missing import context
 * and a failed restore end in the same failure path, which leaves the prompt ready for another
 * try.
 */
#include "ui/backup/BackupPasswordRestore.h"

#include "backup/ImportExportUtil.h"
#include "ui/backup/BackupAuthenticationViewController.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIProgressHUD.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/ContextObjectFactory.h"
#include "store/FirstInstallationInstaller.h"
#include "ui/common/UIViewController+util.h"

namespace kestrin {

namespace {

// OK gives the keyboard back to the prompt for another try.
void showInvalidKey(const std::shared_ptr<platform::UIViewController>& presenter,
                    const std::weak_ptr<BackupAuthenticationViewController>& prompt) {
    // Both the prompt and the screen behind it may have closed during the restore; then there is
    // nowhere to show the alert.
    if (!presenter) return;
    auto alert = platform::UIAlertController::alertControllerWithTitle(
        platform::NSLocalizedString(BackupPasswordRestore::kNoticeTitle),
        platform::NSLocalizedString(BackupPasswordRestore::kInvalidKeyMessage), platform::UIAlertControllerStyle::Alert);
    alert->addAction(platform::UIAlertAction::actionWithTitle(
        platform::NSLocalizedString("OK"), platform::UIAlertActionStyle::Cancel, [prompt](platform::UIAlertAction&) {
            if (auto again = prompt.lock()) again->giveKeyboardBack();
        }));
    presenter->presentViewController(alert, true);
}

}  // namespace

// The notice needs all three conditions. A null installer counts as one that does not adopt the
// code, so callers may pass none.
std::optional<std::string> BackupPasswordRestore::passcodeNotice(
    bool isBackupForFirstLaunch, const std::shared_ptr<FirstInstallationInstaller>& model) {
    if (!isBackupForFirstLaunch || !model || !model->adoptsBackupPasscode()) return std::nullopt;
    return platform::NSLocalizedString(kBecomesPasscodeNotice);
}

// The request is captured by value because the callbacks can outlive the caller's object.
void BackupPasswordRestore::restore(const Request& request,
                                    const std::shared_ptr<BackupAuthenticationViewController>& prompt,
                                    const std::weak_ptr<platform::UIViewController>& screen,
                                    std::function<void()> restored,
                                    std::function<std::filesystem::path()> keepRestoredFile) {
    std::weak_ptr<BackupAuthenticationViewController> weakPrompt = prompt;
    util::displayDeterminateCircularHUDIndicatorWithText(
        std::nullopt, [request, weakPrompt, screen, restored, keepRestoredFile](const std::shared_ptr<platform::UIProgressHUD>& hud) {
            ContextObjectFactory::fileContextImportBackup([=](std::shared_ptr<ContextObject> importContext) {
                // The single end of a restore. The HUD goes first for either outcome, before an
                // alert, a notification or a screen change.
                auto finish = [=](bool success) {
                    util::hideHUDIndicatorOnView(util::topView());
                    auto promptNow = weakPrompt.lock();
                    if (!success) {
                        if (promptNow) promptNow->resetController();
                        // The alert belongs on the prompt while it exists, since the prompt lies
                        // over the screen; otherwise the screen itself presents it.
                        showInvalidKey(promptNow ? std::static_pointer_cast<platform::UIViewController>(promptNow)
                                                 : screen.lock(),
                                       weakPrompt);
                        return;
                    }
                    // Called only after success, so a wrong key leaves the file where it was for
                    // the next try. It also runs outside the first start, where the returned path
                    // goes unused but the move still counts.
                    const auto file = keepRestoredFile ? keepRestoredFile() : request.file;
                    // The first start ends here: `restored` is not called and the prompt is not
                    // dismissed, which leaves the next step to the notification's observers. The
                    // path is in the user info; the object is null.
                    if (request.isBackupForFirstLaunch) {
                        platform::Value info;
                        info.set(kFileKey, file.string());
                        platform::NSNotificationCenter::defaultCenter().postNotificationName(
                            kFirstImportDidFinishNotification, nullptr, info);
                        return;
                    }
                    if (restored) restored();
                    // `restored` has already run by now, so the prompt closes 0.3 s after the next
                    // screen was asked for. A prompt closed in the meantime is skipped.
                    platform::DispatchQueue::main()->after(kDismissDelay, [weakPrompt] {
                        if (auto p = weakPrompt.lock()) p->dismissViewControllerAnimated(true);
                    });
                };
                if (!importContext) {
                    finish(false);
                    return;
                }
                // The marks have to be on the context before the restore is started with it, as
                // nothing sets them afterwards.
                if (request.isBackupForFirstLaunch) {
                    importContext->setIsFirstInstallationImport(true);
                    importContext->setContextInstallerModel(request.model);
                    importContext->setFirstInstallationPasswordType(request.passwordType);
                }
                ImportExportUtil::restoreBackupFromPath(
                    request.file, importContext, request.password,
                    ContextManagement::sharedInstance()->availableDefaultContext(), [] { return false; },
                    [hud](double progress) {
                        if (hud) hud->setProgress(static_cast<float>(progress));
                    },
                    [finish](bool success, const std::optional<std::string>&) { finish(success); });
            });
        });
}

}  // namespace kestrin
