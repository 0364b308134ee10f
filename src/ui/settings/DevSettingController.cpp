/*
 * Hands the base list its sections, built anew by the factory at each call.
 */
#include "ui/settings/DevSettingController.h"

#include "ui/settings/DevSettingObjectFactory.h"

namespace kestrin {

std::vector<SettingObjectSection> DevSettingController::sectionContent() {
    return DevSettingObjectFactory::availableDevSettingSection();
}

}  // namespace kestrin
