/*
 * Supplies the settings list with the sections that DevSettingObjectFactory returns at each call.
 */
#include "settings/screens/DevSettingController.h"

#include "settings/screens/DevSettingObjectFactory.h"

namespace kestrin {

std::vector<SettingObjectSection> DevSettingController::sectionContent() {
    return DevSettingObjectFactory::availableDevSettingSection();
}

}  // namespace kestrin
