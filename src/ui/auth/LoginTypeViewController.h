#pragma once

#include <memory>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/uikit/UITableViewController.h"

namespace kestrin {

class LoginTypeViewController;

// Told which login method the plain list chooser's user picked.
class LoginTypeViewControllerDelegate {
public:
    virtual ~LoginTypeViewControllerDelegate() = default;
    virtual void loginTypeViewControllerPasswordType(LoginTypeViewController& chooser, const std::string& passwordType) = 0;
};

// An earlier chooser of the login method as a plain list (320 by 650 points,
// rows of 303 / count points, at most 58), kept with the app and reached by
// no flow. A tap reports the row's storyboard identifier. Main thread.
class LoginTypeViewController : public platform::UITableViewController {
public:
    static constexpr const char* kCellIdentifier = "Cell";

    void viewDidLoad() override;

    void setDelegate(const std::shared_ptr<LoginTypeViewControllerDelegate>& d) { delegate_ = d; }
    bool isDisplayInPopOver() const { return isDisplayInPopOver_; }
    void setIsDisplayInPopOver(bool on) { isDisplayInPopOver_ = on; }
    const platform::Value::Array& content() const { return content_; }

    long tableViewNumberOfRowsInSection(platform::UITableView&, long) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView& tableView,
                                                                              const platform::NSIndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView, const platform::NSIndexPath& indexPath) override;

private:
    std::weak_ptr<LoginTypeViewControllerDelegate> delegate_;
    bool isDisplayInPopOver_ = false;
    platform::Value::Array content_;
};

}  // namespace kestrin
