/*
 * Fills a table with the password types PasswordClass offers and reports the one the user taps.
 * viewDidLoad reads the list once into content_, and the row count, row height, cells and
 * selection are answered from that copy, so before it runs the table is empty. Cells use an
 * entry's "description", "detailDescription" and "icon", while its "action" is what the delegate
 * receives. isDisplayInPopOver_ must be set before the view loads to affect the preferred size.
 */
#include "ui/auth/LoginTypeViewController.h"

#include <algorithm>

#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "store/PasswordClass.h"

namespace kestrin {

void LoginTypeViewController::viewDidLoad() {
    platform::UITableViewController::viewDidLoad();
    view()->setBounds(platform::CGRectMake(0, 0, 320, 650));
    if (isDisplayInPopOver_) setPreferredContentSize({320, 650});
    content_ = PasswordClass::availablePasswordTypeWithoutCombinationWheel();
    tableView()->setBackgroundColor(platform::UIColor::clearColor());
}

long LoginTypeViewController::tableViewNumberOfRowsInSection(platform::UITableView&, long) {
    return static_cast<long>(content_.size());
}

double LoginTypeViewController::tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) {
    // An empty list would make the division below divide by zero.
    if (content_.empty()) return 44;
    // Integer division shares 303 points among the rows: 6 rows get 50 each, while 5 would get 60
    // and are held to 58.
    return static_cast<double>(std::min<long>(303 / static_cast<long>(content_.size()), 58));
}

std::shared_ptr<platform::UITableViewCell> LoginTypeViewController::tableViewCellForRowAtIndexPath(
    platform::UITableView& tableView, const platform::NSIndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell)
        cell = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Subtitle, std::string(kCellIdentifier));
    const bool phone = platform::UIDevice::currentDevice()->userInterfaceIdiom() == platform::UIUserInterfaceIdiom::Phone;
    cell->setSelectionStyle(phone && isDisplayInPopOver_ ? platform::UITableViewCellSelectionStyle::Blue
                                                         : platform::UITableViewCellSelectionStyle::None);
    // The cast to unsigned turns a negative row into a huge one, so the single bounds check below
    // covers both ends.
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= content_.size()) return cell;
    const platform::Value& entry = content_[row];
    cell->textLabel()->setText(entry["description"].stringOr());
    auto detail = cell->detailTextLabel();
    detail->setText(entry["detailDescription"].stringOr());
    // Keeps the label's own font name and changes only the size to 14.
    detail->setFont(platform::UIFont::fontWithName(detail->font().fontName, 14));
    detail->setAdjustsFontSizeToFitWidth(true);
    detail->setMinimumScaleFactor(0);
    cell->imageView()->setImage(platform::UIImage::imageNamed(entry["icon"].stringOr()));
    if (!isDisplayInPopOver_) {
        cell->textLabel()->setTextColor(platform::UIColor::blackColor());
        detail->setTextColor(platform::UIColor::blackColor());
    }
    cell->setBackgroundColor(platform::UIColor::clearColor());
    for (const auto& label : {cell->textLabel(), detail}) {
        label->shadowColor = platform::UIColor::colorWithWhite(1, 0.5);
        label->shadowOffset = {0, 1};
    }
    return cell;
}

void LoginTypeViewController::tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                                               const platform::NSIndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= content_.size()) return;
    // The locked pointer keeps the delegate alive during the call; if it is already gone, the tap
    // only deselects the row.
    if (auto d = delegate_.lock()) d->loginTypeViewControllerPasswordType(*this, content_[row]["action"].stringOr());
}

}  // namespace kestrin
