#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/UITableViewCell.h"

namespace platform {
class UIButton;
class UILabel;
class UISegmentedControl;
class UISwitch;
class UITextField;
}  // namespace platform

namespace kestrin {

// A row of a category form carrying its controls: a title field, a
// segmented control, a labelled switch and a labelled picture button. The
// cell lays them out and has no behaviour of its own. Main thread.
class EditCategoryCell : public platform::UITableViewCell {
public:
    // A new cell with its controls in its content view.
    static std::shared_ptr<EditCategoryCell> cellWithIdentifier(std::optional<std::string> reuseIdentifier);
    // The controls, not yet placed: use cellWithIdentifier.
    explicit EditCategoryCell(std::optional<std::string> reuseIdentifier = std::nullopt);

    const std::shared_ptr<platform::UITextField>& titleTextField() const { return titleTextField_; }
    const std::shared_ptr<platform::UISegmentedControl>& segmentedControl() const { return segmentedControl_; }
    const std::shared_ptr<platform::UILabel>& labelForSwitch() const { return labelForSwitch_; }
    const std::shared_ptr<platform::UISwitch>& switchControl() const { return switchControl_; }
    const std::shared_ptr<platform::UILabel>& labelForImagePicker() const { return labelForImagePicker_; }
    const std::shared_ptr<platform::UIButton>& imagePickerButton() const { return imagePickerButton_; }

    void layoutSubviews() override;

private:
    std::shared_ptr<platform::UITextField> titleTextField_;
    std::shared_ptr<platform::UISegmentedControl> segmentedControl_;
    std::shared_ptr<platform::UILabel> labelForSwitch_;
    std::shared_ptr<platform::UISwitch> switchControl_;
    std::shared_ptr<platform::UILabel> labelForImagePicker_;
    std::shared_ptr<platform::UIButton> imagePickerButton_;
};

}  // namespace kestrin
