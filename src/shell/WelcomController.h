#pragma once

#include <memory>

#include "shell/BasicWorkflowViewController.h"

namespace platform {
class UIImageView;
class UILabel;
}  // namespace platform

namespace kestrin {

class MissingThumbnails;

// The first screen of the first launch: the welcome, and whether the user
// already has a vault elsewhere. It makes the workflow's installer; the row
// "No" follows "newUserSegue" (a new user), the row "Yes"
// "existingUserSegue" (an existing user, `isExistingUser` YES). A segue that
// is not wired yet logs and leaves the screen where it is. Main thread.
class WelcomController : public BasicWorkflowViewController {
public:
    static constexpr const char* kNewUserSegue = "newUserSegue";
    static constexpr const char* kExistingUserSegue = "existingUserSegue";
    // Rows of the one section.
    static constexpr long kHeaderRow = 0;
    static constexpr long kNewUserRow = 1;
    static constexpr long kExistingUserRow = 2;
    static constexpr long kAboutRow = 3;

    // `thumbnails` goes to the installation the workflow runs.
    explicit WelcomController(std::shared_ptr<MissingThumbnails> thumbnails) : thumbnails_(std::move(thumbnails)) {}

    void viewDidLoad() override;
    void prepareForSegue(platform::UIStoryboardSegue& segue, const platform::UISender& sender) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                          const platform::NSIndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView& tableView,
                                            const platform::NSIndexPath& indexPath) override;

    std::shared_ptr<platform::UIImageView> logoImageView() const { return logoImageView_; }
    std::shared_ptr<platform::UILabel> welcomeLabel() const { return welcomeLabel_; }
    std::shared_ptr<platform::UILabel> everUsedLabel() const { return everUsedLabel_; }
    std::shared_ptr<platform::UILabel> noNewLabel() const { return noNewLabel_; }
    std::shared_ptr<platform::UILabel> aboutLabel() const { return aboutLabel_; }

protected:
    SmallScreenBar navigationBarOnSmallScreen() const override { return SmallScreenBar::Hidden; }

private:
    std::shared_ptr<MissingThumbnails> thumbnails_;
    std::shared_ptr<platform::UIImageView> logoImageView_;
    std::shared_ptr<platform::UILabel> welcomeLabel_;
    std::shared_ptr<platform::UILabel> everUsedLabel_;
    std::shared_ptr<platform::UILabel> noNewLabel_;
    std::shared_ptr<platform::UILabel> aboutLabel_;
};

}  // namespace kestrin
