#pragma once

#include <memory>

#include "platform/uikit/UIViewController.h"

namespace platform {
class UIButton;
class UILabel;
}  // namespace platform

namespace kestrin {

// The one-time welcome of version 3, the initial screen of
// "Kestrin3WelcomeStoryboard". It keeps the dark status bar while shown; its
// OK button dismisses it and then records "welcomeScreenKestrin3" so that it
// is not shown again. Main thread.
class Kestrin3WelcomeViewController : public platform::UIViewController {
public:
    static constexpr const char* kSceneIdentifier = "Kestrin3Welcome";
    static constexpr const char* kWelcomeScreenKestrin3Key = "welcomeScreenKestrin3";

    // Registers the screen as the storyboard's initial scene.
    static void registerStoryboard();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void okButtonPressed();

    std::shared_ptr<platform::UILabel> titleLabel() const { return titleLabel_; }
    std::shared_ptr<platform::UILabel> detailLabel() const { return detailLabel_; }
    std::shared_ptr<platform::UIButton> okButton() const { return okButton_; }

private:
    std::shared_ptr<platform::UILabel> titleLabel_;
    std::shared_ptr<platform::UILabel> detailLabel_;
    std::shared_ptr<platform::UIButton> okButton_;
};

}  // namespace kestrin
