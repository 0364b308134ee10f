#pragma once

#include <memory>
#include <vector>

#include "ui/settings/SettingObjectSection.h"

namespace kestrin {

class SettingObject;

// The rows of the makers' settings: the country template packs, the design
// flag and the export utility, one section each, without headers or
// footers. Main thread.
class DevSettingObjectFactory {
public:
    // Where the export utility's screen lives.
    static constexpr const char* kUtilExportStoryboard = "SettingAndroidStoryBoard";
    static constexpr const char* kUtilExportScene = "RootViewController";

    static std::vector<SettingObjectSection> availableDevSettingSection();
    static SettingObjectSection localizationSection();
    static SettingObjectSection configDataSection();
    static SettingObjectSection exportSection();

    // Pushes the country template packs screen.
    static std::shared_ptr<SettingObject> objectLocalization();
    // Switch stored under "DesignModeActivated"; a change posts "REFRESH_DB".
    static std::shared_ptr<SettingObject> objectDisplayConfigData();
    // Pushes the export utility's scene; nothing while no storyboard holds it.
    static std::shared_ptr<SettingObject> objectUtilExport();

    // The object the notification carries, standing for this class.
    static const void* notificationObject();
};

}  // namespace kestrin
