#pragma once

#include <memory>
#include <string>
#include <vector>

#include "shell/KestrinAppModel.h"

namespace kestrin {

// The editions of one device family, under the family's localised title.
class KestrinAppDeviceFamilyModel {
public:
    std::string familyTitle;
    std::vector<std::shared_ptr<KestrinAppModel>> familyApplications;

    // A new family: the title localised from its key, the list kept.
    static std::shared_ptr<KestrinAppDeviceFamilyModel> initWithTitle(
        const std::string& titleKey, std::vector<std::shared_ptr<KestrinAppModel>> apps);
};

}  // namespace kestrin
