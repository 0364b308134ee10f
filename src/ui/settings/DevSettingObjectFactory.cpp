/*
 * Builds the rows of a settings list, each wrapped in a section of its own. Two rows carry a
 * closure that creates the next screen only when it is called. The third carries a switch whose
 * state lives in the user defaults; flipping it stores the new value and then posts
 * kRefreshDBNotification.
 */
#include "ui/settings/DevSettingObjectFactory.h"

#include "items/CategoryInteractionController.h"
#include "items/SectionCategoryDataSource.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UISwitch.h"
#include "settings/SettingsKeys.h"
#include "ui/common/AppearanceManager.h"
#include "ui/settings/LocalizationViewController.h"
#include "ui/settings/SettingObject.h"

namespace kestrin {

namespace {
constexpr const char* kCustomizeIcon = "Icon_Customize.png";
// Only the address matters, the value is never read: it gives the static functions, which have no
// instance, a fixed and unique sender for their notifications.
constexpr char kClassTag = 0;

SettingObjectSection devSectionOf(std::shared_ptr<SettingObject> row) {
    SettingObjectSection section;
    section.objectsList.push_back(std::move(row));
    return section;
}
}  // namespace

const void* DevSettingObjectFactory::notificationObject() { return &kClassTag; }

std::vector<SettingObjectSection> DevSettingObjectFactory::availableDevSettingSection() {
    return {localizationSection(), configDataSection(), exportSection()};
}

SettingObjectSection DevSettingObjectFactory::localizationSection() { return devSectionOf(objectLocalization()); }

SettingObjectSection DevSettingObjectFactory::configDataSection() { return devSectionOf(objectDisplayConfigData()); }

SettingObjectSection DevSettingObjectFactory::exportSection() { return devSectionOf(objectUtilExport()); }

std::shared_ptr<SettingObject> DevSettingObjectFactory::objectLocalization() {
    auto object = SettingObject::objectTitle("Additional Templates", std::string("Icon_Localization.png"));
    object->nextViewController = [] { return std::make_shared<LocalizationViewController>(); };
    return object;
}

std::shared_ptr<SettingObject> DevSettingObjectFactory::objectDisplayConfigData() {
    auto object = SettingObject::objectTitle("Display Config Data", std::string(kCustomizeIcon));
    // Read once, when the row is built. The handler below writes the defaults but leaves this
    // field alone, so a row built earlier keeps its old value.
    object->switchValue =
        platform::NSUserDefaults::standardUserDefaults()->boolForKey(SectionCategoryDataSource::kDesignModeActivatedKey);
    object->switchValueChanged = [](platform::UISwitch& sender) {
        // Stored before the post, so an observer that reads the key while handling the
        // notification finds the new value.
        platform::NSUserDefaults::standardUserDefaults()->setBool(sender.isOn(),
                                                                  SectionCategoryDataSource::kDesignModeActivatedKey);
        platform::NSNotificationCenter::defaultCenter().postNotificationName(kRefreshDBNotification,
                                                                             notificationObject());
    };
    return object;
}

std::shared_ptr<SettingObject> DevSettingObjectFactory::objectUtilExport() {
    auto object = SettingObject::objectTitle("Utils Export", std::string(kCustomizeIcon));
    // The return type is spelled out because nullptr and the controller pointer would otherwise
    // deduce different types.
    object->nextViewController = []() -> std::shared_ptr<platform::UIViewController> {
        // An unregistered storyboard, or one that comes back null, yields no controller, so
        // whoever calls nextViewController must be ready for null.
        if (!platform::UIStoryboard::hasStoryboard(kUtilExportStoryboard)) return nullptr;
        auto storyboard = platform::UIStoryboard::storyboardWithName(kUtilExportStoryboard);
        return storyboard ? storyboard->instantiateViewControllerWithIdentifier(kUtilExportScene) : nullptr;
    };
    return object;
}

}  // namespace kestrin
