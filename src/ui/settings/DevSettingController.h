#pragma once

#include "ui/settings/SettingObjectViewController.h"

namespace kestrin {

// The makers' settings list (grouped), built from DevSettingObjectFactory.
// No list of the app opens it. Main thread.
class DevSettingController : public SettingObjectViewController {
public:
    std::vector<SettingObjectSection> sectionContent() override;
};

}  // namespace kestrin
