/*
 * Fills in menu rows: a title at creation, then a picture by name and a tint by theme number.
 */
#include "ui/common/CellItem.h"

#include "items/CategoryInteractionController+Theme.h"
#include "platform/graphics/UIImage.h"

std::shared_ptr<CellItem> CellItem::cellItem(const std::optional<std::string>& title) {
    auto item = std::make_shared<CellItem>();
    item->title = title;
    return item;
}

void CellItem::setImageName(const std::string& name) { image = platform::UIImage::imageNamed(name); }

void CellItem::setColorTheme(int theme) {
    // The theme table has its own colour type, so the components are copied one by one.
    const auto color = kestrin::Theme::colorForColorTheme(theme);
    imageColor = platform::UIColor::colorWithRed(color.red, color.green, color.blue, color.alpha);
}
