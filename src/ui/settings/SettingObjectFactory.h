#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/settings/SettingObjectSection.h"

namespace platform {
class UIViewController;
}

namespace kestrin {

class SettingObject;

// The rows of the Settings tab's root list: four sections, About, Security,
// Data and Settings, in that order. While the decoy vault is unlocked only
// the two About rows are made and the three other sections stay empty. Each
// row maker answers null when its row is not shown. Rows whose screen's
// storyboard is not registered are still listed and open nothing. Main thread.
class SettingObjectFactory {
public:
    // Info key of the documentation page's address (it already holds a query).
    static constexpr const char* kVideoHowtoURLInfoKey = "ZM_VideoHowtoURL";

    static std::vector<SettingObjectSection> availableSettingSections();
    static SettingObjectSection newAboutSection();
    static SettingObjectSection newSecuritySection();
    static SettingObjectSection newDataSection();
    static SettingObjectSection newSettingsSection();

    static std::shared_ptr<SettingObject> objectAboutKestrin();
    static std::shared_ptr<SettingObject> objectUsersGuide();
    static std::shared_ptr<SettingObject> objectChangePassword();
    static std::shared_ptr<SettingObject> objectDecoySafe();
    static std::shared_ptr<SettingObject> objectBreakInAttemps();
    static std::shared_ptr<SettingObject> objectSynchronization();
    static std::shared_ptr<SettingObject> objectExportBackup();
    static std::shared_ptr<SettingObject> objectImportBackup();
    static std::shared_ptr<SettingObject> objectExportPDF();
    static std::shared_ptr<SettingObject> objectColorTheme();
    static std::shared_ptr<SettingObject> objectSecurityOption();
    static std::shared_ptr<SettingObject> objectBackupOption();
    // The developer screen's row; no list shows it.
    static std::shared_ptr<SettingObject> objectDev();

    // The documentation page's address: the Info value followed by the
    // device model without spaces, the bundle version and the language, each
    // percent-encoded, and "&e=1". Nothing when the Info value is missing.
    static std::optional<std::string> documentationAddress();

private:
    // The scene, or null when this build has no such screen (logged).
    static std::shared_ptr<platform::UIViewController> scene(const std::string& storyboard,
                                                            const std::string& identifier);
    // Presents the scene, wrapped in a navigation controller (form sheet on a
    // tablet), on the top-most screen; nothing when the scene is missing.
    static void presentScene(const std::string& storyboard, const std::string& identifier);
    static bool isDecoyUnlocked();
};

}  // namespace kestrin
