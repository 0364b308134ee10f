/*
 * Builds the security options as sections of SettingObject rows, which are plain data plus
 * closures. availableSecurityOption calls one function per section, and those call one function
 * per row. A row takes its text and switch state from the stores at the moment it is built, so a
 * value changed later shows only after the rows are built again. The closures do the later work:
 * switchValueChanged saves or prompts, nextViewController makes the screen to open, and
 * executeImmediateAction acts on the spot. Nothing is kept between calls.
 */
#include "ui/settings/SecurityOptionSettingObjectFactory.h"

#include "auth/TouchIDManager.h"
#include "common/DeviceUtil.h"
#include "items/TextFormat.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UISwitch.h"
#include "settings/PasteBaordManager.h"
#include "settings/PasteBoardManagerItemIOS.h"
#include "settings/SettingsKeys.h"
#include "settings/TimePickerModel.h"
#include "store/PasswordClassMain.h"
#include "ui/auth/LoginPromptViewController.h"
#include "ui/auth/tracker/WithingsActiviteManager.h"
#include "ui/auth/tracker/WithingsActiviteViewController.h"
#include "ui/common/AppearanceManager.h"
#include "ui/settings/SettingEncryptionViewController.h"
#include "ui/settings/SettingObject.h"
#include "ui/settings/SettingPasteBoardController.h"
#include "ui/settings/TimePickerController.h"
#include "ui/common/UIWindow+Utils.h"

