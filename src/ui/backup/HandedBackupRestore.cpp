/*
 * Restores a backup file with the entry taken by the prompt, then swaps that prompt for a contents
 * screen. The work runs through callbacks: the import store is requested first, the restore fills
 * it while moving the HUD, and one shared closure, finish, ends both the failed and the successful
 * path. Screens are held weakly throughout, so each step after a callback checks again whether its
 * screen still exists. A failure leaves the prompt open for another entry.
 */
#include "ui/backup/HandedBackupRestore.h"

#include "backup/FileImportManager.h"
#include "backup/ImportExportUtil.h"
#include "ui/backup/BackupAuthenticationViewController.h"
#include "ui/backup/BackupImport.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIProgressHUD.h"
#include "platform/uikit/UIStoryboard.h"
#include "store/ContextManagement.h"
#include "store/ContextObjectFactory.h"
#include "ui/backup/BackupTransferStoryboard.h"
#include "ui/common/BackupStoryboardNames.h"
#include "ui/common/UIViewController+util.h"
#include "ui/common/UIWindow+Utils.h"

namespace kestrin {

namespace {

// Picks the context of the vault in use: the fake one while the fake safe state is on, the default
// one otherwise. It is asked for when the import store arrives, so it reflects the state at that
// moment.
std::shared_ptr<ContextObject> keyStore() {
    auto management = ContextManagement::sharedInstance();
    return management->fakeSafeState() ? management->availableFakeContext() : management->availableDefaultContext();
}

void presentContents(const std::shared_ptr<platform::UIViewController>& presenter, const std::string& filePath) {
    auto storyboard = platform::UIStoryboard::storyboardWithName(kBackupStoryboardName);
    // Without a storyboard the scene is registered and the lookup made once more. If that still
    // yields no contents screen, nothing is presented.
    if (!storyboard) {
        BackupImport::registerScene();
        storyboard = platform::UIStoryboard::storyboardWithName(kBackupStoryboardName);
    }
    auto contents = storyboard ? std::dynamic_pointer_cast<BackupImport>(storyboard->instantiateViewControllerWithIdentifier(
                                     BackupImport::kStoryboardIdentifier))
                               : nullptr;
    if (!contents) return;
    contents->setFileToImport(filePath);
    contents->navigationItem()->setHidesBackButton(true);
    contents->setShowCancelButton(true);
    auto navigation = std::make_shared<platform::UINavigationController>(contents);
    if (platform::UIDevice::currentDevice()->userInterfaceIdiom() == platform::UIUserInterfaceIdiom::Pad) {
        navigation->setModalPresentationStyle(platform::UIModalPresentationStyle::FormSheet);
        navigation->setModalTransitionStyle(platform::UIModalTransitionStyle::CoverVertical);
    }
    presenter->presentViewController(navigation, true);
}

void showInvalidKey(const std::shared_ptr<BackupAuthenticationViewController>& prompt) {
    prompt->resetController();
    // The alert's closing action holds the prompt weakly, so a prompt closed in the meantime is
    // not kept alive just to get its keyboard back.
    std::weak_ptr<BackupAuthenticationViewController> weakPrompt = prompt;
    auto alert = Utils::informationAlert(platform::NSLocalizedString(HandedBackupRestore::kNoticeTitle),
                                         platform::NSLocalizedString(HandedBackupRestore::kInvalidKeyMessage),
                                         [weakPrompt] {
                                             if (auto again = weakPrompt.lock()) again->giveKeyboardBack();
                                         });
    // The alert goes on the navigation controller when the prompt sits in one, and on the prompt
    // itself otherwise.
    std::shared_ptr<platform::UIViewController> from = prompt->navigationController();
    if (!from) from = prompt;
    from->presentViewController(alert, true);
}

}  // namespace

void HandedBackupRestore::restoreWithEntry(const std::shared_ptr<BackupAuthenticationViewController>& prompt,
                                           const std::string& entry, const std::string& filePath,
                                           const std::shared_ptr<platform::UIViewController>& presenter) {
    platform::assertMainQueue();
    if (!prompt || !presenter) return;
    std::weak_ptr<BackupAuthenticationViewController> weakPrompt = prompt;
    std::weak_ptr<platform::UIViewController> weakPresenter = presenter;
    // The view is kept for finish, which must clear the HUD from the same view even if another one
    // is on top by then.
    auto hudView = util::topView();
    auto hud = util::displayDeterminateCircularHUDIndicatorOnView(hudView, std::nullopt, 0);
    std::weak_ptr<platform::UIProgressHUD> weakHUD = hud;
    auto finish = [weakPrompt, weakPresenter, hudView, filePath](bool ok) {
        util::clearAllHUDInView(hudView);
        auto prompt = weakPrompt.lock();
        auto presenter = weakPresenter.lock();
        if (!ok) {
            if (prompt) showInvalidKey(prompt);
            return;
        }
        // Restored: a backup that was waiting stops waiting (it would be
        // offered again) and is kept in the temporary folder for the contents.
        std::string restored = filePath;
        auto handed = FileImportManager::defaultFileImport();
        // Only the backup that is waiting gets moved. A file from elsewhere keeps its path, and so
        // does the waiting one when the move gives no new path.
        if (handed->waitingBackupFile() == std::filesystem::path(filePath)) {
            if (const auto moved = handed->prepareBackupToBeOpen()) restored = moved->string();
        }
        // Checked after the move on purpose: a restored backup stops waiting even if no screen is
        // left to show its contents.
        if (!presenter) return;
        // The prompt leaves first, so that the contents screen can be presented in its place.
        if (presenter->presentedViewController()) {
            // Not animated, because the contents screen is presented by the same controller in the
            // very next step.
            presenter->dismissViewControllerAnimated(false);
        }
        presentContents(presenter, restored);
    };
    // The entry and the path are captured by value, since the caller's references may be gone when
    // the store arrives.
    ContextObjectFactory::fileContextImportBackup([entry, filePath, weakHUD, finish](std::shared_ptr<ContextObject> store) {
        if (!store) {
            finish(false);
            return;
        }
        ImportExportUtil::restoreBackupFromPath(
            std::filesystem::path(filePath), store, entry, keyStore(), [] { return false; },
            [weakHUD](double progress) {
                if (auto hud = weakHUD.lock()) hud->setProgress(static_cast<float>(progress));
            },
            [finish](bool ok, std::optional<std::string>) { finish(ok); });
    });
}

}  // namespace kestrin
