/*
 * Builds four cells once in viewDidLoad and from then on changes only their text, alpha, hidden
 * flag and switches. Each update ends in a table reload, which makes rowsOf pick the visible cells
 * afresh. The stored iCloud setting and the Dropbox link are the truth, and the switches are set
 * from them. Answers about the account, the first-use prompt and linking come through callbacks,
 * which hold the controller weakly and do nothing to the screen once it is gone. The update
 * methods use the cells, so viewDidLoad has to run first.
 */
#include "ui/sync/SettingSynchronizationViewController.h"

#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UISwitch.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "sync/icloud-dropbox/DropboxLinkingUtil.h"
#include "sync/icloud-dropbox/ICloudContextUtils.h"
#include "sync/icloud-dropbox/IcloudSettingManager.h"

namespace kestrin {

namespace {

// The Value1 style supplies the detail label at the right edge, which later carries "Not
// available" or the Dropbox account name.
std::shared_ptr<platform::UITableViewCell> syncSettingRow(const std::string& title) {
    auto cell = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Value1);
    cell->textLabel()->setText(title);
    return cell;
}

}  // namespace

SettingSynchronizationViewController::SettingSynchronizationViewController()
    : AdvancedTableViewController(platform::UITableViewStyle::Grouped) {}

// The observer is registered under this raw pointer as its key, so it has to be taken out before
// the address becomes invalid.
SettingSynchronizationViewController::~SettingSynchronizationViewController() {
    DropboxLinkingUtil::removeAccountStatusObserver(this);
}

// Joins a switch to one of the controller's methods, passed as a member pointer, so both switches
// share the same wiring.
std::shared_ptr<platform::UISwitch> SettingSynchronizationViewController::makeSwitch(
    const std::shared_ptr<platform::UITableViewCell>& cell, void (SettingSynchronizationViewController::*action)()) {
    auto control = std::make_shared<platform::UISwitch>(platform::CGRectMake(0, 0, 79, 27));
    // The controller owns the cell, the cell owns the switch and the switch owns this handler. A
    // strong pointer here would close that ring and keep the controller alive forever.
    std::weak_ptr<SettingSynchronizationViewController> weak = sharedAs<SettingSynchronizationViewController>();
    control->addTarget(nullptr, "valueChanged:", [weak, action](platform::UIControl&) {
        if (auto self = weak.lock()) ((*self).*action)();
    }, platform::UIControlEventValueChanged);
    cell->setAccessoryView(control);
    // Removes the highlight only; a tap on the row still reaches tableViewDidSelectRowAtIndexPath.
    cell->setSelectionStyle(platform::UITableViewCellSelectionStyle::None);
    return control;
}

void SettingSynchronizationViewController::viewDidLoad() {
    AdvancedTableViewController::viewDidLoad();
    setTitle(platform::NSLocalizedString("Synchronization"));
    // The service names are shown as they stand.
    icloudMainCell_ = syncSettingRow("iCloud");
    icloudTroubleShootingCell_ = syncSettingRow(platform::NSLocalizedString("Troubleshooting"));
    dropboxMainCell_ = syncSettingRow("Dropbox");
    dropboxTroubleShootingCell_ = syncSettingRow(platform::NSLocalizedString("Troubleshooting"));
    for (const auto& cell : {icloudTroubleShootingCell_, dropboxTroubleShootingCell_})
        cell->setAccessoryType(platform::UITableViewCellAccessoryType::DisclosureIndicator);
    // Has to follow the creation of the main cells, since makeSwitch puts the switch into the cell
    // it is given.
    iCloudSwitch_ = makeSwitch(icloudMainCell_, &SettingSynchronizationViewController::iCloudSwitchValueChanged);
    dropboxSwitch_ = makeSwitch(dropboxMainCell_, &SettingSynchronizationViewController::dropboxSwitchValueChanged);
    for (const auto& cell : {icloudMainCell_, icloudTroubleShootingCell_, dropboxMainCell_}) {
        cell->textLabel()->setBackgroundColor(platform::UIColor::clearColor());
        cell->detailTextLabel()->setBackgroundColor(platform::UIColor::clearColor());
    }
    auto close = std::make_shared<platform::UIBarButtonItem>(platform::NSLocalizedString("Close"),
                                                             platform::UIBarButtonItemStyle::Plain);
    std::weak_ptr<SettingSynchronizationViewController> weak = sharedAs<SettingSynchronizationViewController>();
    close->setTargetAction({}, "done", [weak](platform::UIBarButtonItem&) {
        if (auto self = weak.lock()) self->done();
    });
    navigationItem()->setRightBarButtonItem(close);
    // The bool is ignored because updateDropboxInfo asks for the link state itself, so a late or
    // repeated call still shows the current state.
    DropboxLinkingUtil::addAccountStatusObserver(this, [weak](bool) {
        if (auto self = weak.lock()) self->updateDropboxInfo();
    });
}

