/*
 * Loads the list of login methods once with the view and serves it to the table as its data source
 * and delegate. The same row index reads the title, explanation and icon for display and the
 * identifier reported on a tap, so the list must not change while the table shows it. Colours and
 * heading are also fixed at load time, from the modes set beforehand.
 */
#include "ui/auth/ChooseLoginTypeViewController.h"

#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "store/PasswordClass.h"
#include "ui/auth/AuthColors.h"
#include "ui/common/UIImage+Extras.h"
#include "ui/common/UIView+UTIL.h"

namespace kestrin {
namespace {

using platform::CGRectMake;
constexpr const char* kCellIdentifier = "cell";

}  // namespace

void ChooseLoginTypeViewController::viewDidLoad() {
    platform::UIViewController::viewDidLoad();
    // Filled before the table is given its data source, so that the row count is right from the
    // first query.
    passwordTypes_ = PasswordClass::availablePasswordTypeWithoutCombinationWheel();
    auto root = view();
    const platform::CGRect bounds = root->bounds();
    // With darkMode_ on, the screen has the light background with black text; off, the door
    // background with white text. The cells below follow the same choice, so change them together.
    root->setBackgroundColor(darkMode_ ? AuthColors::lightBackground() : AuthColors::doorBackground());
    mainTitleLabel_ = std::make_shared<platform::UILabel>(CGRectMake(20, 60, bounds.size.width - 40, 40));
    mainTitleLabel_->setFont(platform::UIFont::boldSystemFontOfSize(19));
    mainTitleLabel_->setTextAlignment(platform::NSTextAlignment::Center);
    mainTitleLabel_->setAdjustsFontSizeToFitWidth(true);
    mainTitleLabel_->setTextColor(darkMode_ ? platform::UIColor::blackColor() : platform::UIColor::whiteColor());
    // Category modes 1 and 2 are Setup and Change in CategoryAuthenticationViewController. Either
    // of them, or login mode 4, gives the "Choose" heading; with both modes at 0 it is "Select".
    const bool settingUp = categoryMode_ == 1 || categoryMode_ == 2 || loginMode_ == 4;
    mainTitleLabel_->setText(std::string(settingUp ? "Choose your passcode type" : "Select the passcode type"));
    root->addSubview(mainTitleLabel_);

    tableView_ = std::make_shared<platform::UITableView>(
        CGRectMake(0, 120, bounds.size.width, bounds.size.height - 120));
    tableView_->setBackgroundColor(platform::UIColor::clearColor());
    // The estimate serves until a row is laid out; the actual height comes from the cell's
    // content.
    tableView_->setEstimatedRowHeight(56);
    tableView_->setRowHeight(platform::UITableViewAutomaticDimension);
    // shared_from_this needs this controller to be owned by a shared_ptr before its view loads.
    auto self = std::static_pointer_cast<ChooseLoginTypeViewController>(shared_from_this());
    tableView_->setDataSource(std::static_pointer_cast<platform::UITableViewDataSource>(self));
    tableView_->setDelegate(std::static_pointer_cast<platform::UITableViewDelegate>(self));
    root->addSubview(tableView_);
    UTIL::translateViewWithTable(root, std::string("Localizable"));
}

long ChooseLoginTypeViewController::tableViewNumberOfRowsInSection(platform::UITableView&, long) {
    return static_cast<long>(passwordTypes_.size());
}

std::shared_ptr<platform::UITableViewCell> ChooseLoginTypeViewController::tableViewCellForRowAtIndexPath(
    platform::UITableView& tableView, const platform::NSIndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    // Only a new cell gets its colours and fonts, which are the same for every row. Text and icon
    // are set below on each call, because a reused cell still carries those of another row.
    if (!cell) {
        cell = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Subtitle,
                                                           std::string(kCellIdentifier));
        const platform::UIColor text = darkMode_ ? platform::UIColor::blackColor() : platform::UIColor::whiteColor();
        cell->textLabel()->setTextColor(text);
        cell->detailTextLabel()->setTextColor(text);
        cell->setSelectionStyle(platform::UITableViewCellSelectionStyle::None);
        cell->setBackgroundColor(platform::UIColor::clearColor());
        cell->detailTextLabel()->setFont(platform::UIFont::preferredFontForTextStyle(platform::UIFontTextStyleCaption1));
        cell->textLabel()->setFont(platform::UIFont::preferredFontForTextStyle(platform::UIFontTextStyleHeadline));
    }
    const auto row = static_cast<std::size_t>(indexPath.row);
    // A negative row becomes a huge number in the cast to size_t, so this one test covers both
    // ends of the range.
    if (row >= passwordTypes_.size()) return cell;
    const platform::Value& entry = passwordTypes_[row];
    cell->textLabel()->setText(entry["description"].stringOr());
    cell->detailTextLabel()->setText(entry["detailDescription"].stringOr());
    const std::string icon = entry["icon"].stringOr();
    cell->imageView()->setContentMode(platform::UIViewContentMode::Center);
    // In dark mode the icon is made from a template in the main tint, to suit the light
    // background; otherwise the named image is used as it is.
    cell->imageView()->setImage(darkMode_ ? Extras::imageWithTemplateName(icon, AuthColors::mainTintForLightBackground())
                                          : platform::UIImage::imageNamed(icon));
    return cell;
}

std::shared_ptr<platform::UIView> ChooseLoginTypeViewController::tableViewViewForFooterInSection(platform::UITableView&,
                                                                                              long) {
    // An empty view of zero size, so the footer has nothing to draw.
    return std::make_shared<platform::UIView>(platform::CGRectZero);
}

void ChooseLoginTypeViewController::tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                                                     const platform::NSIndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= passwordTypes_.size()) return;
    // Reports the "action" entry, not the visible title, so the result does not depend on the
    // display text. If the delegate is gone, the tap only deselects the row.
    if (auto d = delegate_.lock()) d->loginTypeViewControllerDidChoosePasswordType(passwordTypes_[row]["action"].stringOr());
}

}  // namespace kestrin
