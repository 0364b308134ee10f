#pragma once

#include <memory>

#include "shell/BasicWorkflowViewController.h"

namespace platform {
class UIImageView;
class UILabel;
}  // namespace platform

namespace kestrin {

// A short page about the product in the first-launch storyboards: the app's
// icon, the build that runs and what the vault does. Its Done button
// dismisses it. On a 480-point-high screen the navigation bar is hidden.
// Main thread.
class AboutKestrinController : public BasicWorkflowViewController {
public:
    // Scene identifier in the first-launch storyboards.
    static constexpr const char* kSceneIdentifier = "AboutKestrinController";
    // The app's icon.
    static constexpr const char* kIconImageName = "kestrin-app-icon";
    // Localisation keys.
    static constexpr const char* kVersionFormat = "This is Kestrin, v. %@";
    static constexpr const char* kExplanation =
        "Kestrin keeps your passwords, cards, notes, documents and photos encrypted on your device. Only your "
        "passcode opens the vault; synchronisation and backups stay encrypted too.";

    // The version line in the headline font, the explanation in the body font,
    // rows as high as their content.
    void viewDidLoad() override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView& tableView,
                                            const platform::NSIndexPath& indexPath) override;
    // Dismisses the screen, animated.
    void DoneButtonPressed();

    std::shared_ptr<platform::UILabel> versionLabel() const { return versionLabel_.lock(); }
    std::shared_ptr<platform::UIImageView> iconImageView() const { return iconImageView_.lock(); }
    std::shared_ptr<platform::UILabel> explanationLabel() const { return explanationLabel_; }

protected:
    SmallScreenBar navigationBarOnSmallScreen() const override { return SmallScreenBar::Hidden; }

private:
    std::weak_ptr<platform::UILabel> versionLabel_;
    std::weak_ptr<platform::UIImageView> iconImageView_;
    std::shared_ptr<platform::UILabel> explanationLabel_;
};

}  // namespace kestrin
