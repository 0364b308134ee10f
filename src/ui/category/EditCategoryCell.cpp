/*
 * Lays out one tall form row from fixed offsets and the width of the content view. The constructor
 * only makes the controls; cellWithIdentifier puts them in the content view, and layoutSubviews
 * gives them their frames again at each layout pass. The four lines are bands of 44 points, so the
 * table has to give the row 4 * 44 = 176 points; the cell does not ask for that height itself.
 */
#include "ui/category/EditCategoryCell.h"

#include <algorithm>

#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UISegmentedControl.h"
#include "platform/uikit/UISwitch.h"
#include "platform/uikit/UITextField.h"

namespace kestrin {

namespace {
constexpr double kMargin = 15;
constexpr double kRowHeight = 44;
constexpr double kSwitchWidth = 51;
constexpr double kSwitchHeight = 31;
constexpr double kButtonSide = 36;
}  // namespace

EditCategoryCell::EditCategoryCell(std::optional<std::string> reuseIdentifier)
    : platform::UITableViewCell(platform::UITableViewCellStyle::Default, std::move(reuseIdentifier)),
      titleTextField_(std::make_shared<platform::UITextField>()),
      segmentedControl_(std::make_shared<platform::UISegmentedControl>()),
      labelForSwitch_(std::make_shared<platform::UILabel>()),
      switchControl_(std::make_shared<platform::UISwitch>()),
      labelForImagePicker_(std::make_shared<platform::UILabel>()),
      imagePickerButton_(platform::UIButton::buttonWithType(platform::UIButtonType::Custom)) {
    // The picture well shows its outline also while it holds no picture.
    imagePickerButton_->layer()->borderWidth = 1;
    imagePickerButton_->layer()->borderColor = platform::UIColor::lightGrayColor();
    imagePickerButton_->layer()->cornerRadius = 4;
}

std::shared_ptr<EditCategoryCell> EditCategoryCell::cellWithIdentifier(std::optional<std::string> reuseIdentifier) {
    auto cell = std::make_shared<EditCategoryCell>(std::move(reuseIdentifier));
    auto content = cell->contentView();
    content->addSubview(cell->titleTextField_);
    content->addSubview(cell->segmentedControl_);
    content->addSubview(cell->labelForSwitch_);
    content->addSubview(cell->switchControl_);
    content->addSubview(cell->labelForImagePicker_);
    content->addSubview(cell->imagePickerButton_);
    return cell;
}

void EditCategoryCell::layoutSubviews() {
    // The base class goes first because it sizes the content view, whose width all the frames
    // below are taken from.
    platform::UITableViewCell::layoutSubviews();
    // Four lines: the title, the segments, the switch with its label, the
    // picture button with its label.
    const double width = std::max(0.0, contentView()->bounds().size.width - 2 * kMargin);
    titleTextField_->setFrame(platform::CGRectMake(kMargin, 6, width, 32));
    segmentedControl_->setFrame(platform::CGRectMake(kMargin, kRowHeight + 7, width, 29));
    // The label gets what the switch and a gap of 8 leave. In a content view 320 wide, width is
    // 290 and the label 231: it ends at 246 and the switch runs from 254 to 305. The clamp keeps a
    // narrow cell from giving a negative width.
    const double labelWidth = std::max(0.0, width - kSwitchWidth - 8);
    labelForSwitch_->setFrame(platform::CGRectMake(kMargin, 2 * kRowHeight + 12, labelWidth, 21));
    // The 6.5 centres the switch in its band: (44 - 31) / 2.
    switchControl_->setFrame(platform::CGRectMake(kMargin + width - kSwitchWidth, 2 * kRowHeight + 6.5, kSwitchWidth,
                                                  kSwitchHeight));
    const double pickerLabelWidth = std::max(0.0, width - kButtonSide - 8);
    labelForImagePicker_->setFrame(platform::CGRectMake(kMargin, 3 * kRowHeight + 12, pickerLabelWidth, 21));
    // Right-aligned like the switch: at 320 points it starts at 15 + 290 - 36 = 269. The 4 centres
    // it in its band, (44 - 36) / 2.
    imagePickerButton_->setFrame(
        platform::CGRectMake(kMargin + width - kButtonSide, 3 * kRowHeight + 4, kButtonSide, kButtonSide));
}

}  // namespace kestrin
