#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/uikit/UITableViewController.h"

namespace kestrin {

class ColorPickerViewControllerDelegate;

// The list of the colour themes a user may pick (1 to 10): the theme's name
// and round swatch, the selected one checked. Picking tells the delegate and
// leaves the picker on screen; the check moves when the list is shown again.
// Main thread.
class ColorPickerViewController : public platform::UITableViewController {
public:
    static constexpr const char* kCellIdentifier = "cell";

    ColorPickerViewController();

    std::weak_ptr<ColorPickerViewControllerDelegate> delegate;
    int32_t selectedColor = 0;
    std::vector<int32_t> colors;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    long tableViewNumberOfRowsInSection(platform::UITableView& tableView, long section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(
        platform::UITableView& tableView, const platform::NSIndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                          const platform::NSIndexPath& indexPath) override;
};

}  // namespace kestrin
