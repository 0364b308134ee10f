/*
 * Shows a list of dictionary entries as a one-choice table and writes the tapped entry's time to
 * the user defaults. The factory fills the public fields and reads the stored value; viewDidLoad
 * then decides once whether the tracker takes over, and the row count, the cells and the tap
 * handler all follow that flag. A tap runs in a fixed order: store, update currentTime, reload,
 * notify, leave. The tracker functions are shared by all pickers, so they have to be installed
 * before a picker loads its view.
 */
#include "ui/settings/TimePickerController.h"

#include <mutex>

#include "common/DoorNotifications.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "settings/TimePickerModel.h"
#include "settings/UIColor+util.h"
#include "settings/UIFont+kestrin.h"
#include "ui/settings/SettingsSectionHeader.h"

namespace kestrin {

namespace {

// Both functions start out empty, so each is tested before it is called; an empty isRegistered
// counts as no tracker.
struct TrackerProbe {
    std::function<bool()> isRegistered;
    std::function<std::string()> subtitle;
};

// Being a function-local static, the probe is built at first use, so installing it does not depend
// on the initialisation order of other globals.
TrackerProbe& probe() {
    static TrackerProbe installed;
    return installed;
}

// Gives empty text when the entry is no dictionary, lacks the key or holds something other than
// text there, so a malformed entry shows a blank row instead of failing.
std::string textOf(const platform::Value& entry, const char* key) {
    if (const auto* fields = entry.dictionary()) {
        const auto found = fields->find(key);
        if (found != fields->end()) {
            if (const auto* text = found->second.string()) return *text;
        }
    }
    return {};
}

}  // namespace

TimePickerController::TimePickerController() : AdvancedTableViewController(platform::UITableViewStyle::Grouped) {}

std::shared_ptr<TimePickerController> TimePickerController::initWithTitle(
    const std::string& title, const std::optional<std::string>& headerMessage,
    const std::optional<std::string>& footerMessage, const platform::Value::Array& possibleValues,
    const std::string& persitenceDataKey) {
    // The key names both where the current value is read and where a choice is written, so nothing
    // is built without one. Callers must test the result for null.
    if (persitenceDataKey.empty()) {
        DDLogError("Error : No persistent key !!");
        return nullptr;
    }
    auto picker = std::make_shared<TimePickerController>();
    picker->navTitle = title;
    picker->headerMessage = headerMessage;
    picker->footerMessage = footerMessage;
    picker->possibleValue = possibleValues;
    picker->persitenceDataKey = persitenceDataKey;
    // Read once here; after this only a tap in this screen changes it, not a later write to the
    // defaults from elsewhere.
    picker->currentTime = TimePickerModel::getCurrentTimeForPersistentKey(persitenceDataKey);
    return picker;
}

void TimePickerController::setActivityTrackerProbe(std::function<bool()> isRegistered,
                                                   std::function<std::string()> subtitle) {
    // Replaces both functions together. A picker whose view has already loaded keeps its flag but
    // takes its text from the new subtitle function.
    probe() = {std::move(isRegistered), std::move(subtitle)};
}

void TimePickerController::viewDidLoad() {
    AdvancedTableViewController::viewDidLoad();
    // Pickers for other keys stay editable even while a tracker is paired.
    const bool lockDelay = persitenceDataKey == kAutoLockTimeKey || persitenceDataKey == kGracePeriodTimeKey;
    // While a tracker is paired it, not these delays, decides when the vault locks.
    isDrivenByWithingsActivity = lockDelay && probe().isRegistered && probe().isRegistered();
}

void TimePickerController::viewWillAppear(bool animated) {
    AdvancedTableViewController::viewWillAppear(animated);
    setTitle(navTitle);
}

long TimePickerController::numberOfRowsOfContent(platform::UITableView&, long) {
    if (isDrivenByWithingsActivity) return 1;
    return static_cast<long>(possibleValue.size());
}

std::shared_ptr<platform::UITableViewCell> TimePickerController::cellOfContent(
    platform::UITableView& tableView, const platform::NSIndexPath& indexPath) {
    platform::assertMainQueue();
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) {
        cell = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Default,
                                                           std::string(kCellIdentifier));
    }
    auto label = cell->textLabel();
    label->setFont(customBody());
    if (isDrivenByWithingsActivity) {
        cell->setAccessoryType(platform::UITableViewCellAccessoryType::None);
        label->setTextColor(platform::UIColor::lightGrayColor());
        label->setText(probe().subtitle ? probe().subtitle() : std::string());
        // Zero means no line limit, which lets the explanation wrap.
        label->setNumberOfLines(0);
        label->setLineBreakMode(platform::NSLineBreakMode::ByWordWrapping);
        cell->setSelectionStyle(platform::UITableViewCellSelectionStyle::None);
        return cell;
    }
    // A reused cell keeps its earlier look, so what the explanatory branch changes is set here as
    // well.
    label->setNumberOfLines(1);
    cell->setSelectionStyle(platform::UITableViewCellSelectionStyle::Default);
    // Checked before the cast to size_t, which would turn -1 into a huge index.
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(possibleValue.size())) return cell;
    const auto& entry = possibleValue[static_cast<size_t>(indexPath.row)];
    label->setText(textOf(entry, kTimeEntryDescriptionKey));
    // Times are compared as text, so a stored "60" matches "60" but not "060". Two entries with
    // the same time would both be checked.
    const bool current = textOf(entry, kTimeEntryTimeKey) == currentTime;
    cell->setAccessoryType(current ? platform::UITableViewCellAccessoryType::Checkmark
                                   : platform::UITableViewCellAccessoryType::None);
    // Set in both cases, or a cell reused from the checked row would keep its tint.
    label->setTextColor(current ? util::selecteTextColor() : platform::UIColor::blackColor());
    return cell;
}

