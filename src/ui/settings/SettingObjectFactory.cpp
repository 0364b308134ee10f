/*
 * Makes the rows of the settings list and groups them into sections. Each maker sets title, icon
 * and a block, and a null answer is dropped by addObjectIfNotNil. Visibility, badges and second
 * lines are settled while a row is made, so the list has to be built again to reflect a change.
 * Screens are created later, when a row's block runs: push rows return a controller to their
 * caller, while action rows present one themselves through presentScene.
 */
#include "ui/settings/SettingObjectFactory.h"

#include "common/DeviceUtil.h"
#include "common/DoorNotifications.h"
#include "common/NSString+util.h"
#include "items/TextFormat.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/PercentCodec.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIStoryboard.h"
#include "settings/SettingsKeys.h"
#include "settings/UIColor+util.h"
#include "ui/cards/EnterPasswordViewController.h"
#include "ui/common/BackupStoryboardNames.h"
#include "ui/settings/DevSettingController.h"
#include "ui/settings/SecurityOptionsController.h"
#include "ui/settings/SettingColorThemeViewController.h"
#include "ui/settings/SettingObject.h"
#include "ui/settings/SettingsTabLinks.h"
#include "store/ContextManagement.h"
#include "store/PasswordClass.h"
#include "store/PasswordClassFake.h"
#include "ui/auth/DecoySettingRootController.h"
#include "ui/auth/SettingLoginController.h"
#include "ui/auth/WrongPasswordViewController.h"
#include "ui/common/AppearanceManager.h"
#include "ui/common/UIWindow+Utils.h"
#include "ui/sync/ContextManagerViewController.h"

