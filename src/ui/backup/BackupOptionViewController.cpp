/*
 * Builds the rows of a settings table once, in viewDidLoad, and keeps them as members, so the
 * table callbacks only hand them out. Switch and port edits go straight to the user defaults; the
 * backup frequency is picked on a pushed TimePickerController and read back when this screen is
 * about to appear. The backup row takes its state from BackupImportManagement::isBackingUp() at
 * load and after a press, and from the started and ended notifications otherwise. The callbacks
 * that use the controller hold it weakly and do nothing once it is gone.
 */
#include "ui/backup/BackupOptionViewController.h"

#include "backup/AutomaticBackupRun.h"
#include "backup/http/WifiServer.h"
#include "ui/backup/BackupImportManagement.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIProgressHUD.h"
#include "platform/uikit/UISwitch.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UITextField.h"
#include "settings/SettingsKeys.h"
#include "settings/TimePickerModel.h"
#include "settings/UIFont+kestrin.h"
#include "sync/icloud-dropbox/IcloudSettingManager.h"
#include "ui/common/AppearanceManager.h"
#include "ui/settings/TimePickerController.h"
#include "ui/common/UIViewController+util.h"

namespace kestrin {

namespace {

// The port field is the accessory view of its row and gets this fixed width; kRowHeight is both
// its height and the table's estimated row height.
constexpr double kPortFieldWidth = 90;
constexpr double kRowHeight = 44;

// The title doubles as the localization key. The body font is a default that callers may replace,
// as the port row does.
std::shared_ptr<platform::UITableViewCell> makeCell(platform::UITableViewCellStyle style, const char* title) {
    auto cell = std::make_shared<platform::UITableViewCell>(style, std::string());
    cell->textLabel()->setText(platform::NSLocalizedString(title));
    cell->textLabel()->setFont(customBody());
    return cell;
}

}  // namespace

BackupOptionViewController::BackupOptionViewController()
    : AdvancedTableViewController(platform::UITableViewStyle::Grouped) {}

// The rows come first because refreshFrequency(), updateBackupNowState() and the notification
// handlers use them without a null check. The same holds for viewWillAppear, which relies on this
// having run.
void BackupOptionViewController::viewDidLoad() {
    AdvancedTableViewController::viewDidLoad();
    const auto tint = AppearanceManager::sharedInstance()->mainTintColor();
    // The controller owns the controls and the controls own these closures, so a strong capture
    // would form a cycle that keeps the screen alive after it is popped.
    std::weak_ptr<BackupOptionViewController> weak =
        sharedAs<BackupOptionViewController>();
    const auto defaults = platform::NSUserDefaults::standardUserDefaults();

    backupReminderCell_ = makeCell(platform::UITableViewCellStyle::Value1, kFrequencyTitle);
    backupReminderCell_->setAccessoryType(platform::UITableViewCellAccessoryType::DisclosureIndicator);
    backupReminderCell_->detailTextLabel()->setFont(customCaption1());

    andCopyToiCloudCell_ = makeCell(platform::UITableViewCellStyle::Default, kICloudTitle);
    andCopyToiCloudCell_->setSelectionStyle(platform::UITableViewCellSelectionStyle::None);
    backupToiCloudSwitch_ = std::make_shared<platform::UISwitch>();
    backupToiCloudSwitch_->onTintColor = tint;
    // With nothing stored the switch starts off. The stored choice is shown first and corrected
    // when the account check below answers.
    backupToiCloudSwitch_->setOn(defaults->objectForKey(kBackupToiCloudDriveKey).boolOr(false));
    // Without an iCloud account the switch is off on screen; the stored choice stays.
    IcloudSettingManager::sharedInstance()->isIcloudAccountAvailable(
        [weak](bool available, const std::optional<std::string>&) {
            // The answer may come after the screen has been closed, hence the lock before the
            // switch is touched.
            auto me = weak.lock();
            if (!me) return;
            me->backupToiCloudSwitch_->setEnabled(available);
            // Setting the switch from code does not send the value-changed event, so
            // iCloudSwitchValueChanged does not run and no "off" is written over the user's
            // choice.
            if (!available) me->backupToiCloudSwitch_->setOn(false);
        });
    backupToiCloudSwitch_->addTarget(
        weak, "iCloudSwitchValueChanged:",
        [weak](platform::UIControl& sender) {
            // The cast holds because this handler is attached to the UISwitch alone; attaching it
            // to another kind of control would break it.
            if (auto me = weak.lock()) me->iCloudSwitchValueChanged(static_cast<platform::UISwitch&>(sender));
        },
        platform::UIControlEventValueChanged);
    andCopyToiCloudCell_->setAccessoryView(backupToiCloudSwitch_);

    backupNowCell_ = makeCell(platform::UITableViewCellStyle::Default, kBackupNowTitle);
    // Shares the cell's own label, so tinting or disabling it later changes the row directly.
    backupNowLabel_ = backupNowCell_->textLabel();
    backupNowLabel_->setTextColor(tint);
    backupActivityView_ = std::make_shared<platform::UIActivityIndicatorView>(platform::UIActivityIndicatorViewStyle::Gray);
    // Whether the spinner shows is settled by updateBackupNowState() further down, not here.
    backupNowCell_->setAccessoryView(backupActivityView_);

    portCell_ = makeCell(platform::UITableViewCellStyle::Default, kPortTitle);
    portCell_->setSelectionStyle(platform::UITableViewCellSelectionStyle::None);
    httpPortLabel_ = portCell_->textLabel();
    httpPortLabel_->setTextColor(tint);
    httpPortLabel_->setFont(customCaption1());
    httpPortTextField_ = std::make_shared<platform::UITextField>(platform::CGRect{{0, 0}, {kPortFieldWidth, kRowHeight}});
    // The number pad limits the keys but not pasted text, so textDidChanged still has to check
    // what the field holds.
    httpPortTextField_->setKeyboardType(platform::UIKeyboardType::NumberPad);
    httpPortTextField_->setTextAlignment(platform::NSTextAlignment::Right);
    httpPortTextField_->setFont(customBody());
    // The port is stored as text. With none stored the default port is only displayed; it reaches
    // the defaults once the user edits the field.
    httpPortTextField_->setText(defaults->stringForKey(kHTTPPortKey)
                                    .value_or(std::to_string(WifiServer::kDefaultPort)));
    httpPortTextField_->addTarget(
        weak, "textDidChanged",
        [weak](platform::UIControl&) {
            if (auto me = weak.lock()) me->textDidChanged();
        },
        platform::UIControlEventEditingChanged);
    portCell_->setAccessoryView(httpPortTextField_);

    refreshFrequency();
    setTitle(std::string(kTitle));
    if (auto table = tableView()) table->setEstimatedRowHeight(kRowHeight);

    // A run may already be under way when the screen loads, its started notification long posted.
    // Asking once here gives the right first state, and the observers follow the changes from then
    // on.
    updateBackupNowState();
    auto& center = platform::NSNotificationCenter::defaultCenter();
    startedObserver_ = center.addObserverForName(
        AutomaticBackupRun::kStartedNotification, nullptr,
        [weak](const platform::NSNotification&) { if (auto me = weak.lock()) me->automaticBackupStarted(); });
    endedObserver_ = center.addObserverForName(
        AutomaticBackupRun::kEndedNotification, nullptr,
        [weak](const platform::NSNotification&) { if (auto me = weak.lock()) me->automaticBackupEnded(); });
}

// Also runs on the way back from the frequency picker, which is how a new choice reaches the row.
// The port field gives up the keyboard, so the screen never appears in the middle of an edit.
void BackupOptionViewController::viewWillAppear(bool animated) {
    AdvancedTableViewController::viewWillAppear(animated);
    httpPortTextField_->resignFirstResponder();
    refreshFrequency();
}

// Reads the same key that the picker is opened with; the two must stay equal or the row would show
// a different setting from the one being edited.
void BackupOptionViewController::refreshFrequency() {
    backupReminderCell_->detailTextLabel()->setText(TimePickerModel::descriptionForTimeInDays(
        TimePickerModel::getCurrentTimeForPersistentKey(kBackupReminderKey)));
}

// The row numbers here must agree with tableViewDidSelectRowAtIndexPath and with the three rows
// the header declares for section 0; the default case is row 2.
std::shared_ptr<platform::UITableViewCell> BackupOptionViewController::cellOfContent(
    platform::UITableView&, const platform::NSIndexPath& indexPath) {
    if (indexPath.section == 1) return portCell_;
    switch (indexPath.row) {
        case 0: return backupReminderCell_;
        case 1: return andCopyToiCloudCell_;
        default: return backupNowCell_;
    }
}

// Only the frequency and backup rows act on a tap. The iCloud and port rows are worked through
// their accessory controls, so a tap on them just ends in the deselection.
void BackupOptionViewController::tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                                                  const platform::NSIndexPath& indexPath) {
    platform::assertMainQueue();
    if (indexPath.section == 0 && indexPath.row == 0) {
        auto picker = TimePickerController::initWithTitle(
            platform::NSLocalizedString(kFrequencyTitle), platform::NSLocalizedString(kFrequencyHeader), std::nullopt,
            TimePickerModel::timePickerLongPeriod(), kBackupReminderKey);
        if (auto navigation = navigationController(); navigation && picker) navigation->pushViewController(picker, true);
    } else if (indexPath.section == 0 && indexPath.row == 2) {
        autoBackupNowPressed();
    }
    tableView.deselectRowAtIndexPath(indexPath, true);
}

