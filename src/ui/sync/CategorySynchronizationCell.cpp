/*
 * Shows one tag image as the accessory of a table cell; cell() puts the icon view in place and
 * setTagImageNamed only swaps its picture.
 */
#include "ui/sync/CategorySynchronizationCell.h"

#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIImageView.h"

namespace kestrin {

CategorySynchronizationCell::CategorySynchronizationCell()
    : platform::UITableViewCell(platform::UITableViewCellStyle::Default, kReuseIdentifier),
      categoryRemoteSynchIcon_(std::make_shared<platform::UIImageView>(platform::CGRectMake(0, 0, 22, 22))) {}

std::shared_ptr<CategorySynchronizationCell> CategorySynchronizationCell::cell() {
    // Built directly, a cell has no accessory, so rows should come from here.
    auto made = std::make_shared<CategorySynchronizationCell>();
    made->setAccessoryView(made->categoryRemoteSynchIcon_);
    return made;
}

void CategorySynchronizationCell::setTagImageNamed(const std::string& name) {
    categoryRemoteSynchIcon_->setImage(name.empty() ? nullptr : platform::UIImage::imageNamed(name));
}

}  // namespace kestrin
