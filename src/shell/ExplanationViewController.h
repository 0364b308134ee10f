#pragma once

#include <memory>

#include "shell/BasicWorkflowViewController.h"

namespace platform {
class UIImageView;
class UILabel;
}  // namespace platform

namespace kestrin {

// The screen that tells a new user why a passcode protects the vault; its
// row "Set up your passcode" follows "setupPasswordSegue" to the choice of
// the passcode type. Main thread.
class ExplanationViewController : public BasicWorkflowViewController {
public:
    static constexpr const char* kSetupPasswordSegue = "setupPasswordSegue";
    static constexpr long kSetupRow = 1;

    void viewDidLoad() override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                          const platform::NSIndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView& tableView,
                                            const platform::NSIndexPath& indexPath) override;

    std::shared_ptr<platform::UIImageView> illustrationImageView() const { return illustrationImageView_; }
    std::shared_ptr<platform::UILabel> detailLabel() const { return detailLabel_; }
    std::shared_ptr<platform::UILabel> setupYourPassword() const { return setupYourPassword_; }

protected:
    SmallScreenBar navigationBarOnSmallScreen() const override { return SmallScreenBar::Shown; }

private:
    std::shared_ptr<platform::UIImageView> illustrationImageView_;
    std::shared_ptr<platform::UILabel> detailLabel_;
    std::shared_ptr<platform::UILabel> setupYourPassword_;
};

}  // namespace kestrin
