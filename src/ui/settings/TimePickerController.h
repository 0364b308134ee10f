#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"
#include "ui/common/AdvancedTableViewController.h"

namespace kestrin {

// The one-choice screen that edits one time setting: one row per entry of
// its time list, the stored value checked in the tint colour. Choosing a row
// stores its "time" text under the key, flushes the defaults, posts
// "resetIdleTimer" and leaves (dismissed when first of its navigation stack,
// else popped). While a paired activity tracker decides when the vault locks,
// the auto-lock and grace-period pickers show one explanatory row and ignore
// taps. Main thread.
class TimePickerController : public AdvancedTableViewController {
public:
    static constexpr const char* kCellIdentifier = "Cell";

    // Null (logged) without a key.
    static std::shared_ptr<TimePickerController> initWithTitle(const std::string& title,
                                                               const std::optional<std::string>& headerMessage,
                                                               const std::optional<std::string>& footerMessage,
                                                               const platform::Value::Array& possibleValues,
                                                               const std::string& persitenceDataKey);

    // What the screen asks of the activity tracker: whether one is paired,
    // and the explanation shown while it decides. The app installs them at
    // start-up; without them no tracker is paired.
    static void setActivityTrackerProbe(std::function<bool()> isRegistered, std::function<std::string()> subtitle);

    std::string navTitle;
    std::optional<std::string> headerMessage;
    std::optional<std::string> footerMessage;
    platform::Value::Array possibleValue;
    std::string persitenceDataKey;
    std::string currentTime;
    bool isDrivenByWithingsActivity = false;

    TimePickerController();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                          const platform::NSIndexPath& indexPath) override;

protected:
    long numberOfRowsOfContent(platform::UITableView& tableView, long section) override;
    std::shared_ptr<platform::UITableViewCell> cellOfContent(platform::UITableView& tableView,
                                                             const platform::NSIndexPath& indexPath) override;
    std::optional<std::string> titleForHeaderOfContent(platform::UITableView& tableView, long section) override;
    std::optional<std::string> titleForFooterOfContent(platform::UITableView& tableView, long section) override;
    // The header message wraps over several lines instead of being cut.
    std::shared_ptr<platform::UIView> tableViewViewForHeaderInSection(platform::UITableView& tableView,
                                                                      long section) override;
    double tableViewHeightForHeaderInSection(platform::UITableView& tableView, long section) override;
};

}  // namespace kestrin