std::optional<std::string> TimePickerController::titleForHeaderOfContent(platform::UITableView&, long) {
    return headerMessage;
}

std::shared_ptr<platform::UIView> TimePickerController::tableViewViewForHeaderInSection(platform::UITableView& tableView,
                                                                                     long section) {
    const auto title = tableViewTitleForHeaderInSection(tableView, section);
    // An empty message counts as no header, and the height method below makes the same test; the
    // two must stay in step.
    if (!title || title->empty()) return nullptr;
    return SettingsSectionHeader::viewWithText(tableView, *title);
}

double TimePickerController::tableViewHeightForHeaderInSection(platform::UITableView& tableView, long section) {
    const auto title = tableViewTitleForHeaderInSection(tableView, section);
    return title && !title->empty() ? SettingsSectionHeader::kHeight : platform::UITableViewAutomaticDimension;
}

std::optional<std::string> TimePickerController::titleForFooterOfContent(platform::UITableView&, long) {
    return footerMessage;
}

void TimePickerController::tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                                            const platform::NSIndexPath& indexPath) {
    platform::assertMainQueue();
    // The explanatory row has index 0, which is usually a valid index into possibleValue too.
    // Without this return, tapping it would store the first time.
    if (isDrivenByWithingsActivity) return;
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(possibleValue.size())) return;
    const std::string time = textOf(possibleValue[static_cast<size_t>(indexPath.row)], kTimeEntryTimeKey);
    const auto defaults = platform::NSUserDefaults::standardUserDefaults();
    // Stored before the notification goes out, so an observer that reads the setting finds the new
    // value.
    defaults->setObject(platform::Value(time), persitenceDataKey);
    defaults->synchronize();
    // Has to precede reloadData, because the cells compare against currentTime to place the
    // checkmark.
    currentTime = time;
    tableView.deselectRowAtIndexPath(indexPath, true);
    tableView.reloadData();
    platform::NSNotificationCenter::defaultCenter().postNotificationName(
        kResetIdleTimerNotification);
    auto navigation = navigationController();
    // The first controller of a stack cannot be popped. With only the picker on the stack it is
    // dismissed; with a settings screen below it, it is popped.
    if (navigation && !navigation->viewControllers().empty() && navigation->viewControllers().front().get() == this) {
        dismiss();
    } else if (navigation) {
        navigation->popViewControllerAnimated(true);
    }
}

}  // namespace kestrin
