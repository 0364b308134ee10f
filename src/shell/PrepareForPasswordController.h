#pragma once

#include <string>

#include "platform/foundation/Value.h"
#include "shell/BasicWorkflowViewController.h"
#include "ui/auth/ChooseLoginTypeViewControllerDelegate.h"

namespace kestrin {

// The choice of the passcode type: a header cell, then one row per offered
// type (PIN, password, pattern, TriPin). A row records its type in
// `selectedPasswordType` and follows "setPasscodeSegue" to the password step,
// which gets the type and the installer. Main thread.
class PrepareForPasswordController : public BasicWorkflowViewController,
                                     public ChooseLoginTypeViewControllerDelegate {
public:
    static constexpr const char* kSetPasscodeSegue = "setPasscodeSegue";
    static constexpr const char* kHeaderIdentifier = "headerNewUser";
    static constexpr const char* kTypeIdentifier = "passwordType";
    static constexpr double kHeaderHeight = 150;
    static constexpr double kTypeRowHeight = 52;

    void viewDidLoad() override;
    void prepareForSegue(platform::UIStoryboardSegue& segue, const platform::UISender& sender) override;

    const platform::Value::Array& passwordTypes() const { return passwordTypes_; }
    const std::string& selectedPasswordType() const { return selectedPasswordType_; }

    // Records the type and moves on to the password step.
    void loginTypeViewControllerDidChoosePasswordType(const std::string& passwordType) override;

    long numberOfSectionsInTableView(platform::UITableView&) override { return 2; }
    long tableViewNumberOfRowsInSection(platform::UITableView&, long section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(
        platform::UITableView& tableView, const platform::NSIndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView& tableView,
                                            const platform::NSIndexPath& indexPath) override;
    std::shared_ptr<platform::UIView> tableViewViewForFooterInSection(platform::UITableView&, long) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                          const platform::NSIndexPath& indexPath) override;

protected:
    SmallScreenBar navigationBarOnSmallScreen() const override { return SmallScreenBar::Shown; }

private:
    platform::Value::Array passwordTypes_;
    std::string selectedPasswordType_;
};

}  // namespace kestrin
