/*
 * Turns the sections a subclass returns from sectionContent into a grouped table and routes taps
 * and switch changes back to the row objects. refreshData stores the sections in contentSection_,
 * and the data source methods read that copy, so the counts, titles and cells of one reload agree.
 * A changed setting reaches the screen when refreshData runs again, as it does on each appearance.
 * Cells share one reuse identifier, so the cell method must undo what another kind of row left
 * behind.
 */
#include "ui/settings/SettingObjectViewController.h"

#include "platform/dispatch/MainQueueCheck.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UISwitch.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "settings/UIFont+kestrin.h"
#include "ui/common/AppearanceManager.h"
#include "ui/settings/SettingObject.h"
#include "ui/settings/SettingsSectionHeader.h"
#include "ui/common/BadgeOvaleView.h"

namespace kestrin {

namespace {
constexpr platform::CGSize kShownContentSize{320, 700};
constexpr platform::CGSize kPopoverContentSize{320, 400};
constexpr double kEstimatedRowHeight = 44;
}  // namespace

SettingObjectViewController::SettingObjectViewController()
    : platform::UITableViewController(platform::UITableViewStyle::Grouped) {}

std::vector<SettingObjectSection> SettingObjectViewController::sectionContent() { return {}; }

// The sections are replaced before the reload because the table then asks for counts and cells
// again, and these come from contentSection_. Old row objects lose this owner here, so a row
// nothing else holds is destroyed during the call.
void SettingObjectViewController::refreshData() {
    platform::assertMainQueue();
    contentSection_ = sectionContent();
    tableView()->reloadData();
}

std::shared_ptr<SettingObject> SettingObjectViewController::settingObject(const platform::NSIndexPath& indexPath) const {
    // The sign is tested before the cast, since -1 as a size_t would be a huge index. With two
    // sections, sections 0 and 1 pass and section 2 gives null.
    if (indexPath.section < 0 || indexPath.section >= static_cast<long>(contentSection_.size())) return nullptr;
    const auto& rows = contentSection_[static_cast<size_t>(indexPath.section)].objectsList;
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(rows.size())) return nullptr;
    return rows[static_cast<size_t>(indexPath.row)];
}

std::shared_ptr<platform::UISwitch> SettingObjectViewController::switchWithValue(
    bool value, std::function<void(platform::UISwitch&)> action) {
    auto control = std::make_shared<platform::UISwitch>();
    control->onTintColor = AppearanceManager::sharedInstance()->mainTintColor();
    // The value is set before the action is attached, so this first setting cannot reach the
    // action.
    control->setOn(value);
    control->addTarget(
        nullptr, "switchValueHasChanged:",
        [action = std::move(action)](platform::UIControl& sender) {
            // The callback receives the control as its base type, so it is cast back to a switch.
            // An empty action is skipped because calling an empty std::function throws.
            if (auto* toggle = dynamic_cast<platform::UISwitch*>(&sender); toggle && action) action(*toggle);
        },
        platform::UIControlEventValueChanged);
    return control;
}

void SettingObjectViewController::viewDidLoad() {
    platform::UITableViewController::viewDidLoad();
    // viewWillAppear loads the list again before the first showing, so an override of
    // sectionContent must stand being called repeatedly.
    refreshData();
    // With automatic row height each cell is sized from its content, and the estimate stands in
    // for rows not yet measured.
    tableView()->setEstimatedRowHeight(kEstimatedRowHeight);
    tableView()->setRowHeight(platform::UITableViewAutomaticDimension);
}

void SettingObjectViewController::viewWillAppear(bool animated) {
    platform::UITableViewController::viewWillAppear(animated);
    // Also restores the full size after a push row asked for the smaller popover size: on return,
    // a height of 400 becomes 700 again.
    setPreferredContentSize(kShownContentSize);
    // Rebuilt on each appearance so secondary texts show the current state.
    refreshData();
}

long SettingObjectViewController::numberOfSectionsInTableView(platform::UITableView&) {
    return static_cast<long>(contentSection_.size());
}

long SettingObjectViewController::tableViewNumberOfRowsInSection(platform::UITableView&, long section) {
    if (section < 0 || section >= static_cast<long>(contentSection_.size())) return 0;
    return static_cast<long>(contentSection_[static_cast<size_t>(section)].objectsList.size());
}

