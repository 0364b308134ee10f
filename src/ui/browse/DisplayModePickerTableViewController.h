#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/graphics/UIColor.h"
#include "platform/uikit/UITableViewController.h"
#include "ui/browse/DisplayMode.h"
#include "ui/browse/DisplayModePickerTableViewControllerDelegate.h"

namespace platform {
class UISegmentedControl;
class UISwitch;
}  // namespace platform

namespace kestrin {

// The small table that chooses how the item container shows a category: a
// segmented control switches between thumbnails (0) and list (1), one row per
// sort of the current kind selects the mode, and on a phone in thumbnails
// mode a "Title" switch turns card titles on and off. Every choice is stored
// at once through DisplayModeFactory and told to the delegate (the switch
// posts "updateDisplayMode" instead). The stored choice is the truth: a
// picker shown again starts from it. Main thread only.
class DisplayModePickerTableViewController : public platform::UITableViewController {
public:
    using SwitchRow = std::map<std::string, std::string>;
    using Row = std::variant<std::shared_ptr<DisplayMode>, SwitchRow>;

    static constexpr const char* kStoryboardIdentifier = "DisplayModePicker";
    static constexpr const char* kCellIdentifier = "cell";
    static constexpr const char* kUpdateDisplayMode = "updateDisplayMode";
    static constexpr double kWidth = 260;
    static constexpr double kHeightWithTitleSwitch = 369;
    static constexpr double kHeight = 309;

    DisplayModePickerTableViewController();

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    std::shared_ptr<DisplayModePickerTableViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<DisplayModePickerTableViewControllerDelegate>& d) { delegate_ = d; }
    const std::optional<platform::UIColor>& currentColor() const { return currentColor_; }
    void setCurrentColor(std::optional<platform::UIColor> color) { currentColor_ = std::move(color); }
    std::shared_ptr<platform::UISegmentedControl> segmentedControl() const { return segmentedControl_; }
    const std::shared_ptr<DisplayMode>& currentDisplayMode() const { return currentDisplayMode_; }
    const std::vector<std::shared_ptr<DisplayMode>>& availableDisplayMode() const { return availableDisplayMode_; }
    const std::vector<std::vector<Row>>& contentData() const { return contentData_; }

    // Rebuilds the content from the stored choice, then refreshUI.
    void reloadData();
    // Applies the colour and the stored kind to the controls and reloads the table.
    void refreshUI();
    static std::vector<SwitchRow> createCustomActions();
    // Flips the stored kind (whatever segment was touched).
    void segmentControlValueChanged();
    void titleSwitchValueChanged(bool on);
    // "Sort by %@" without its placeholder.
    static std::string sortByHeader();

    long numberOfSectionsInTableView(platform::UITableView& tableView) override;
    long tableViewNumberOfRowsInSection(platform::UITableView& tableView, long section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(
        platform::UITableView& tableView, const platform::NSIndexPath& path) override;
    std::optional<std::string> tableViewTitleForHeaderInSection(platform::UITableView& tableView,
                                                                long section) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView, const platform::NSIndexPath& path) override;

private:
    std::weak_ptr<DisplayModePickerTableViewControllerDelegate> delegate_;
    std::optional<platform::UIColor> currentColor_;
    std::shared_ptr<platform::UISegmentedControl> segmentedControl_;
    std::shared_ptr<DisplayMode> currentDisplayMode_;
    std::vector<std::shared_ptr<DisplayMode>> availableDisplayMode_;
    std::vector<SwitchRow> switchActions_;
    std::vector<std::vector<Row>> contentData_;
};

}  // namespace kestrin
