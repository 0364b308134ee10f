/*
 * Lists the recorded break-in attempts under a switch that turns monitoring on and off. initData
 * turns the stored records and the preference into data_, and the table callbacks answer from
 * data_ alone, so after a change the sections must be rebuilt before the table is told. refresh
 * does this in the right order for everything but a swipe, which animates its own row away. The
 * switch, the trash button and the swipe change the preference or the store first and then
 * rebuild.
 */
#include "ui/auth/WrongPasswordViewController.h"

#include <algorithm>

#include "auth/WrongLoginItems.h"
#include "common/DoorNotifications.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/media/AVCaptureDevice.h"
#include "platform/media/AVCaptureSession.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UISwitch.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "settings/SettingsKeys.h"
#include "ui/auth/AuthColors.h"
#include "ui/auth/LoginController.h"
#include "ui/auth/WrongPasswordItemDetailController.h"

namespace kestrin {

using platform::Value;

WrongPasswordViewController::WrongPasswordViewController()
    : platform::UITableViewController(platform::UITableViewStyle::Grouped) {}

// Read from the defaults on every call and not cached, so the sections, the trash button and the
// switch follow the same stored value.
bool WrongPasswordViewController::isMonitoring() {
    return platform::NSUserDefaults::standardUserDefaults()->boolForKey(kWrongPasswordActivatedKey);
}

void WrongPasswordViewController::viewDidLoad() {
    setTitle(platform::NSLocalizedString(kTitle));
    // The controller owns the switch, the button and the observer, so their handlers hold it
    // weakly; a strong reference would keep the screen alive for good.
    std::weak_ptr<WrongPasswordViewController> weak = sharedAs<WrongPasswordViewController>();
    switch_ = std::make_shared<platform::UISwitch>();
    switch_->onTintColor = AuthColors::mainTintForLightBackground();
    switch_->addTarget(nullptr, "switchValueChanged:", [weak](platform::UIControl&) {
        if (auto self = weak.lock()) self->switchValueChanged();
    }, platform::UIControlEventValueChanged);
    deleteButton_ = std::make_shared<platform::UIBarButtonItem>(platform::UIBarButtonSystemItem::Trash);
    deleteButton_->setTargetAction({}, "deleteTouched:", [weak](platform::UIBarButtonItem&) {
        if (auto self = weak.lock()) self->deleteTouched();
    });
    navigationItem()->setRightBarButtonItem(deleteButton_);
    // The attempt's screen has two buttons on the right: a short back title
    // leaves its own title room.
    navigationItem()->setBackBarButtonItem(std::make_shared<platform::UIBarButtonItem>(
        platform::NSLocalizedString("Back"), platform::UIBarButtonItemStyle::Plain));
    // The switch and the trash button must exist by now: updateDeleteButtonIcon sets the button's
    // state, and the first cell takes the switch as its accessory.
    initData();
    updateDeleteButtonIcon();
    // Attempts recorded while the vault was locked show as soon as it opens.
    doorObserver_ = platform::NSNotificationCenter::defaultCenter().addObserverForName(
        kLockDoorWillOpenNotification, nullptr, [weak](const platform::NSNotification&) {
            // A notification that arrives after the screen is gone finds no controller and does
            // nothing.
            if (auto self = weak.lock()) self->refresh();
        });
}

// This also runs on the way back from an attempt's own screen, where that attempt may have just
// been deleted.
void WrongPasswordViewController::viewWillAppear(bool animated) {
    refresh();
    platform::UITableViewController::viewWillAppear(animated);
}

// The reload comes last because the table asks for its counts and rows from data_. Before the view
// is loaded there is no table to update, and only the data changes.
void WrongPasswordViewController::refresh() {
    initData();
    updateDeleteButtonIcon();
    if (isViewLoaded()) tableView()->reloadData();
}

// Rebuilds data_ from nothing and does not touch the table, so the caller has to reload it or
// animate the difference.
void WrongPasswordViewController::initData() {
    auto records = WrongLoginItems::sharedInstance()->arrayofWrongLogins();
    std::reverse(records.begin(), records.end());
    data_.clear();
    // The count of 1 is the switch row. This section carries no "data", which is how
    // itemAtIndexPath tells the switch row from an attempt.
    Value header;
    header.set("id", kHeaderSectionID);
    header.set("title", "");
    header.set("count", 1);
    data_.push_back(std::move(header));
    // With monitoring on and 3 records, data_ holds the switch section and a report section with a
    // count of 3. With monitoring off the records stay in the store and are only left out of the
    // list.
    if (isMonitoring() && !records.empty()) {
        Value report;
        report.set("id", kReportSectionID);
        report.set("title", platform::NSLocalizedString(kTitle));
        // The count has to be taken before the next line moves the records away.
        report.set("count", static_cast<long>(records.size()));
        report.set("data", Value(std::move(records)));
        data_.push_back(std::move(report));
    }
}

void WrongPasswordViewController::updateDeleteButtonIcon() {
    // The method is public and can be called before viewDidLoad has made the button.
    if (!deleteButton_) return;
    // The report section, when there is one, is the last, so looking at the back of data_ is
    // enough; with the switch section alone the id does not match.
    const bool hasRecords = !data_.empty() && data_.back()["id"].stringOr() == kReportSectionID &&
                            data_.back()["count"].integerOr() > 0;
    deleteButton_->setEnabled(isMonitoring() && hasRecords);
}

void WrongPasswordViewController::deleteTouched() {
    WrongLoginItems::sharedInstance()->deleteAllItems();
    refresh();
}

void WrongPasswordViewController::switchValueChanged() {
    const bool on = switch_->isOn();
    auto defaults = platform::NSUserDefaults::standardUserDefaults();
    // The preference is stored before refresh, because initData reads it back to decide whether
    // the report section is shown. Turning monitoring off deletes no records: they show again when
    // it is turned on.
    defaults->setBool(on, kWrongPasswordActivatedKey);
    defaults->synchronize();
    if (on) {
        askForCameraPermissionIfNeeded();
    } else if (auto application = platform::UIApplication::sharedApplication()) {
        application->setApplicationIconBadgeNumber(0);
    }
    refresh();
}

void WrongPasswordViewController::askForCameraPermissionIfNeeded() {
    const auto cameras = platform::AVCaptureDevice::devicesWithMediaType(platform::AVMediaTypeVideo);
    // Without a camera there is nothing to ask for, and front() below needs a non-empty list.
    if (cameras.empty()) return;
    // Only the question matters: the input is dropped at once.
    platform::AVCaptureSession probe;
    (void)probe.canAddInput(cameras.front());
}

// The pointer leads into data_ and is valid only until initData runs again. An index out of range
// gives null, which the callers turn into an empty answer or the default.
const Value* WrongPasswordViewController::section(long index) const {
    if (index < 0 || index >= static_cast<long>(data_.size())) return nullptr;
    return &data_[static_cast<size_t>(index)];
}

std::optional<Value> WrongPasswordViewController::itemAtIndexPath(const platform::NSIndexPath& indexPath) const {
    const Value* s = section(indexPath.section);
    if (!s) return std::nullopt;
    const auto* records = (*s)["data"].array();
    // With 3 records, row 2 is the last that gives an item and row 3 gives none. The record is
    // returned by value, so the caller can still use it after data_ is rebuilt.
    if (!records || indexPath.row < 0 || indexPath.row >= static_cast<long>(records->size())) return std::nullopt;
    return (*records)[static_cast<size_t>(indexPath.row)];
}

long WrongPasswordViewController::numberOfSectionsInTableView(platform::UITableView&) {
    return static_cast<long>(data_.size());
}

long WrongPasswordViewController::tableViewNumberOfRowsInSection(platform::UITableView&, long index) {
    const Value* s = section(index);
    return s ? static_cast<long>((*s)["count"].integerOr()) : 0;
}

std::optional<std::string> WrongPasswordViewController::tableViewTitleForHeaderInSection(platform::UITableView&,
                                                                                         long index) {
    const Value* s = section(index);
    if (!s) return std::nullopt;
    return (*s)["title"].stringOr();
}

std::optional<std::string> WrongPasswordViewController::tableViewTitleForFooterInSection(platform::UITableView&,
                                                                                         long index) {
    const Value* s = section(index);
    if (s && (*s)["id"].stringOr() == kHeaderSectionID) return platform::NSLocalizedString(kFooter);
    return std::nullopt;
}

std::shared_ptr<platform::UIView> WrongPasswordViewController::tableViewViewForFooterInSection(
    platform::UITableView& table, long index) {
    const Value* s = section(index);
    if (!s || (*s)["id"].stringOr() != kHeaderSectionID) return nullptr;
    // The explanation wraps over several lines.
    const double width = table.bounds().size.width;
    // On a table 320 wide the label is 288 by 52 at (16, 6), leaving margins of 16 at the sides
    // and 6 above and below.
    auto footer = std::make_shared<platform::UIView>(platform::CGRectMake(0, 0, width, kFooterHeight));
    auto label = std::make_shared<platform::UILabel>(platform::CGRectMake(16, 6, width - 32, kFooterHeight - 12));
    label->setText(platform::NSLocalizedString(kFooter));
    label->setNumberOfLines(0);
    label->setFont(platform::UIFont::preferredFontForTextStyle(platform::UIFontTextStyleFootnote));
    label->setTextColor(platform::UIColor::colorWithWhite(0.43, 1));
    label->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth);
    footer->addSubview(label);
    return footer;
}

