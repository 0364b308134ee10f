#pragma once

#include <memory>

#include "platform/uikit/UIViewController.h"

namespace platform {
class UISplitViewController;
}

namespace kestrin {

class SettingController;

// The Settings tab on a tablet: a split view with the settings list on the
// left and the chosen screen on the right, always side by side (the
// container gives the split view regular size classes). Main thread.
class SettingContainerController : public platform::UIViewController {
public:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    std::shared_ptr<platform::UISplitViewController> settingsSplitViewController() const { return split_; }
    std::shared_ptr<SettingController> settingController() const { return list_; }

private:
    std::shared_ptr<platform::UISplitViewController> split_;
    std::shared_ptr<SettingController> list_;
};

}  // namespace kestrin
