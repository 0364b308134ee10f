#pragma once

#include <memory>

namespace kestrin {

class DisplayMode;
class DisplayModePickerTableViewController;

// Told of every mode chosen in the display-mode picker (the card-title switch
// is announced by the notification "updateDisplayMode" instead).
class DisplayModePickerTableViewControllerDelegate {
public:
    virtual ~DisplayModePickerTableViewControllerDelegate() = default;
    virtual void DisplayModePickerControllerDidChangedDisplayMode(DisplayModePickerTableViewController& picker,
                                                                  const std::shared_ptr<DisplayMode>& mode) = 0;
};

}  // namespace kestrin
