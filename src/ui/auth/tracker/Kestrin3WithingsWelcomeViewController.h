#pragma once

#include <memory>

#include "platform/uikit/UIViewController.h"

namespace platform {
class UIButton;
class UIImageView;
class UILabel;
}  // namespace platform

namespace kestrin {

// The one-time introduction of the tracker lock, presented after an unlock.
// "Done" and "Connect" both mark it answered ("welcomeScreenWithings"), so it
// is not shown again; "Connect" also leads to the settings' security options
// where the tracker is paired; the link opens the maker's page. Portrait only.
// Made from the storyboard "Kestrin3WelcomeStoryboard" as "withings". Main thread.
class Kestrin3WithingsWelcomeViewController : public platform::UIViewController {
public:
    static constexpr const char* kStoryboardName = "Kestrin3WelcomeStoryboard";
    static constexpr const char* kSceneIdentifier = "withings";
    static constexpr const char* kAnsweredKey = "welcomeScreenWithings";
    static constexpr const char* kSelectAdvancedSecurityNotification = "selectAdvancedSecurity";

    static void registerStoryboard();

    void viewDidLoad() override;
    bool shouldAutorotate() override { return false; }
    platform::UIInterfaceOrientationMask supportedInterfaceOrientations() override;

    void doneButtonPressed();
    void connectButtonPressed();
    void urlButtonPressed();

private:
    void buildViews();

    std::shared_ptr<platform::UILabel> titleLabel_;
    std::shared_ptr<platform::UILabel> messageLabel_;
    std::shared_ptr<platform::UIImageView> watchImageView_;
    std::shared_ptr<platform::UIButton> connectButton_;
    std::shared_ptr<platform::UIButton> doneButton_;
    std::shared_ptr<platform::UIButton> urlButton_;
};

}  // namespace kestrin