// Runs at each appearance, so a change made on a screen opened from here shows on return.
void SettingSynchronizationViewController::viewWillAppear(bool animated) {
    AdvancedTableViewController::viewWillAppear(animated);
    updateDropboxInfo();
    updateIcloudInfo();
}

// An unavailable row is dimmed, not removed: 112 / 255 is about 0.44. Removing a row goes through
// its hidden flag instead.
double SettingSynchronizationViewController::alphaForVisible(bool visible) { return visible ? 1.0 : 112.0 / 255.0; }

// Starts from "not available" and lets the callback lift that, so the switch cannot be used before
// the account is confirmed. The switch position is set before the question is asked, because
// setIsCloudAvailable reads it to decide on the troubleshooting row.
void SettingSynchronizationViewController::updateIcloudInfo() {
    setIsCloudAvailable(false);
    iCloudSwitch_->setOn(ICloudContextUtils::iCloudSettingActivated());
    std::weak_ptr<SettingSynchronizationViewController> weak = sharedAs<SettingSynchronizationViewController>();
    IcloudSettingManager::sharedInstance()->isIcloudAccountAvailable(
        [weak](bool available, const std::optional<std::string>& message) {
            auto self = weak.lock();
            if (!self) return;
            // Stored even when empty, so a message from an earlier check does not survive a newer
            // answer. A tap on the iCloud row shows it later.
            self->icloudErrorMessage_ = message;
            self->setIsCloudAvailable(available);
        });
}

void SettingSynchronizationViewController::setIsCloudAvailable(bool available) {
    isiCloudAvailable_ = available;
    iCloudSwitch_->setEnabled(available);
    icloudMainCell_->detailTextLabel()->setText(available ? std::string() : platform::NSLocalizedString("Not available"));
    icloudMainCell_->textLabel()->setAlpha(alphaForVisible(available));
    icloudTroubleShootingCell_->detailTextLabel()->setAlpha(alphaForVisible(available));
    // The row needs both an available account and a switch that is on. Available with the switch
    // off gives true || ... only on the second test, so section 0 has one row; with the switch on
    // it has two. The reload below is needed because this changes the row count.
    icloudTroubleShootingCell_->setHidden(!available || !iCloudSwitch_->isOn());
    tableView()->reloadData();
}

// The control has already flipped when this runs, so isOn is the state the user asks for, not the
// old one.
void SettingSynchronizationViewController::iCloudSwitchValueChanged() {
    if (iCloudSwitch_->isOn()) {
        // First use without a question: the default category is not asked for.
        std::weak_ptr<SettingSynchronizationViewController> weak = sharedAs<SettingSynchronizationViewController>();
        IcloudSettingManager::sharedInstance()->promptUserForFirstIcloudUse(false, [weak] {
            // Saved before the controller is looked up, so the choice holds even if the screen was
            // closed while the prompt was up.
            ICloudContextUtils::setICloudSettingActivated(true);
            auto self = weak.lock();
            if (!self) return;
            // A refresh during the prompt sets the switch from the setting, which is not saved
            // until now, so it may have gone back to off.
            self->iCloudSwitch_->setOn(true, true);
            self->updateIcloudInfo();
        });
        return;
    }
    // Cleared before the segue, so that the next screen and the refresh on return both find the
    // setting off.
    ICloudContextUtils::setICloudSettingActivated(false);
    performSegueWithIdentifier(kStopiCloudSegue, platform::UISender{});
}