void BackupOptionViewController::iCloudSwitchValueChanged(platform::UISwitch& sender) {
    const auto defaults = platform::NSUserDefaults::standardUserDefaults();
    defaults->setBool(sender.isOn(), kBackupToiCloudDriveKey);
    defaults->synchronize();
}

// Runs on each edit, so intermediate values are stored too: typing 8080 into an empty field stores
// 8, 80, 808 and 8080 in turn. One more 0 gives 80800, above 65535, so the text turns red and 8080
// stays stored. The next valid text turns it black again.
void BackupOptionViewController::textDidChanged() {
    const std::string text = httpPortTextField_->text();
    if (!WifiServer::isValidPortText(text)) {
        httpPortTextField_->setTextColor(platform::UIColor::colorWithRed(0.8, 0.1, 0.1, 1));
        return;
    }
    httpPortTextField_->setTextColor(platform::UIColor::blackColor());
    const auto defaults = platform::NSUserDefaults::standardUserDefaults();
    defaults->setObject(platform::Value(text), kHTTPPortKey);
    defaults->synchronize();
}

// The work starts from the HUD's callback, once the indicator is up, and each way out must take it
// down: at once if a backup is already running or none could be started, otherwise in the
// completion. The running check is needed because a row without selection style still reports
// taps.
void BackupOptionViewController::autoBackupNowPressed() {
    std::weak_ptr<BackupOptionViewController> weak =
        sharedAs<BackupOptionViewController>();
    util::displayHUDIndicatorWithText(std::nullopt, [weak](const std::shared_ptr<platform::UIProgressHUD>&) {
        if (BackupImportManagement::isBackingUp()) {
            util::hideHUDIndicatorOnView(util::topView());
            return;
        }
        // The completion captures nothing, so the HUD is removed even if this screen has been
        // closed while the backup ran.
        const bool started = BackupImportManagement::startAutomaticBackupWithCompletion(
            [](bool) { util::hideHUDIndicatorOnView(util::topView()); });
        if (!started) util::hideHUDIndicatorOnView(util::topView());
        // Brings the row in line with the run just requested, whether or not it started.
        if (auto me = weak.lock()) me->updateBackupNowState();
    });
}

// Uses the notification handlers themselves, so a polled state and a notified one look alike on
// screen.
void BackupOptionViewController::updateBackupNowState() {
    if (BackupImportManagement::isBackingUp()) {
        automaticBackupStarted();
    } else {
        automaticBackupEnded();
    }
}

// May run twice for one backup, from the notification and from the refresh after a press. It only
// sets states and counts nothing, so repeating it does no harm; keep it that way.
void BackupOptionViewController::automaticBackupStarted() {
    backupActivityView_->setHidden(false);
    backupActivityView_->startAnimating();
    backupNowLabel_->setEnabled(false);
    backupNowCell_->setSelectionStyle(platform::UITableViewCellSelectionStyle::None);
}

// Undoes each change of automaticBackupStarted; a state added there needs its counterpart here. It
// also sets the idle look when the screen loads.
void BackupOptionViewController::automaticBackupEnded() {
    backupActivityView_->stopAnimating();
    backupActivityView_->setHidden(true);
    backupNowLabel_->setEnabled(true);
    backupNowCell_->setSelectionStyle(platform::UITableViewCellSelectionStyle::Gray);
}

}  // namespace kestrin