namespace kestrin {

namespace {

using platform::NSLocalizedString;

constexpr const char* kAutoLockTitle = "Auto-lock";
constexpr const char* kAutoLockHeader = "After how much time of inactivity would you like Kestrin to lock?";
constexpr const char* kGracePeriodHeader =
    "When Kestrin is switched to background (as when you're using another app), after how long would you like "
    "Kestrin to lock?";
constexpr const char* kGracePeriodFooter =
    "Change this setting only if you often copy/paste information from Kestrin to another app. In this case, "
    "don't forget to also set up a timeout to clear the clipboard.";
constexpr const char* kPasswordChangeTitle = "Password Change Frequency";
constexpr const char* kPasswordChangeHeader = "How often would you like Kestrin to remind you to change your password?";
constexpr const char* kRestoreDefaultsFooter =
    "Kestrin comes with default security settings that can be adjusted according to your needs.";

// Makes a section that starts with one row; callers that need a second row push it onto
// objectsList afterwards.
SettingObjectSection securitySectionOf(std::shared_ptr<SettingObject> row, std::optional<std::string> header = std::nullopt,
                               std::optional<std::string> footer = std::nullopt) {
    SettingObjectSection section;
    // A null row leaves the section empty instead of putting a null pointer in the list.
    if (row) section.objectsList.push_back(std::move(row));
    section.sectionHeader = std::move(header);
    section.sectionFooter = std::move(footer);
    return section;
}

// Common path to the time picker for the delay and reminder rows. The texts arrive as English keys
// and are localised here, so callers must not localise them first; a null footer becomes no
// footer. The key names the stored value that the picker is opened for.
std::shared_ptr<platform::UIViewController> timePicker(const std::string& title, const char* header,
                                                      const char* footer, platform::Value::Array values,
                                                      const char* key) {
    return TimePickerController::initWithTitle(
        NSLocalizedString(title), NSLocalizedString(header),
        footer ? std::optional<std::string>(NSLocalizedString(footer)) : std::nullopt, values, key);
}

// Asks for the passcode before Touch ID is turned on; a cancelled prompt
// turns the switch back off.
void promptPasscodeForTouchID(const std::weak_ptr<platform::UISwitch>& toggle) {
    auto navigation = LoginPromptViewController::instantiateFromStoryboard();
    // The storyboard gives a navigation controller, and the prompt is its top screen. A missing
    // navigation controller or a top screen of another type both end up as null here.
    auto prompt = navigation ? std::dynamic_pointer_cast<LoginPromptViewController>(navigation->topViewController())
                             : nullptr;
    auto top = Utils::topViewController();
    // The switch already shows on because the user moved it. If nothing can be presented it has to
    // be put back, or it would claim a state that was never reached.
    if (!prompt || !top) {
        DDLogError("Settings: the passcode prompt cannot be shown");
        if (auto control = toggle.lock()) control->setOn(false);
        return;
    }
    // The switch is held weakly because its row may be rebuilt or gone by the time the prompt
    // finishes. In that case there is nothing to correct and the lock simply fails.
    prompt->setCompletionBlock([toggle](bool success, const std::optional<std::string>& passcode) {
        // Three things must hold: the prompt succeeded, it returned a passcode, and the activation
        // with that passcode worked. The switch then already shows the right state.
        if (success && passcode && TouchIDManager::activateTouchIDWithPassword(*passcode)) return;
        // In the other cases the switch is set from the manager's real state instead of a fixed
        // false, so it shows what is in force whatever went wrong.
        if (auto control = toggle.lock()) control->setOn(TouchIDManager::isTouchIDActivated());
    });
    if (DeviceUtil::isCurrentDeviceiPad()) navigation->setModalPresentationStyle(platform::UIModalPresentationStyle::FormSheet);
    top->presentViewController(navigation, true);
}

}  // namespace

// The order of the pushes is the order on screen. The Touch ID section is optional, so the section
// numbers are not fixed: without it the tracker section moves from index 1 to index 0.
std::vector<SettingObjectSection> SecurityOptionSettingObjectFactory::availableSecurityOption() {
    std::vector<SettingObjectSection> sections;
    if (auto touchID = touchIDSection()) sections.push_back(std::move(*touchID));
    sections.push_back(withingsActiviteSection());
    sections.push_back(lockKestrinSection());
    sections.push_back(securityPolicySection());
    sections.push_back(selfDestructionSection());
    sections.push_back(encryptionSection());
    sections.push_back(restoreDefaultsSection());
    return sections;
}

// Availability is asked on each call. It decides whether the section exists at all, while the
// activation state only sets the switch inside it.
std::optional<SettingObjectSection> SecurityOptionSettingObjectFactory::touchIDSection() {
    if (!TouchIDManager::isTouchIDAvailable()) return std::nullopt;
    return securitySectionOf(objectTouchID());
}

SettingObjectSection SecurityOptionSettingObjectFactory::withingsActiviteSection() {
    return securitySectionOf(objectWithingsActivite(), WithingsActiviteManager::settingsSectionTitle());
}

SettingObjectSection SecurityOptionSettingObjectFactory::lockKestrinSection() {
    // The idle delay comes first and the background delay second, under one shared header.
    auto section = securitySectionOf(objectAutoLock(), NSLocalizedString("Lock Kestrin"));
    section.objectsList.push_back(objectGracePeriod());
    return section;
}

SettingObjectSection SecurityOptionSettingObjectFactory::securityPolicySection() {
    auto section = securitySectionOf(objectClipboard(), NSLocalizedString("Security policy"));
    section.objectsList.push_back(objectPasswordChangePolicy());
    return section;
}

SettingObjectSection SecurityOptionSettingObjectFactory::selfDestructionSection() {
    return securitySectionOf(objectSelfDestruction(), std::nullopt, NSLocalizedString("AutoDestruct Explanation"));
}

SettingObjectSection SecurityOptionSettingObjectFactory::encryptionSection() {
    return securitySectionOf(objectEncryptionOption(), NSLocalizedString("Encryption"));
}

SettingObjectSection SecurityOptionSettingObjectFactory::restoreDefaultsSection() {
    return securitySectionOf(objectRestoreDefaults(), std::nullopt, NSLocalizedString(kRestoreDefaultsFooter));
}

std::shared_ptr<SettingObject> SecurityOptionSettingObjectFactory::objectTouchID() {
    auto object = SettingObject::objectTitle("Touch ID", std::nullopt);
    object->switchValue = TouchIDManager::isTouchIDActivated();
    // Turning off takes effect at once. Turning on needs the passcode first, so Touch ID is still
    // inactive when this closure returns, although the switch shows on.
    object->switchValueChanged = [](platform::UISwitch& sender) {
        if (!sender.isOn()) {
            TouchIDManager::deactivateTouchID();
            return;
        }
        promptPasscodeForTouchID(sender.sharedAs<platform::UISwitch>());
    };
    return object;
}

std::shared_ptr<SettingObject> SecurityOptionSettingObjectFactory::objectWithingsActivite() {
    auto object = SettingObject::objectTitle(WithingsActiviteManager::settingsTitle(), std::nullopt);
    object->setSecondaryEnglishInformation(WithingsActiviteManager::settingsSubtitle());
    // The scene is looked up when the closure runs, not when the row is built. A storyboard that
    // cannot be found gives a null screen, which the user of this closure has to expect.
    object->nextViewController = []() -> std::shared_ptr<platform::UIViewController> {
        auto board = platform::UIStoryboard::storyboardWithName(WithingsActiviteViewController::kStoryboardName);
        return board ? board->instantiateViewControllerWithIdentifier(WithingsActiviteViewController::kSceneIdentifier)
                     : nullptr;
    };
    return object;
}

std::string SecurityOptionSettingObjectFactory::lockDelayDescription(const char* key, bool neverOption) {
    // Checked before the stored delay is read: with a tracker registered, both lock rows show the
    // same explanation, whatever their keys hold.
    if (WithingsActiviteManager::isAWithingsActiviteRegistered()) {
        return WithingsActiviteManager::usingWithingsActiviteSubtitle();
    }
    const std::string value = TimePickerModel::getCurrentTimeForPersistentKey(key);
    const std::string label = TimePickerModel::descriptionForTimeInSecond(value, neverOption);
    // The value is compared as text, because the picker model hands out seconds as a string. The
    // label for "0" is a complete phrase on its own and would read wrongly after "After".
    if (value == "0") return label;
    // The label replaces %@ in the localised pattern, so a label "5 minutes" would give "After 5
    // minutes" in English.
    return TextFormat::fillFormat(NSLocalizedString("After %@"), {label});
}

std::shared_ptr<SettingObject> SecurityOptionSettingObjectFactory::objectAutoLock() {
    auto object = SettingObject::objectTitle("When inactive", std::nullopt);
    // The key and the never option here must match those given to the picker below. Otherwise the
    // row would describe a different value, or name zero differently, from the screen it opens.
    object->setSecondaryEnglishInformation(lockDelayDescription(kAutoLockTimeKey, true));
    object->nextViewController = [] {
        return timePicker(kAutoLockTitle, kAutoLockHeader, nullptr,
                          TimePickerModel::timePickerShortPeriodWithNever(true, false), kAutoLockTimeKey);
    };
    return object;
}

std::shared_ptr<SettingObject> SecurityOptionSettingObjectFactory::objectGracePeriod() {
    auto object = SettingObject::objectTitle("When using other apps", std::nullopt);
    object->setSecondaryEnglishInformation(lockDelayDescription(kGracePeriodTimeKey, false));
    object->nextViewController = [] {
        // The picker shares its title with the idle delay; the header and the footer tell the two
        // screens apart. The first argument of false leaves out the never choice, in line with the
        // false passed for the subtitle.
        return timePicker(kAutoLockTitle, kGracePeriodHeader, kGracePeriodFooter,
                          TimePickerModel::timePickerShortPeriodWithNever(false, false), kGracePeriodTimeKey);
    };
    return object;
}

std::shared_ptr<SettingObject> SecurityOptionSettingObjectFactory::objectClipboard() {
    auto object = SettingObject::objectTitle("Clear clipboard", std::nullopt);
    // Without a current clipboard item the row is still shown, just without a subtitle.
    if (auto item = PasteBaordManager::sharedInstance()->currentPasteBoardItemIOS()) {
        object->setSecondaryEnglishInformation(item->sumary);
    }
    object->nextViewController = [] { return std::make_shared<SettingPasteBoardController>(); };
    return object;
}

std::shared_ptr<SettingObject> SecurityOptionSettingObjectFactory::objectPasswordChangePolicy() {
    auto object = SettingObject::objectTitle(kPasswordChangeTitle, std::nullopt);
    // This value is described in days, unlike the lock delays, which are described in seconds, so
    // the two description functions cannot be swapped.
    object->setSecondaryEnglishInformation(TimePickerModel::descriptionForTimeInDays(
        TimePickerModel::getCurrentTimeForPersistentKey(PasswordClassMain::kPasswordChangeFrequencyKey)));
    object->nextViewController = [] {
        return timePicker(kPasswordChangeTitle, kPasswordChangeHeader, nullptr, TimePickerModel::timePickerLongPeriod(),
                          PasswordClassMain::kPasswordChangeFrequencyKey);
    };
    return object;
}

std::shared_ptr<SettingObject> SecurityOptionSettingObjectFactory::objectSelfDestruction() {
    auto object = SettingObject::objectTitle("Autodestruct Settting", std::nullopt);
    object->switchValue = platform::NSUserDefaults::standardUserDefaults()->boolForKey(kSecurityAutodestructKey);
    // The switch state is written as it stands and flushed at once, so the choice does not wait
    // for a later save.
    object->switchValueChanged = [](platform::UISwitch& sender) {
        const auto defaults = platform::NSUserDefaults::standardUserDefaults();
        defaults->setBool(sender.isOn(), kSecurityAutodestructKey);
        defaults->synchronize();
    };
    return object;
}

std::shared_ptr<SettingObject> SecurityOptionSettingObjectFactory::objectEncryptionOption() {
    auto object = SettingObject::objectTitle("Encryption settings", std::nullopt);
    // The return type is spelled out because the closure makes a SettingEncryptionViewController
    // but has to hand back the base screen type.
    object->nextViewController = []() -> std::shared_ptr<platform::UIViewController> {
        auto screen = std::make_shared<SettingEncryptionViewController>();
        screen->setTitle(NSLocalizedString("Encryption settings"));
        return screen;
    };
    return object;
}

std::shared_ptr<SettingObject> SecurityOptionSettingObjectFactory::objectRestoreDefaults() {
    auto object = SettingObject::objectTitle("Restore default settings", std::nullopt,
                                             AppearanceManager::sharedInstance()->mainTintColor());
    // The row has no nextViewController: it resets the settings in place. Rows built earlier keep
    // their old subtitles until the sections are built again.
    object->executeImmediateAction = [] {
        SettingsKeys::restoreDefaultSettings();
        // Flushed, so that a relaunch finds the defaults.
        platform::NSUserDefaults::standardUserDefaults()->synchronize();
    };
    return object;
}

}  // namespace kestrin