void SettingSynchronizationViewController::updateDropboxInfo() {
    // The switch is created after its cell, so this one test also covers dropboxMainCell_ when the
    // method is called before viewDidLoad.
    if (!dropboxSwitch_) return;
    const bool linked = DropboxLinkingUtil::isAppCurrentlyLinkedToDropbox();
    dropboxSwitch_->setOn(linked);
    // Stays empty without a link or without account details, which wipes the name of an account
    // shown before.
    std::string name;
    if (linked) {
        if (auto info = DropboxLinkingUtil::currentLinkedAccountInfo()) name = (*info)["displayName"].stringOr();
    }
    dropboxMainCell_->detailTextLabel()->setText(name);
    tableView()->reloadData();
}

void SettingSynchronizationViewController::dropboxSwitchValueChanged() {
    if (dropboxSwitch_->isOn()) {
        // A link that is not made says why, and the switch goes back off.
        std::weak_ptr<SettingSynchronizationViewController> weak = sharedAs<SettingSynchronizationViewController>();
        DropboxLinkingUtil::linkADropboxAccountFromController(
            [weak](std::shared_ptr<platform::DropboxAccount> account, std::optional<platform::Error> error) {
                auto self = weak.lock();
                if (!self) return;
                self->updateDropboxInfo();
                // An attempt that ends with neither an account nor an error shows no alert; the
                // switch has already been set back by the line above.
                if (!account && error) self->showNotice(error->localizedDescription());
            });
        // Puts the switch back to the real link state while linking is still under way. It goes on
        // for good when the callback or the account observer finds the link made.
        updateDropboxInfo();
        return;
    }
    // Nothing is refreshed here; the account name changes at the next updateDropboxInfo, from the
    // account observer or the next appearance.
    DropboxLinkingUtil::unlinkCurrentLinkedAccount();
}

void SettingSynchronizationViewController::done() { dismiss(); }

// The one place that decides which rows exist; count, cell lookup and taps go through it and so
// agree. Section 0 is iCloud, any other number Dropbox. Cells not yet created are left out, so
// before viewDidLoad a section has no rows.
std::vector<std::shared_ptr<platform::UITableViewCell>> SettingSynchronizationViewController::rowsOf(long section) const {
    std::vector<std::shared_ptr<platform::UITableViewCell>> rows;
    const auto candidates = section == 0 ? std::vector{icloudMainCell_, icloudTroubleShootingCell_}
                                         : std::vector{dropboxMainCell_, dropboxTroubleShootingCell_};
    for (const auto& cell : candidates)
        if (cell && !cell->isHidden()) rows.push_back(cell);
    return rows;
}

long SettingSynchronizationViewController::numberOfRowsOfContent(platform::UITableView&, long section) {
    return static_cast<long>(rowsOf(section).size());
}

std::shared_ptr<platform::UITableViewCell> SettingSynchronizationViewController::cellOfContent(
    platform::UITableView&, const platform::NSIndexPath& indexPath) {
    const auto rows = rowsOf(indexPath.section);
    return indexPath.row < static_cast<long>(rows.size()) ? rows[indexPath.row] : nullptr;
}

// Compares cells instead of row numbers, so hiding a row cannot shift a tap onto the wrong action.
// Dropbox rows and a null cell end at the first test. Without an available account only the main
// iCloud row is visible, and tapping it shows the stored message, or just the title if there is
// none.
void SettingSynchronizationViewController::tableViewDidSelectRowAtIndexPath(platform::UITableView& table,
                                                                           const platform::NSIndexPath& indexPath) {
    auto cell = cellOfContent(table, indexPath);
    table.deselectRowAtIndexPath(indexPath, true);
    if (cell != icloudMainCell_ && cell != icloudTroubleShootingCell_) return;
    if (!isiCloudAvailable_) {
        showNotice(icloudErrorMessage_);
        return;
    }
    if (cell == icloudTroubleShootingCell_) performSegueWithIdentifier(kTroubleShootingSegue, platform::UISender{});
}

void SettingSynchronizationViewController::showNotice(const std::optional<std::string>& message) {
    auto alert = platform::UIAlertController::alertControllerWithTitle(platform::NSLocalizedString("Notice"), message,
                                                                       platform::UIAlertControllerStyle::Alert);
    alert->addAction(platform::UIAlertAction::actionWithTitle(platform::NSLocalizedString("OK"),
                                                              platform::UIAlertActionStyle::Cancel, nullptr));
    presentViewController(alert, true);
}

}  // namespace kestrin
