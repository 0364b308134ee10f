/*
 * Shows colour themes in a table where colors is the one source for the row count, the cell
 * content and the value reported on a tap, so a row index means the same theme in all three. The
 * list is loaded with the view, while the check is worked out from selectedColor whenever a cell
 * is built. A tap leaves selectedColor as it is and only informs the delegate, so a value set from
 * outside shows once the cells are built again.
 */
#include "ui/settings/ColorPickerViewController.h"

#include "items/CategoryInteractionController+Theme.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "settings/UIColor+util.h"
#include "settings/UIFont+kestrin.h"
#include "ui/common/UIImage+Extras.h"
#include "ui/settings/ColorPickerViewControllerDelegate.h"

namespace kestrin {

namespace {
constexpr const char* kSwatchImage = "round-icon";
}

ColorPickerViewController::ColorPickerViewController()
    : platform::UITableViewController(platform::UITableViewStyle::Plain) {}

void ColorPickerViewController::viewDidLoad() {
    platform::UITableViewController::viewDidLoad();
    // colors is public and may already hold entries; without clearing, they would stay in front of
    // the loaded themes.
    colors.clear();
    for (int theme : Theme::availableColorTheme()) colors.push_back(theme);
    tableView()->registerClass<platform::UITableViewCell>(kCellIdentifier);
}

void ColorPickerViewController::viewWillAppear(bool animated) {
    platform::UITableViewController::viewWillAppear(animated);
    // The check follows a pick made while the waiting cover was up.
    tableView()->reloadData();
}

long ColorPickerViewController::tableViewNumberOfRowsInSection(platform::UITableView&, long) {
    return static_cast<long>(colors.size());
}

std::shared_ptr<platform::UITableViewCell> ColorPickerViewController::tableViewCellForRowAtIndexPath(
    platform::UITableView& tableView, const platform::NSIndexPath& indexPath) {
    platform::assertMainQueue();
    auto cell = tableView.dequeueReusableCellWithIdentifierForIndexPath(kCellIdentifier, indexPath);
    if (!cell) cell = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Default);
    // Tested before the cast to size_t, where -1 would turn into a huge index. A row past the end
    // gets the cell without any setup.
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(colors.size())) return cell;
    const int32_t theme = colors[static_cast<size_t>(indexPath.row)];
    cell->textLabel()->setFont(customBody());
    cell->textLabel()->setText(util::colorNameForColorTheme(theme));
    cell->imageView()->setImage(Extras::imageWithTemplateName(kSwatchImage, util::colorForColorTheme(theme)));
    // Both cases are assigned because a reused cell may still carry the check of another row.
    cell->setAccessoryType(theme == selectedColor ? platform::UITableViewCellAccessoryType::Checkmark
                                                  : platform::UITableViewCellAccessoryType::None);
    return cell;
}

void ColorPickerViewController::tableViewDidSelectRowAtIndexPath(platform::UITableView&,
                                                                 const platform::NSIndexPath& indexPath) {
    platform::assertMainQueue();
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(colors.size())) return;
    // Reports the theme number, not the row: with colors 1, 2, 3 a tap on row 2 reports 3. If the
    // delegate is gone, the tap does nothing.
    if (auto listener = delegate.lock()) listener->colorPickerDidSelectColor(*this, colors[static_cast<size_t>(indexPath.row)]);
}

}  // namespace kestrin
