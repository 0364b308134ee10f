#pragma once

#include <memory>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/uikit/UITableViewDataSource.h"
#include "platform/uikit/UITableViewDelegate.h"
#include "platform/uikit/UIViewController.h"
#include "ui/auth/ChooseLoginTypeViewControllerDelegate.h"

namespace platform {
class UILabel;
class UITableView;
}  // namespace platform

namespace kestrin {

// The login-type chooser: a heading and one row per offered login method
// (PIN, Password, Pattern, "DAD-UVE"), each with its icon, title and one-line
// explanation. A tap reports the row's storyboard identifier to the delegate;
// the chooser opens nothing and does not dismiss itself. The host sets the
// delegate, dark mode and modes before the view loads. Main thread.
class ChooseLoginTypeViewController : public platform::UIViewController,
                                      public platform::UITableViewDataSource,
                                      public platform::UITableViewDelegate {
public:
    static constexpr const char* kStoryboardIdentifier = "ChooseLoginType";

    void viewDidLoad() override;

    void setDelegate(const std::shared_ptr<ChooseLoginTypeViewControllerDelegate>& d) { delegate_ = d; }
    bool darkMode() const { return darkMode_; }
    void setDarkMode(bool on) { darkMode_ = on; }
    long loginMode() const { return loginMode_; }
    void setLoginMode(long mode) { loginMode_ = mode; }
    long categoryMode() const { return categoryMode_; }
    void setCategoryMode(long mode) { categoryMode_ = mode; }

    const platform::Value::Array& passwordTypes() const { return passwordTypes_; }
    std::shared_ptr<platform::UITableView> tableView() const { return tableView_; }
    std::shared_ptr<platform::UILabel> mainTitleLabel() const { return mainTitleLabel_; }

    long tableViewNumberOfRowsInSection(platform::UITableView&, long section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView& tableView,
                                                                              const platform::NSIndexPath& indexPath) override;
    std::shared_ptr<platform::UIView> tableViewViewForFooterInSection(platform::UITableView&, long) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView, const platform::NSIndexPath& indexPath) override;

private:
    std::weak_ptr<ChooseLoginTypeViewControllerDelegate> delegate_;
    bool darkMode_ = false;
    long loginMode_ = 0;
    long categoryMode_ = 0;
    platform::Value::Array passwordTypes_;
    std::shared_ptr<platform::UITableView> tableView_;
    std::shared_ptr<platform::UILabel> mainTitleLabel_;
};

}  // namespace kestrin