// Returns the same height the footer view was built with; the two must stay equal or the text no
// longer fits its room.
double WrongPasswordViewController::tableViewHeightForFooterInSection(platform::UITableView& table, long index) {
    const Value* s = section(index);
    if (s && (*s)["id"].stringOr() == kHeaderSectionID) return kFooterHeight;
    return platform::UITableViewController::tableViewHeightForFooterInSection(table, index);
}

double WrongPasswordViewController::tableViewHeightForRowAtIndexPath(platform::UITableView& table,
                                                                     const platform::NSIndexPath& indexPath) {
    if (itemAtIndexPath(indexPath)) return kRowHeight;
    return platform::UITableViewController::tableViewHeightForRowAtIndexPath(table, indexPath);
}

// Switch and attempt rows share one reuse identifier, so a dequeued cell may have served as the
// other kind. Each configure method therefore also resets what the other one sets, such as the
// image, the accessory and the selection style; a property added to one needs a reset in the
// other.
std::shared_ptr<platform::UITableViewCell> WrongPasswordViewController::tableViewCellForRowAtIndexPath(
    platform::UITableView& table, const platform::NSIndexPath& indexPath) {
    auto cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) cell = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Subtitle, kCellIdentifier);
    if (auto item = itemAtIndexPath(indexPath)) {
        configureCellForDynamicSection(*cell, *item);
    } else {
        configureCellForHeaderSection(*cell);
    }
    return cell;
}

