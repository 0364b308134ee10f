/*
 * Decides what to start or show once the user is in: a due backup, the remote message and welcome
 * screens. The decisions rest on user defaults, the device kind, the decoy state and the bundle
 * version, and the welcome prompts all end in the local present helper, which answers false when
 * nothing could be shown. The flags that a welcome was seen are only read here; the one default
 * written here is the backup switch, on its first check.
 */
#include "shell/CustomAdMessagesManager.h"

#include "common/DeviceUtil.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UIViewController.h"
#include "settings/SettingsKeys.h"
#include "settings/TimePickerModel.h"
#include "shell/Kestrin3WelcomeViewController.h"
#include "shell/NoAdsWelcomeViewController.h"
#include "shell/RemoteMessagingManager.h"
#include "store/ContextManagement.h"
#include "ui/auth/tracker/Kestrin3WithingsWelcomeViewController.h"
#include "ui/sharing/ItemSharingWelcomeViewController.h"

namespace kestrin {

namespace {

// Presents a scene when the storyboard has it; answers whether it did.
bool present(const std::shared_ptr<platform::UIViewController>& presenter, const char* storyboardName,
             const char* identifier, platform::UIModalTransitionStyle transition, bool formSheetOnTablet) {
    if (!presenter) return false;
    auto storyboard = platform::UIStoryboard::storyboardWithName(storyboardName);
    if (!storyboard) return false;
    // Without an identifier the storyboard's initial scene is used.
    auto screen = identifier ? storyboard->instantiateViewControllerWithIdentifier(identifier)
                             : storyboard->instantiateInitialViewController();
    if (!screen) return false;
    // Transition and presentation style have to be set before the screen is presented, since
    // presenting reads them.
    screen->setModalTransitionStyle(transition);
    if (formSheetOnTablet && DeviceUtil::isCurrentDeviceiPad()) {
        screen->setModalPresentationStyle(platform::UIModalPresentationStyle::FormSheet);
    }
    presenter->presentViewController(screen, true);
    return true;
}

}  // namespace

void CustomAdMessagesManager::promptNecessaryMessagesOnViewController(
    const std::shared_ptr<platform::UIViewController>& controller, const std::function<bool()>& startAutomaticBackup) {
    platform::assertMainQueue();
    backupAllDataAutomatically(startAutomaticBackup);
    // The callback captures nothing, so a slow download does not keep the presenting controller
    // alive. After a failed download no message is processed.
    RemoteMessagingManager::sharedInstance()->downloadRemoteDictionaryWithCompletion([](bool success, bool) {
        if (success) RemoteMessagingManager::proceedReceivedAlertMessage();
    });
    promptWithingsWelcomeAdOnViewController(controller);
}

void CustomAdMessagesManager::backupAllDataAutomatically(const std::function<bool()>& startAutomaticBackup) {
    // The check is not a pure query: it may switch the backup setting on, so calling it has an
    // effect even if no backup starts.
    if (!needAutomaticBackup()) return;
    // An empty function is tested first, because calling one would throw; it is treated like a
    // start that answered false.
    if (!startAutomaticBackup || !startAutomaticBackup()) {
        DDLogInfo("An automatic backup is due; no backup service is registered yet");
    }
}

bool CustomAdMessagesManager::needAutomaticBackup() {
    // This and the device check come before the defaults are touched, so neither the decoy state
    // nor an older device gets the backup setting switched on.
    if (ContextManagement::sharedInstance()->fakeSafeState()) return false;
    if (!DeviceUtil::isCurrentDeviceGreaterThanOrEqualToiPhone6() && !DeviceUtil::isCurrentDeviceGreaterThanOrEqualToiPadAir()) {
        return false;
    }
    auto defaults = platform::NSUserDefaults::standardUserDefaults();
    // The object is looked up rather than the bool, since boolForKey answers false both for a
    // value never set and for one set to off. An explicit off is therefore not overwritten, and
    // this branch is taken only until a value exists.
    if (defaults->objectForKey(kBackupToiCloudDriveKey).isNull()) {
        defaults->setBool(true, kBackupToiCloudDriveKey);
        defaults->synchronize();
        return true;
    }
    return TimePickerModel::isCurrentTimeExpiredBasedOnStamp(TimePickerModel::kBackupReminderKey,
                                                            TimePickerModel::kLastBackupTimeStampKey);
}

bool CustomAdMessagesManager::promptWithingsWelcomeAdOnViewController(
    const std::shared_ptr<platform::UIViewController>& controller) {
    const std::string* version =
        platform::NSBundle::mainBundle().objectForInfoDictionaryKey("CFBundleShortVersionString").string();
    // The pointer is null when the entry is absent or no string. The match is exact, so "3.2.1"
    // does not show this welcome.
    if (!version || *version != kWithingsWelcomeVersion) return false;
    // A missing flag reads as false, which makes the welcome appear until the flag is set.
    if (platform::NSUserDefaults::standardUserDefaults()->boolForKey(Kestrin3WithingsWelcomeViewController::kAnsweredKey)) {
        return false;
    }
    return present(controller, Kestrin3WithingsWelcomeViewController::kStoryboardName,
                   Kestrin3WithingsWelcomeViewController::kSceneIdentifier,
                   platform::UIModalTransitionStyle::CoverVertical, true);
}

bool CustomAdMessagesManager::promptKestrin3WelcomeAdOnViewController(
    const std::shared_ptr<platform::UIViewController>& controller) {
    if (platform::NSUserDefaults::standardUserDefaults()->boolForKey(Kestrin3WelcomeViewController::kWelcomeScreenKestrin3Key)) {
        return false;
    }
    return present(controller, Kestrin3WithingsWelcomeViewController::kStoryboardName, nullptr,
                   platform::UIModalTransitionStyle::CoverVertical, true);
}

bool CustomAdMessagesManager::promptNoAdWelcomeAdOnViewController(
    const std::shared_ptr<platform::UIViewController>& controller) {
    // No seen flag is consulted here, so a caller that wants this shown once has to check before
    // calling.
    return present(controller, NoAdsWelcomeViewController::kStoryboardName, nullptr,
                   platform::UIModalTransitionStyle::CrossDissolve, false);
}

bool CustomAdMessagesManager::promptItemSharingWelcomeAdOnViewController(
    const std::shared_ptr<platform::UIViewController>& controller) {
    // The device kind selects a storyboard of its own here, so the form-sheet option stays off on
    // a tablet too.
    return present(controller,
                   DeviceUtil::isCurrentDeviceiPad() ? ItemSharingWelcomeViewController::kTabletStoryboardName
                                                     : ItemSharingWelcomeViewController::kStoryboardName,
                   nullptr, platform::UIModalTransitionStyle::CrossDissolve, false);
}

}  // namespace kestrin
