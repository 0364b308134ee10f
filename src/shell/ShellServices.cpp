#include "shell/ShellServices.h"

#include "backup/RestoredBackupThumbnails.h"
#include "items/CategoryEditSave.h"
#include "settings/PasteBaordManager.h"
#include "ui/settings/TimePickerController.h"
#include "shell/ErrorManagementIOSonly.h"
#include "shell/ExtensionSharedFileRefresher.h"
#include "shell/ExtensionSharedPreferencesManager.h"
#include "shell/RemoteMessagingManager.h"
#include "shell/SettingsTabWiring.h"
#include "ui/auth/tracker/WithingsActiviteManager.h"
#include "ui/browse/ThumbnailCardManager.h"
#include "ui/common/GeneralPasteBoardAccess.h"

namespace kestrin {

ShellServices::ShellServices() = default;
ShellServices::~ShellServices() = default;

void ShellServices::install() {
    ErrorManagementIOSonly::install();
    refresher_ = std::make_unique<ExtensionSharedFileRefresher>();

    // Items brought in by a restored backup get their thumbnails drawn here.
    RestoredBackupThumbnails::setGenerator([](const RestoredBackupThumbnails::Items& items,
                                              RestoredBackupThumbnails::Progress progress,
                                              RestoredBackupThumbnails::Completion completion) {
        ThumbnailCardManager::generateThumbnailForItems(items, std::move(progress), std::move(completion));
    });

    // The bug report attaches the log for beta builds.
    ErrorManagementIOSonly::setBetaProvider([] { return RemoteMessagingManager::sharedInstance()->isBeta(); });

    // Copied secrets reach the general pasteboard, and are cleared after the
    // app left the foreground, through the toolkit.
    PasteBaordManager::setPasteBoardAccess(std::make_shared<GeneralPasteBoardAccess>());

    TimePickerController::setActivityTrackerProbe([] { return WithingsActiviteManager::isAWithingsActiviteRegistered(); },
                                                  [] { return WithingsActiviteManager::usingWithingsActiviteSubtitle(); });

    // The Settings tab's screens.
    SettingsTabWiring::install();

    // The extension shows the background of the category last saved as current.
    CategoryEditSave::setBackgroundHandOver([](const std::string& background) {
        ExtensionSharedPreferencesManager::setSharedPreferenceLastBackground(background);
    });
}

}  // namespace kestrin