std::shared_ptr<platform::UITableViewCell> SettingObjectViewController::tableViewCellForRowAtIndexPath(
    platform::UITableView& tableView, const platform::NSIndexPath& indexPath) {
    platform::assertMainQueue();
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) {
        // The Subtitle style gives the cell the second label, which is filled with the secondary
        // information below.
        cell = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Subtitle,
                                                           std::string(kCellIdentifier));
    }
    const auto row = settingObject(indexPath);
    // A table view must be given a cell, so an index outside the list returns one without filling
    // it, not null.
    if (!row) return cell;
    auto title = cell->textLabel();
    title->setFont(customBody());
    title->setText(row->mainTitle());
    title->setTextColor(row->mainTextColor());
    title->setBackgroundColor(platform::UIColor::clearColor());

    auto imageView = cell->imageView();
    imageView->setImage(row->iconImage());
    // A badge left by an earlier use of the cell is the image view's last subview.
    if (!imageView->subviews().empty()) {
        // The cast spares a last subview that is not a badge. The old badge has to go before a new
        // one is added, or a reused cell would stack them.
        if (auto old = std::dynamic_pointer_cast<BadgeOvaleView>(imageView->subviews().back())) old->removeFromSuperview();
    }
    if (row->badgeValue) {
        // A row without an icon passes a width of 0, while a 30 point wide icon passes 30.
        const double iconWidth = imageView->image() ? imageView->image()->size().width : 0;
        imageView->addSubview(row->badgeView(iconWidth));
        // With clipping off, any part of the badge outside the image view's bounds is still drawn.
        imageView->setClipsToBounds(false);
    }

    auto detail = cell->detailTextLabel();
    detail->setText(row->secondaryInformation());
    detail->setFont(customCaption1());

    // UIKit shows an accessory view in place of this type, so the arrow appears only if no view is
    // set below.
    cell->setAccessoryType(row->isPushRow() ? platform::UITableViewCellAccessoryType::DisclosureIndicator
                                            : platform::UITableViewCellAccessoryType::None);
    if (row->isSwitchRow()) {
        // The cell holds the switch and can outlive the row after a refresh. The weak pointer lets
        // a late change on a released row do nothing, where a strong one would keep the old row
        // alive with the cell.
        std::weak_ptr<SettingObject> weakRow = row;
        cell->setAccessoryView(switchWithValue(row->switchValue, [weakRow](platform::UISwitch& sender) {
            if (auto owner = weakRow.lock()) owner->switchValueHasChanged(sender);
        }));
        cell->setSelectionStyle(platform::UITableViewCellSelectionStyle::None);
    } else {
        // When the row has no accessory view, this also clears a switch left by an earlier use of
        // the cell. The selection style is reset for the same reason.
        cell->setAccessoryView(row->accessoryView);
        cell->setSelectionStyle(platform::UITableViewCellSelectionStyle::Default);
    }
    return cell;
}

std::optional<std::string> SettingObjectViewController::tableViewTitleForHeaderInSection(platform::UITableView&,
                                                                                         long section) {
    if (section < 0 || section >= static_cast<long>(contentSection_.size())) return std::nullopt;
    return contentSection_[static_cast<size_t>(section)].sectionHeader;
}

std::optional<std::string> SettingObjectViewController::tableViewTitleForFooterInSection(platform::UITableView&,
                                                                                         long section) {
    if (section < 0 || section >= static_cast<long>(contentSection_.size())) return std::nullopt;
    return contentSection_[static_cast<size_t>(section)].sectionFooter;
}

std::shared_ptr<platform::UIView> SettingObjectViewController::tableViewViewForFooterInSection(
    platform::UITableView& tableView, long section) {
    // The view and the height both depend on this lookup, so a section gets the fixed-height
    // footer exactly when its text is set. An empty string still counts as set; only a missing one
    // gives no view.
    const auto footer = tableViewTitleForFooterInSection(tableView, section);
    if (!footer) return nullptr;
    return SettingsSectionHeader::viewWithText(tableView, *footer);
}

double SettingObjectViewController::tableViewHeightForFooterInSection(platform::UITableView& tableView, long section) {
    if (tableViewTitleForFooterInSection(tableView, section)) return SettingsSectionHeader::kHeight;
    return platform::UITableViewController::tableViewHeightForFooterInSection(tableView, section);
}

void SettingObjectViewController::tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                                                   const platform::NSIndexPath& indexPath) {
    platform::assertMainQueue();
    const auto row = settingObject(indexPath);
    if (!row) return;
    // The action test comes first, so a row that is both an action and a push row runs its action
    // and pushes nothing. A row that is neither ignores the tap.
    if (row->isActionRow()) {
        // A copy: the action may rebuild the list and release the row.
        const auto action = row->executeImmediateAction;
        action();
        tableView.deselectRowAtIndexPath(indexPath, true);
        return;
    }
    if (row->isPushRow()) {
        auto next = row->nextViewController();
        if (row->needPopoverResize) setPreferredContentSize(kPopoverContentSize);
        // The push needs both a navigation controller and a next screen; if either is missing, no
        // screen opens.
        if (auto navigation = navigationController(); navigation && next) navigation->pushViewController(next, true);
    }
}

}  // namespace kestrin
