/*
 * Builds and lays out one row of the category list and keeps its colours and detail button in step
 * with the table's state. make constructs the cell, adds its parts and wires the button; the other
 * methods use those parts unchecked, so a cell has to come from make. Selection and highlight both
 * end in refreshColorSelected, editing ends in showDetailButton, and a press on the button goes to
 * the delegate.
 */
#include "ui/browse/CategoryTableViewCell.h"

#include <algorithm>

#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "ui/browse/BrowseAppearance.h"

namespace kestrin {

namespace {
constexpr double kTabletMargin = 16;
constexpr double kButtonTrailing = 6;
constexpr double kButtonSize = 44;
}  // namespace

std::shared_ptr<CategoryTableViewCell> CategoryTableViewCell::make(const std::string& reuseIdentifier, bool tablet) {
    auto cell = std::make_shared<CategoryTableViewCell>(reuseIdentifier, tablet);
    cell->build();
    std::weak_ptr<CategoryTableViewCell> weak = cell;
    // The cell owns the button and the button owns this handler, so the handler holds the cell
    // weakly; a strong pointer would keep the cell alive for good.
    cell->detailButton_->addTarget(nullptr, "detailButtonPressed:", [weak](platform::UIControl&) {
        if (auto self = weak.lock()) self->detailButtonPressed();
    }, platform::UIControlEventTouchUpInside);
    return cell;
}

CategoryTableViewCell::CategoryTableViewCell(const std::string& reuseIdentifier, bool tablet)
    : platform::UITableViewCell(platform::UITableViewCellStyle::Default, reuseIdentifier), tablet_(tablet) {}

void CategoryTableViewCell::build() {
    cTextLabel_ = std::make_shared<platform::UILabel>();
    cDetailTextLabel_ = std::make_shared<platform::UILabel>();
    cDetailTextLabel_->setTextAlignment(platform::NSTextAlignment::Right);
    detailButton_ = platform::UIButton::buttonWithType(platform::UIButtonType::DetailDisclosure);
    detailButton_->imageEdgeInsets = {10, 10, 10, 10};
    detailButton_->setAccessibilityLabel(std::string("Edit category"));
    detailButton_->setAlpha(0);
    detailButton_->setHidden(true);
    contentView()->addSubview(cTextLabel_);
    contentView()->addSubview(cDetailTextLabel_);
    contentView()->addSubview(detailButton_);
    auto selected = std::make_shared<platform::UIView>();
    selected->setBackgroundColor(platform::UIColor::colorWithWhite(0, 0.5));
    if (tablet_) {
        selected->layer()->cornerRadius = 2;
        setBackgroundColor(platform::UIColor::clearColor());
    }
    // This view is both registered as the selected background and inserted by hand at the bottom
    // of the cell, where refreshColorSelected shows and hides it.
    selectedBackgroundView = selected;
    // Drawn by the cell itself, under its content, while selected or highlighted.
    selected->setHidden(true);
    insertSubviewAtIndex(selected, 0);
    // Must come last: it colours the labels and the button made above. currentColor_ is still
    // empty, so the first call always applies black.
    refreshColorSelected(false);
}

void CategoryTableViewCell::layoutSubviews() {
    platform::UITableViewCell::layoutSubviews();
    const platform::CGRect content = contentView()->bounds();
    const double leading = tablet_ ? kTabletMargin : 15;
    const double trailing = tablet_ ? kTabletMargin : 15;
    // The count gets a third of the width, at most 120. On a tablet with content 600 wide it gets
    // 120 and starts at 600 - 16 - 120 = 464; the title runs from 16 for 440 and ends at 456, 8
    // short of the count. The button starts at 550, over the count.
    const double detailWidth = std::min(120.0, content.size.width / 3);
    cDetailTextLabel_->setFrame({{content.size.width - trailing - detailWidth, 0}, {detailWidth, content.size.height}});
    cTextLabel_->setFrame({{leading, 0}, {content.size.width - leading - trailing - detailWidth - 8, content.size.height}});
    detailButton_->setFrame({{content.size.width - kButtonTrailing - kButtonSize, (content.size.height - kButtonSize) / 2},
                             {kButtonSize, kButtonSize}});
    if (selectedBackgroundView) {
        selectedBackgroundView->setFrame(tablet_ ? platform::CGRect{{6, 1}, {bounds().size.width - 12, bounds().size.height - 2}}
                                                 : bounds());
    }
}

void CategoryTableViewCell::showDetailButton(bool show) {
    detailButton_->setAlpha(show ? 1 : 0);
    detailButton_->setHidden(!show);
    // On a tablet the button lies over the count, so only one of the two is visible at a time.
    if (tablet_) cDetailTextLabel_->setAlpha(show ? 0 : 1);
}

void CategoryTableViewCell::setEditing(bool editing, bool animated) {
    platform::UITableViewCell::setEditing(editing, animated);
    showDetailButton(editing);
}

void CategoryTableViewCell::refreshColorSelected(bool selected) {
    // Done before the early return below, which compares text colours only; the background's
    // visibility is set on each call.
    if (selectedBackgroundView) selectedBackgroundView->setHidden(!selected);
    const platform::UIColor color = selected ? platform::UIColor::whiteColor() : platform::UIColor::blackColor();
    if (currentColor_ == color) return;
    currentColor_ = color;
    cTextLabel_->setTextColor(color);
    // A phone keeps the main tint on the count.
    if (tablet_) cDetailTextLabel_->setTextColor(color);
    detailButton_->setTintColor(color);
}

void CategoryTableViewCell::setSelected(bool selected, bool animated) {
    platform::UITableViewCell::setSelected(selected, animated);
    refreshColorSelected(selected);
}

void CategoryTableViewCell::setHighlighted(bool highlighted, bool animated) {
    platform::UITableViewCell::setHighlighted(highlighted, animated);
    // When a touch ends on a selected row, highlighted turns false but the row must stay white,
    // hence the check of isSelected.
    refreshColorSelected(highlighted || isSelected());
}

void CategoryTableViewCell::detailButtonPressed() {
    // The delegate is held weakly; with none set, or one already gone, a press does nothing.
    if (auto owner = delegate.lock()) owner->cellDetailButtonDidSelect(sharedAs<CategoryTableViewCell>());
}

}  // namespace kestrin