namespace kestrin {

namespace {

using platform::NSLocalizedString;

// Serves both as the localisation key and, without a translation, as the format whose placeholder
// takes the display name.
constexpr const char* kAboutTitleFormat = "About %@";
constexpr const char* kBundleDisplayNameKey = "CFBundleDisplayName";
constexpr const char* kBundleVersionKey = "CFBundleVersion";

void addObjectIfNotNil(SettingObjectSection& section, const std::shared_ptr<SettingObject>& row) {
    // Dropping null here means that readers of objectsList need not test each row made by this
    // factory.
    if (row) section.objectsList.push_back(row);
}

std::string infoText(const char* key) {
    const auto& value = platform::NSBundle::mainBundle().objectForInfoDictionaryKey(key);
    // An Info value can be text or a number; the number 7 becomes "7". A missing value or one of
    // another type gives an empty string, not an error.
    if (auto text = value.string()) return *text;
    if (auto number = value.integer()) return std::to_string(*number);
    return {};
}

std::shared_ptr<SettingObject> row(const char* title, const char* icon, const platform::UIColor& iconColor) {
    auto object = SettingObject::objectTitle(title, std::string(icon));
    // With a colour set, iconImage draws the picture as a tinted template instead of in its own
    // colours.
    object->iconColor = iconColor;
    return object;
}

AppearanceManager& appearance() { return *AppearanceManager::sharedInstance(); }

}  // namespace

// The makers of the protected rows ask this themselves, not the sections, so a maker called on its
// own also answers null in the decoy state.
bool SettingObjectFactory::isDecoyUnlocked() { return ContextManagement::sharedInstance()->fakeSafeState(); }

std::vector<SettingObjectSection> SettingObjectFactory::availableSettingSections() {
    // The order here is the order of the list. Empty sections are kept, so an index means the same
    // section in both states: Security is at 1 even when it has no rows.
    return {newAboutSection(), newSecuritySection(), newDataSection(), newSettingsSection()};
}

SettingObjectSection SettingObjectFactory::newAboutSection() {
    SettingObjectSection section;
    addObjectIfNotNil(section, objectAboutKestrin());
    addObjectIfNotNil(section, objectUsersGuide());
    return section;
}

SettingObjectSection SettingObjectFactory::newSecuritySection() {
    SettingObjectSection section;
    addObjectIfNotNil(section, objectChangePassword());
    addObjectIfNotNil(section, objectDecoySafe());
    addObjectIfNotNil(section, objectBreakInAttemps());
    return section;
}

SettingObjectSection SettingObjectFactory::newDataSection() {
    SettingObjectSection section;
    addObjectIfNotNil(section, objectSynchronization());
    addObjectIfNotNil(section, objectExportBackup());
    addObjectIfNotNil(section, objectImportBackup());
    addObjectIfNotNil(section, objectExportPDF());
    return section;
}

SettingObjectSection SettingObjectFactory::newSettingsSection() {
    SettingObjectSection section;
    addObjectIfNotNil(section, objectColorTheme());
    addObjectIfNotNil(section, objectSecurityOption());
    addObjectIfNotNil(section, objectBackupOption());
    return section;
}

std::shared_ptr<SettingObject> SettingObjectFactory::objectAboutKestrin() {
    // The title is localised here: the display name is no localisation key.
    const std::string title =
        TextFormat::fillFormat(NSLocalizedString(kAboutTitleFormat), {infoText(kBundleDisplayNameKey)});
    auto object = row(kAboutTitleFormat, "kestrin-tv-icon", appearance().settingsColorDefault());
    // Replaces the format that row() was given as a provisional title. With a display name of
    // "Notes" the untranslated title is "About Notes". mainTitle looks this text up again and gets
    // it back unchanged when there is no translation for it.
    object->englishTitle = title;
    object->nextViewController = [] { return SettingsTabLinks::sharedInstance()->makeAboutScreen(); };
    return object;
}

std::shared_ptr<SettingObject> SettingObjectFactory::objectUsersGuide() {
    auto object = row("Documentation", "video-tv-icon", appearance().settingsColorDefault());
    // The "1" marks that something is unread; it is not a count. It is set on this row object
    // once, so it stays there until the rows are made again.
    if (SettingsTabLinks::sharedInstance()->isRemoteMessageUnread()) object->badgeValue = "1";
    // The return type is spelled out because the block returns nullptr on one path and a screen on
    // the other, which deduction would reject.
    object->nextViewController = []() -> std::shared_ptr<platform::UIViewController> {
        const auto links = SettingsTabLinks::sharedInstance();
        // Runs before the address is looked up, so it also happens when no page can be opened.
        links->cleanRemoteNotification();
        const auto address = documentationAddress();
        if (!address) {
            DDLogError("Settings: the documentation address is missing from the bundle information");
            return nullptr;
        }
        return links->makeWebPageScreen(*address);
    };
    return object;
}

std::shared_ptr<SettingObject> SettingObjectFactory::objectChangePassword() {
    if (isDecoyUnlocked()) return nullptr;
    auto object = row("Change Unlock Code", "ChangePasscode-tv-icon", appearance().settingsColorDefault());
    // The only row in this factory that sets the flag; objectTitle leaves it false for the others.
    object->needPopoverResize = true;
    object->nextViewController = [] { return std::make_shared<SettingLoginController>(); };
    return object;
}

std::shared_ptr<SettingObject> SettingObjectFactory::objectDecoySafe() {
    if (isDecoyUnlocked()) return nullptr;
    auto object = row("Decoy Password", "DecoySafe-tv-icon", appearance().successColor());
    // The text for the yes or no state is stored as a localisation key, and secondaryInformation
    // translates it when the row is drawn.
    object->setSecondaryEnglishInformation(util::stringFromBOOL(PasswordClass::fakePassword()->isFakeSafeAvailable()));
    object->nextViewController = [] {
        return scene(DecoySettingRootController::kStoryboardName, DecoySettingRootController::kStoryboardIdentifier);
    };
    return object;
}

std::shared_ptr<SettingObject> SettingObjectFactory::objectBreakInAttemps() {
    if (isDecoyUnlocked()) return nullptr;
    auto object = row("Break-in Report", "Monitoring-tv-icon", appearance().dangerColor());
    object->setSecondaryEnglishInformation(util::stringFromBOOL(
        platform::NSUserDefaults::standardUserDefaults()->boolForKey(kWrongPasswordActivatedKey)));
    object->nextViewController = []() -> std::shared_ptr<platform::UIViewController> {
        // Posted when the row is opened, not when the list is built, so merely showing the
        // settings does not trigger it.
        platform::NSNotificationCenter::defaultCenter().postNotificationName(kRegisterForRemoteNotificationsNotification);
        auto screen = std::make_shared<WrongPasswordViewController>();
        screen->setTitle("");
        return screen;
    };
    return object;
}

std::shared_ptr<SettingObject> SettingObjectFactory::objectSynchronization() {
    if (isDecoyUnlocked()) return nullptr;
    auto object = row("Synchronization", "Synchronization-tv-icon", appearance().settingsColorDefault());
    object->nextViewController = [] {
        return scene(ContextManagerViewController::kStoryboardName, ContextManagerViewController::kStoryboardIdentifier);
    };
    return object;
}

std::shared_ptr<SettingObject> SettingObjectFactory::objectExportBackup() {
    if (isDecoyUnlocked()) return nullptr;
    auto object = row("Export Backup", "ExportBackup-tv-icon", appearance().successColor());
    // An action instead of a push: the scene is presented over the current screen in its own
    // navigation controller, and the list gets no controller back.
    object->executeImmediateAction = [] { presentScene(kBackupStoryboardName, kBackupExportScene); };
    return object;
}

std::shared_ptr<SettingObject> SettingObjectFactory::objectImportBackup() {
    if (isDecoyUnlocked()) return nullptr;
    auto object = row("Import Backup", "ImportBackup-tv-icon", appearance().settingsColorDefault());
    object->executeImmediateAction = [] { presentScene(kBackupStoryboardName, kBackupImportScene); };
    return object;
}

std::shared_ptr<SettingObject> SettingObjectFactory::objectExportPDF() {
    if (isDecoyUnlocked()) return nullptr;
    auto object = row("Export as PDF", "ExportPDF-tv-icon", appearance().successColor());
    // Opens the password scene first; the block itself exports nothing.
    object->executeImmediateAction = [] {
        presentScene(EnterPasswordViewController::kStoryboardName, EnterPasswordViewController::kStoryboardIdentifier);
    };
    return object;
}

std::shared_ptr<SettingObject> SettingObjectFactory::objectColorTheme() {
    if (isDecoyUnlocked()) return nullptr;
    auto object = row("Tint color", "tintcolor-tv-icon", appearance().settingsColorDefault());
    // When no integer is stored under the key, the colourful theme stands in, so the second line
    // names a theme even before the user has picked one.
    const auto theme = platform::NSUserDefaults::standardUserDefaults()->objectForKey(kTintColorKey).integer();
    object->setSecondaryEnglishInformation(
        util::colorNameForColorTheme(static_cast<int32_t>(theme.value_or(util::kColorThemeColorful))));
    object->nextViewController = [] { return scene(kColorThemeStoryboard, kColorThemeScene); };
    return object;
}

std::shared_ptr<SettingObject> SettingObjectFactory::objectSecurityOption() {
    if (isDecoyUnlocked()) return nullptr;
    auto object = row("Security Options", "SecurityOptions-tv-icon", appearance().settingsColorAdvanced());
    // The block is stored in the row itself. Capturing the row strongly would make it own itself,
    // and it would never be freed.
    std::weak_ptr<SettingObject> weak = object;
    object->nextViewController = [weak]() -> std::shared_ptr<platform::UIViewController> {
        auto screen = std::make_shared<SecurityOptionsController>();
        // If the row is gone by the time the block runs, the screen still opens, without the title
        // set here.
        if (auto owner = weak.lock()) screen->setTitle(owner->mainTitle());
        return screen;
    };
    return object;
}

std::shared_ptr<SettingObject> SettingObjectFactory::objectBackupOption() {
    if (isDecoyUnlocked()) return nullptr;
    // The device kind picks which test counts: an iPad is held against the iPad Air, anything else
    // against the iPhone 6. A device that fails its test gets no row.
    const bool recentEnough = DeviceUtil::isCurrentDeviceiPad() ? DeviceUtil::isCurrentDeviceGreaterThanOrEqualToiPadAir()
                                                                : DeviceUtil::isCurrentDeviceGreaterThanOrEqualToiPhone6();
    if (!recentEnough) return nullptr;
    // Made without row(), so iconColor stays unset and the picture keeps its own colours.
    auto object = SettingObject::objectTitle("Backup options", std::string("BackupOptions-tv-icon"));
    object->nextViewController = [] { return scene(kBackupStoryboardName, kBackupOptionsScene); };
    return object;
}

std::shared_ptr<SettingObject> SettingObjectFactory::objectDev() {
    // There is no decoy test here, so a list that included this row would show it in the decoy
    // state too.
    auto object = row("Dev Utils", "Icon_Customize.png", appearance().settingsColorDefault());
    object->nextViewController = [] { return std::make_shared<DevSettingController>(); };
    return object;
}

std::optional<std::string> SettingObjectFactory::documentationAddress() {
    const auto base = platform::NSBundle::mainBundle().objectForInfoDictionaryKey(kVideoHowtoURLInfoKey).string();
    // An empty value counts as missing, since the parameters alone would not make an address.
    if (!base || base->empty()) return std::nullopt;
    std::string model = DeviceUtil::platformString();
    // Spaces are taken out before encoding, otherwise each would reach the address as an escape.
    std::erase(model, ' ');
    std::string address = *base;
    // Each part starts with "&" because the base already has its query. Model "iPhone 8", version
    // "120" and language "en" append "&d=iPhone8&v=120&l=en&e=1". Encoding keeps a "&" or "="
    // inside a value from being read as a new parameter.
    address += "&d=" + platform::PercentCodec::encode(model);
    address += "&v=" + platform::PercentCodec::encode(infoText(kBundleVersionKey));
    address += "&l=" + platform::PercentCodec::encode(platform::NSLocale::currentLanguageCode());
    address += "&e=1";
    return address;
}

std::shared_ptr<platform::UIViewController> SettingObjectFactory::scene(const std::string& storyboard,
                                                                       const std::string& identifier) {
    auto board = platform::UIStoryboard::storyboardWithName(storyboard);
    // An unknown storyboard and an unknown identifier both end as null, so callers have one case
    // to handle.
    auto controller = board ? board->instantiateViewControllerWithIdentifier(identifier) : nullptr;
    if (!controller) DDLogInfo("Settings: the screen {} of {} is not part of this build", identifier, storyboard);
    return controller;
}

void SettingObjectFactory::presentScene(const std::string& storyboard, const std::string& identifier) {
    // Looked up before the top screen is tested, so a missing scene is logged even when there is
    // nothing to present it on.
    auto controller = scene(storyboard, identifier);
    auto top = Utils::topViewController();
    if (!controller || !top) return;
    auto navigation = std::make_shared<platform::UINavigationController>(controller);
    // On other devices the navigation controller keeps its default presentation style. The style
    // has to be set before presenting to take effect.
    if (DeviceUtil::isCurrentDeviceiPad()) navigation->setModalPresentationStyle(platform::UIModalPresentationStyle::FormSheet);
    top->presentViewController(navigation, true, nullptr);
}

}  // namespace kestrin
