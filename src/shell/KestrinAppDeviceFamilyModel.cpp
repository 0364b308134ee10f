/*
 * Fills a new family in one step; the title is looked up here, once, and stored as plain text.
 */
#include "shell/KestrinAppDeviceFamilyModel.h"

#include "platform/foundation/NSBundle.h"

namespace kestrin {

std::shared_ptr<KestrinAppDeviceFamilyModel> KestrinAppDeviceFamilyModel::initWithTitle(
    const std::string& titleKey, std::vector<std::shared_ptr<KestrinAppModel>> apps) {
    auto family = std::make_shared<KestrinAppDeviceFamilyModel>();
    family->familyTitle = platform::NSLocalizedString(titleKey);
    // Moves the list only; the records in it stay shared with other holders.
    family->familyApplications = std::move(apps);
    return family;
}

}  // namespace kestrin