void WrongPasswordViewController::configureCellForHeaderSection(platform::UITableViewCell& cell) {
    cell.textLabel()->setText(platform::NSLocalizedString(kSwitchText));
    cell.textLabel()->setFont(platform::UIFont::preferredFontForTextStyle(platform::UIFontTextStyleBody));
    cell.imageView()->setImage(nullptr);
    cell.detailTextLabel()->setText(std::string());
    cell.setSelectionStyle(platform::UITableViewCellSelectionStyle::None);
    cell.setAccessoryType(platform::UITableViewCellAccessoryType::None);
    // There is one switch for the whole screen, and it takes the stored state each time its row is
    // built.
    switch_->setOn(isMonitoring());
    cell.setAccessoryView(switch_);
}

void WrongPasswordViewController::configureCellForDynamicSection(platform::UITableViewCell& cell, const Value& item) {
    std::shared_ptr<platform::UIImage> thumbnail;
    if (auto bytes = WrongLoginItems::sharedInstance()->thumbnailDataForItem(item))
        thumbnail = platform::UIImage::imageWithData(*bytes);
    // Reached both when the store has no thumbnail and when its bytes do not decode.
    if (!thumbnail) thumbnail = platform::UIImage::imageNamed(kUnknownThiefImage);
    cell.imageView()->setImage(thumbnail);
    cell.textLabel()->setText(WrongLoginItems::formatedCodeStringForItem(item));
    cell.textLabel()->setFont(platform::UIFont::preferredFontForTextStyle(platform::UIFontTextStyleBody));
    cell.detailTextLabel()->setText(WrongLoginItems::formatedDateStringForItem(item));
    cell.detailTextLabel()->setFont(platform::UIFont::preferredFontForTextStyle(platform::UIFontTextStyleCaption1));
    // Takes the switch off a cell that was the switch row before; otherwise it would show in place
    // of the disclosure arrow.
    cell.setAccessoryView(nullptr);
    cell.setAccessoryType(platform::UITableViewCellAccessoryType::DisclosureIndicator);
    cell.setSelectionStyle(platform::UITableViewCellSelectionStyle::Default);
}

