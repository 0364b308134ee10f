/*
 * Registers the functions that build the settings screens under their storyboard and scene names,
 * then has three other screens register their own. The two functions here build nothing until
 * their scene is requested, so registration must come before the first request.
 */
#include "ui/settings/SettingsStoryboards.h"

#include "common/DeviceUtil.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIStoryboard.h"
#include "ui/auth/DecoySettingRootController.h"
#include "ui/auth/tracker/WithingsActiviteViewController.h"
#include "ui/settings/SettingColorThemeViewController.h"
#include "ui/settings/SettingContainerController.h"
#include "ui/settings/SettingController.h"

namespace kestrin {

void SettingsStoryboards::registerStoryboards() {
    platform::UIStoryboard::registerScene(
        kSettingsStoryboard, kSettingsScene,
        [](platform::UIStoryboard&) -> std::shared_ptr<platform::UIViewController> {
            // The device is checked when the scene is built, not when it is registered. The return
            // type is spelled out because the two branches return pointers to different classes.
            if (DeviceUtil::isCurrentDeviceiPad()) return std::make_shared<SettingContainerController>();
            // A phone shows one column: the list with its screens pushed.
            return std::make_shared<platform::UINavigationController>(std::make_shared<SettingController>());
        },
        true);
    // The settings a tablet's category list presents over the items.
    platform::UIStoryboard::registerScene(kSettingsStoryboard, kTabletSettingsScene, [](platform::UIStoryboard&) {
        return std::make_shared<SettingContainerController>();
    });
    SettingColorThemeViewController::registerStoryboard();
    DecoySettingRootController::registerStoryboard();
    WithingsActiviteViewController::registerStoryboard();
}

}  // namespace kestrin
