/*
 * Builds three table cells once, each with a caption on the left and a field or label on the
 * right, then hands them out and sets their frames. The public members are the very views inside
 * the cells, so a change made through them shows in the rows.
 */
#include "ui/common/KeyConfirmationCells.h"

#include <algorithm>

#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UITextField.h"

namespace kestrin {

namespace {

constexpr double kCaptionWidth = 110;
constexpr double kRowHeight = 44;
constexpr double kInset = 15;

std::shared_ptr<platform::UITableViewCell> plainCell() {
    auto cell = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Default, std::string());
    cell->setSelectionStyle(platform::UITableViewCellSelectionStyle::None);
    return cell;
}

// Capitalization and correction are off because they would alter the key as it is typed. The
// return key is Next for both fields until the constructor changes the second one to Done.
std::shared_ptr<platform::UITextField> secureField() {
    auto field = std::make_shared<platform::UITextField>();
    field->setSecureTextEntry(true);
    field->setAutocapitalizationType(platform::UITextAutocapitalizationType::None);
    field->setAutocorrectionType(platform::UITextAutocorrectionType::No);
    field->setReturnKeyType(platform::UIReturnKeyType::Next);
    return field;
}

}  // namespace

KeyConfirmationCells::KeyConfirmationCells()
    : keyTextField(secureField()),
      confirmKeyTextField(secureField()),
      keyTitleLabel(std::make_shared<platform::UILabel>()),
      confirmKeyTitleLabel(std::make_shared<platform::UILabel>()),
      securityLevelTitle(std::make_shared<platform::UILabel>()),
      securityLevel(std::make_shared<platform::UILabel>()),
      keyCell_(plainCell()),
      confirmCell_(plainCell()),
      levelCell_(plainCell()) {
    keyCell_->contentView()->addSubview(keyTitleLabel);
    keyCell_->contentView()->addSubview(keyTextField);
    confirmCell_->contentView()->addSubview(confirmKeyTitleLabel);
    confirmCell_->contentView()->addSubview(confirmKeyTextField);
    levelCell_->contentView()->addSubview(securityLevelTitle);
    levelCell_->contentView()->addSubview(securityLevel);
    confirmKeyTextField->setReturnKeyType(platform::UIReturnKeyType::Done);
    // Gives the views a first frame before the real width is known; at 320 the value column is 180
    // wide.
    layoutToWidth(320);
}

// Hands out the same cell objects at each call. A negative row gives null too.
std::shared_ptr<platform::UITableViewCell> KeyConfirmationCells::cellAtRow(long row) const {
    switch (row) {
        case 0: return keyCell_;
        case 1: return confirmCell_;
        case 2: return levelCell_;
        default: return nullptr;
    }
}

void KeyConfirmationCells::layoutToWidth(double width) {
    // The caption and both insets are taken off the width: 320 - 110 - 30 = 180. Below a width of
    // 200 the minimum of 60 takes over, so at 150 the column ends at 15 + 110 + 60 = 185, past the
    // cell's edge.
    const double fieldWidth = std::max(60.0, width - kCaptionWidth - 2 * kInset);
    const platform::CGRect caption{{kInset, 0}, {kCaptionWidth, kRowHeight}};
    const platform::CGRect value{{kInset + kCaptionWidth, 0}, {fieldWidth, kRowHeight}};
    keyTitleLabel->setFrame(caption);
    keyTextField->setFrame(value);
    confirmKeyTitleLabel->setFrame(caption);
    confirmKeyTextField->setFrame(value);
    securityLevelTitle->setFrame(caption);
    securityLevel->setFrame(value);
}

}  // namespace kestrin
