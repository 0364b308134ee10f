#pragma once

#include <memory>

#include "platform/uikit/UIViewController.h"

namespace platform {
class UIButton;
}

namespace kestrin {

class UIViewWithGradientAndBackground;

// The base of the first-launch screens that are not tables (the password
// step): a background view, a continue button for the steps that have one,
// a navigation bar that draws no bar, the view localised from "Localizable",
// the default (dark) status bar, portrait only. Main thread.
class WorkflowViewController : public platform::UIViewController {
public:
    void viewDidLoad() override;

    // Whether the step shows its continue button; YES here.
    virtual bool shouldHaveContinueButton() const { return true; }

    std::shared_ptr<platform::UIButton> continueButton() const { return continueButton_; }
    std::shared_ptr<UIViewWithGradientAndBackground> textureView() const { return textureView_; }

    bool shouldAutorotate() override { return false; }
    platform::UIInterfaceOrientationMask supportedInterfaceOrientations() override;
    platform::UIStatusBarStyle preferredStatusBarStyle() override { return platform::UIStatusBarStyle::Default; }

private:
    std::shared_ptr<platform::UIButton> continueButton_;
    std::shared_ptr<UIViewWithGradientAndBackground> textureView_;
};

}  // namespace kestrin