// Only attempts can be swiped; the switch row has no item.
bool WrongPasswordViewController::tableViewCanEditRowAtIndexPath(platform::UITableView&,
                                                                 const platform::NSIndexPath& indexPath) {
    return itemAtIndexPath(indexPath).has_value();
}

void WrongPasswordViewController::tableViewCommitEditingStyleForRowAtIndexPath(
    platform::UITableView& table, platform::UITableViewCellEditingStyle style, const platform::NSIndexPath& indexPath) {
    if (style != platform::UITableViewCellEditingStyle::Delete) return;
    auto item = itemAtIndexPath(indexPath);
    if (!item) return;
    // Counted before the deletion, because initData replaces the section this number comes from.
    const long before = tableViewNumberOfRowsInSection(table, indexPath.section);
    WrongLoginItems::sharedInstance()->deleteItem(*item);
    initData();
    updateDeleteButtonIcon();
    // Only the switch section is left when the last record went or monitoring is off.
    const bool sectionGone = data_.size() == 1;
    // The table requires the animated change to match the new counts. With 3 rows before, 2 are
    // expected; if another attempt was recorded meanwhile there are still 3, and removing one row
    // would contradict the data.
    if (!sectionGone && tableViewNumberOfRowsInSection(table, indexPath.section) != before - 1) {
        // The records changed under the list: show them as they are.
        table.reloadData();
        return;
    }
    table.beginUpdates();
    table.deleteRowsAtIndexPaths({indexPath}, platform::UITableViewRowAnimation::Automatic);
    // When the only record goes, data_ shrinks from 2 sections to 1, so the section has to leave
    // in the same batch as its row.
    if (sectionGone) table.deleteSections({indexPath.section}, platform::UITableViewRowAnimation::Automatic);
    table.endUpdates();
}

void WrongPasswordViewController::tableViewDidSelectRowAtIndexPath(platform::UITableView& table,
                                                                   const platform::NSIndexPath& indexPath) {
    if (auto item = itemAtIndexPath(indexPath)) {
        if (auto navigation = navigationController())
            navigation->pushViewController(std::make_shared<WrongPasswordItemDetailController>(*item), true);
    }
    // Runs for the switch row too, so no row stays highlighted, even when nothing was pushed.
    for (const auto& selected : table.indexPathsForSelectedRows()) table.deselectRowAtIndexPath(selected, true);
}

}  // namespace kestrin
