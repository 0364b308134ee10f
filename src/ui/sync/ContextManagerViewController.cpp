/*
 * Runs the settings table that links and unlinks the CloudKit, iCloud Drive and Dropbox stores,
 * one switch per service. Turning a switch on leads to the installer screen, with a confirmation
 * first for CloudKit; turning it off asks whether to keep or remove the categories and then
 * disconnects the open store. The stored settings hold the truth: refreshData copies them into the
 * switches, and the table derives its rows from the switches. Both paths end in a refresh followed
 * by a notification for the rest of the app. The cells are members built once in viewDidLoad,
 * which must run before the table is asked for rows.
 */
#include "ui/sync/ContextManagerViewController.h"

#include "items/CategoryInteractionController.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIProgressHUD.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UISwitch.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "settings/UIFont+kestrin.h"
#include "store/ContextObject.h"
#include "store/ContextObjectFactory.h"
#include "store/RemoteContextKind.h"
#include "sync/cloudkit/CloudKitAccountSpaceManager.h"
#include "sync/cloudkit/CloudKitContextUtils.h"
#include "sync/icloud-dropbox/DropboxLinkingUtil.h"
#include "sync/icloud-dropbox/ICloudContextUtils.h"
#include "ui/common/UIViewController+util.h"
#include "ui/sync/SettingiCloud_FileExplorer.h"
#include "ui/sync/SettingiCloud_TroubleShooting.h"

namespace kestrin {

namespace {

// These numbers are the table's section order. A new section needs a case in the row count, the
// cell lookup and the footer text, which all switch on them.
constexpr long kExplanationSection = 0;
constexpr long kCloudKitSection = 1;
constexpr long kICloudSection = 2;
constexpr long kDropboxSection = 3;

// The open store of the kind's currently linked account, or null.
std::shared_ptr<ContextObject> linkedContext(const char* kindPrefix) {
    // Null has two causes here: no kind is found for the prefix, or the kind has no available
    // context. Callers treat both alike.
    auto kind = ContextObjectFactory::remoteKind(kindPrefix);
    return kind ? kind->availableContext() : nullptr;
}

// Sent after the installer has been dismissed and after every unlink attempt, failed ones
// included, so listeners must read the current state themselves.
void postSettingsRefresh() {
    platform::NSNotificationCenter::defaultCenter().postNotificationName(
        kRefreshDBNotification);
}

}  // namespace

ContextManagerViewController::ContextManagerViewController(SynchronizationSettingsServices services)
    : platform::UITableViewController(platform::UITableViewStyle::Grouped), services_(std::move(services)) {}

ContextManagerViewController::~ContextManagerViewController() = default;

// Fills the caller's cell through the reference and returns the switch placed in it, so the
// controller keeps both. The action is a member function pointer, which lets one handler body
// serve all three services.
std::shared_ptr<platform::UISwitch> ContextManagerViewController::makeSwitchRow(
    std::shared_ptr<platform::UITableViewCell>& cell, const std::string& title,
    void (ContextManagerViewController::*action)()) {
    cell = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Value1);
    cell->textLabel()->setText(title);
    cell->setSelectionStyle(platform::UITableViewCellSelectionStyle::None);
    auto control = std::make_shared<platform::UISwitch>();
    // The controller owns the cell, the cell its switch and the switch this handler. A strong
    // pointer here would close that ring and keep the controller alive for good.
    std::weak_ptr<ContextManagerViewController> weak = sharedAs<ContextManagerViewController>();
    control->addTarget(nullptr, "valueChanged:", [weak, action](platform::UIControl&) {
        if (auto self = weak.lock()) ((*self).*action)();
    }, platform::UIControlEventValueChanged);
    cell->setAccessoryView(control);
    return control;
}

void ContextManagerViewController::viewDidLoad() {
    platform::UITableViewController::viewDidLoad();
    setTitle(platform::NSLocalizedString("Synchronization"));
    // The service names are shown as they stand.
    cloudKitSwitch_ = makeSwitchRow(cloudKitCell_, "CloudKit", &ContextManagerViewController::cloudKitSwitchDidChange);
    iCloudSwitch_ = makeSwitchRow(iCloudCell_, "iCloud Drive", &ContextManagerViewController::icloudSwitchDidChange);
    dropBoxSwitch_ = makeSwitchRow(dropboxCell_, "Dropbox", &ContextManagerViewController::dropboxSwitchValueChanged);
    // Makes the three second rows alike and gathers their labels, so that one loop further down
    // can set the same text on all of them.
    for (auto* cell : {&troubleshootingCloudKitCell_, &troubleshootingiCloudCell_, &troubleshootingDropboxCell_}) {
        *cell = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Default);
        (*cell)->setAccessoryType(platform::UITableViewCellAccessoryType::DisclosureIndicator);
        troubleshootingsCell_.push_back((*cell)->textLabel());
    }
    explanationCell_ = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Default);
    explanationCell_->setAccessoryType(platform::UITableViewCellAccessoryType::DisclosureIndicator);
    // Must come after the three makeSwitchRow calls, because refreshData only tests the CloudKit
    // cell and then uses every switch.
    refreshData();
    for (const auto& cell : {cloudKitCell_, iCloudCell_}) {
        cell->textLabel()->setFont(customBody());
        cell->detailTextLabel()->setFont(customCaption1());
    }
    explanationCell_->textLabel()->setText(platform::NSLocalizedString("Learn more"));
    for (const auto& label : troubleshootingsCell_) label->setText(platform::NSLocalizedString("Troubleshooting"));
    tableView()->setRowHeight(platform::UITableViewAutomaticDimension);
    tableView()->setEstimatedRowHeight(platform::UITableViewAutomaticDimension);
    std::weak_ptr<ContextManagerViewController> weak = sharedAs<ContextManagerViewController>();
    // The account's storage state can change while the screen is open; this keeps the storage
    // warning and the switches up to date without the user leaving the screen.
    spaceObserver_ = platform::NSNotificationCenter::defaultCenter().addObserverForName(
        CloudKitAccountSpaceManager::kAccountSpaceUpdateNotification, nullptr,
        [weak](const platform::NSNotification&) {
            if (auto self = weak.lock()) self->refreshData();
        });
}

void ContextManagerViewController::viewWillAppear(bool animated) {
    platform::UITableViewController::viewWillAppear(animated);
    // Settings may have changed while another screen covered this one, so they are read again on
    // each return.
    refreshData();
}

// Brings the screen in line with the stored settings. It also serves as the undo: when an
// installer can't be shown, calling it puts the flipped switch back to what is really set.
void ContextManagerViewController::refreshData() {
    // The cells exist only once the view has loaded; an earlier call has nothing to update, and
    // viewDidLoad refreshes anyway.
    if (!cloudKitCell_) return;
    auto detail = cloudKitCell_->detailTextLabel();
    if (CloudKitAccountSpaceManager::isAccountFull()) {
        detail->setText(std::string(kNotEnoughStorage));
        detail->setTextColor(platform::UIColor::redColor());
    } else {
        // Clears a warning left by an earlier refresh, since the cell is reused for the
        // controller's whole life.
        detail->setText(std::string());
    }
    dropBoxSwitch_->setOn(DropboxLinkingUtil::isAppCurrentlyLinkedToDropbox(), false);
    cloudKitSwitch_->setOn(CloudKitContextUtils::cloudKitSettingActivated(), false);
    iCloudSwitch_->setOn(ICloudContextUtils::iCloudSettingActivated(), false);
    // Has to follow the switch updates, because the row counts are taken from them. If Dropbox has
    // just become linked, its section grows from one row to two here.
    tableView()->reloadData();
}

long ContextManagerViewController::tableViewNumberOfRowsInSection(platform::UITableView&, long section) {
    switch (section) {
        case kExplanationSection: return 1;
        // The second row is the troubleshooting entry, offered only while the service's switch is
        // on. The same rule holds for the next two sections.
        case kCloudKitSection: return cloudKitSwitch_->isOn() ? 2 : 1;
        case kICloudSection: return iCloudSwitch_->isOn() ? 2 : 1;
        case kDropboxSection: return dropBoxSwitch_->isOn() ? 2 : 1;
        default: return 0;
    }
}

std::shared_ptr<platform::UITableViewCell> ContextManagerViewController::tableViewCellForRowAtIndexPath(
    platform::UITableView&, const platform::NSIndexPath& indexPath) {
    const bool first = indexPath.row == 0;
    switch (indexPath.section) {
        case kExplanationSection: return explanationCell_;
        case kCloudKitSection: return first ? cloudKitCell_ : troubleshootingCloudKitCell_;
        case kICloudSection: return first ? iCloudCell_ : troubleshootingiCloudCell_;
        // Stands for the Dropbox section; higher section numbers have no rows, so they don't reach
        // this point.
        default: return first ? dropboxCell_ : troubleshootingDropboxCell_;
    }
}

// Also decides whether a section has a footer at all: the view and height methods below both ask
// it, which keeps the three in agreement. The explanation section gets none.
std::optional<std::string> ContextManagerViewController::tableViewTitleForFooterInSection(platform::UITableView&,
                                                                                          long section) {
    switch (section) {
        case kCloudKitSection: return platform::NSLocalizedString("settings_synchronization_cloudkit_explanation");
        case kICloudSection: return platform::NSLocalizedString("settings_synchronization_icloud_explanation");
        case kDropboxSection: return platform::NSLocalizedString("settings_synchronization_dropbox_explanation");
        default: return std::nullopt;
    }
}

std::shared_ptr<platform::UIView> ContextManagerViewController::tableViewViewForFooterInSection(
    platform::UITableView& table, long section) {
    auto text = tableViewTitleForFooterInSection(table, section);
    if (!text) return nullptr;
    const double width = table.bounds().size.width;
    auto footer = std::make_shared<platform::UIView>(platform::CGRectMake(0, 0, width, kFooterHeight));
    // Insets the text by 16 points left and right and 6 above and below. In a table 320 points
    // wide the label is 288 wide.
    auto label = std::make_shared<platform::UILabel>(platform::CGRectMake(16, 6, width - 32, kFooterHeight - 12));
    label->setText(*text);
    label->setNumberOfLines(0);
    label->setLineBreakMode(platform::NSLineBreakMode::ByWordWrapping);
    label->setFont(customFootnote());
    label->setTextColor(platform::UIColor::colorWithWhite(0.43, 1));
    footer->addSubview(label);
    return footer;
}

double ContextManagerViewController::tableViewHeightForFooterInSection(platform::UITableView& table, long section) {
    if (tableViewTitleForFooterInSection(table, section)) return kFooterHeight;
    // Sections without footer text keep the table's default height instead of reserving an empty
    // strip.
    return platform::UITableViewController::tableViewHeightForFooterInSection(table, section);
}

void ContextManagerViewController::tableViewDidSelectRowAtIndexPath(platform::UITableView& table,
                                                                   const platform::NSIndexPath& indexPath) {
    table.deselectRowAtIndexPath(indexPath, true);
    // The cells are fixed members, so comparing pointers identifies the tapped row without
    // repeating the section and row numbers. A tap on a switch row matches no branch and only
    // loses its selection.
    auto cell = tableViewCellForRowAtIndexPath(table, indexPath);
    if (cell == troubleshootingCloudKitCell_) {
        pushTroubleshooting("CloudKit", ContextObjectFactory::kCloudKit);
    } else if (cell == troubleshootingiCloudCell_) {
        pushTroubleshooting("iCloud Drive", ContextObjectFactory::kiCloud);
    } else if (cell == troubleshootingDropboxCell_) {
        pushDropboxTroubleshooting();
    } else if (cell == explanationCell_) {
        performSegueWithIdentifier(kLearnMoreSegue, platform::UISender{});
    }
}

void ContextManagerViewController::pushTroubleshooting(const std::string& title, const char* kindPrefix) {
    auto storyboard = platform::UIStoryboard::storyboardWithName(SettingiCloud_FileExplorer::kStoryboardName);
    // The cast gives null when the storyboard holds another class under that identifier; the check
    // below then leaves the user on this screen.
    auto screen = storyboard ? std::dynamic_pointer_cast<SettingiCloud_TroubleShooting>(
                                   storyboard->instantiateViewControllerWithIdentifier(
                                       SettingiCloud_TroubleShooting::kStoryboardIdentifier))
                             : nullptr;
    auto navigation = navigationController();
    if (!screen || !navigation) return;
    screen->setTitle(title);
    // Set before the push so the screen has its store when it loads. The store may be null if no
    // account is linked at that moment, and the screen is still opened.
    screen->setContext(linkedContext(kindPrefix));
    navigation->pushViewController(screen, true);
}

void ContextManagerViewController::pushDropboxTroubleshooting() {
    // The Dropbox screens register their storyboard; without it nothing opens.
    if (!platform::UIStoryboard::hasStoryboard(kDropboxStoryboardName)) {
        DDLogInfo("The Dropbox troubleshooting screen is not available");
        return;
    }
    // The result is used without a null check because hasStoryboard was tested just above. No
    // context is handed over, unlike for the other two services.
    auto screen = platform::UIStoryboard::storyboardWithName(kDropboxStoryboardName)
                      ->instantiateViewControllerWithIdentifier(kDropboxTroubleshootingIdentifier);
    auto navigation = navigationController();
    if (!screen || !navigation) return;
    screen->setTitle("Dropbox");
    navigation->pushViewController(screen, true);
}

// The switch has already moved when this runs, so isOn tells what the user wants, not what is set.
// Switching on needs a confirmation before the installer opens.
void ContextManagerViewController::cloudKitSwitchDidChange() {
    if (!cloudKitSwitch_->isOn())
        return switchedOff(ContextObjectFactory::kCloudKit, cloudKitSwitch_,
                           "Error trying to disconnect Cloud Kit synchronization");
    auto alert = platform::UIAlertController::alertControllerWithTitle(
        std::nullopt, platform::NSLocalizedString("cloudkit_only_on_iOS_alert_message"),
        platform::UIAlertControllerStyle::Alert);
    std::weak_ptr<ContextManagerViewController> weak = sharedAs<ContextManagerViewController>();
    alert->addAction(platform::UIAlertAction::actionWithTitle(
        platform::NSLocalizedString("Continue"), platform::UIAlertActionStyle::Default, [weak](platform::UIAlertAction&) {
            if (auto self = weak.lock()) self->presentInstallerForType(SynchronizationInstallType::CloudKit);
        }));
    alert->addAction(platform::UIAlertAction::actionWithTitle(
        platform::NSLocalizedString("Cancel"), platform::UIAlertActionStyle::Cancel, [weak](platform::UIAlertAction&) {
            // Nothing has been set up yet at this point, so moving the switch back is all there is
            // to undo.
            if (auto self = weak.lock()) self->cloudKitSwitch_->setOn(false, false);
        }));
    presentViewController(alert, true);
}

void ContextManagerViewController::icloudSwitchDidChange() {
    if (iCloudSwitch_->isOn()) return presentInstallerForType(SynchronizationInstallType::ICloudDrive);
    switchedOff(ContextObjectFactory::kiCloud, iCloudSwitch_, "Error trying to disconnect iCloud Drive synchronization");
}

void ContextManagerViewController::dropboxSwitchValueChanged() {
    if (dropBoxSwitch_->isOn()) return presentInstallerForType(SynchronizationInstallType::Dropbox);
    // Passes no log line, so a missing Dropbox store ends the call silently, while the other two
    // services log it.
    switchedOff(ContextObjectFactory::kDropbox, dropBoxSwitch_, nullptr);
}

// Shared off path of the three switches. It disconnects nothing by itself: with an open store it
// goes on to the warning, where the user chooses.
void ContextManagerViewController::switchedOff(const char* kindPrefix,
                                               const std::shared_ptr<platform::UISwitch>& mySwitch,
                                               const char* missingLine) {
    auto store = linkedContext(kindPrefix);
    if (!store) {
        if (missingLine) DDLogInfo("{}", missingLine);
        return;
    }
    desactivateContext(store, mySwitch);
}

void ContextManagerViewController::presentInstallerForType(SynchronizationInstallType type) {
    // Without an installer the service can't be set up; the refresh returns the switch to the
    // stored setting instead of leaving it on.
    if (!services_.installer) {
        DDLogInfo("No installer is available for the synchronisation settings");
        return refreshData();
    }
    std::weak_ptr<ContextManagerViewController> weak = sharedAs<ContextManagerViewController>();
    auto screen = services_.installer->installerScreen(type, true, [weak] {
        if (auto self = weak.lock()) self->installerDidFinish();
    });
    if (!screen) return refreshData();
    presentViewController(screen, true);
}

void ContextManagerViewController::installerDidFinish() {
    std::weak_ptr<ContextManagerViewController> weak = sharedAs<ContextManagerViewController>();
    // The refresh and the notification wait until the installer is off the screen, so the table
    // isn't reloaded beneath it and listeners act only after it has closed.
    dismissViewControllerAnimated(true, [weak] {
        auto self = weak.lock();
        if (!self) return;
        self->refreshData();
        postSettingsRefresh();
    });
}

// Offers three ways out: unlink and keep the categories, unlink and remove them, or leave
// everything as it was.
void ContextManagerViewController::desactivateContext(const std::shared_ptr<ContextObject>& store,
                                                      const std::shared_ptr<platform::UISwitch>& mySwitch) {
    auto alert = platform::UIAlertController::alertControllerWithTitle(
        platform::NSLocalizedString("Warning"), store->removeWarningMessage(), platform::UIAlertControllerStyle::Alert);
    std::weak_ptr<ContextManagerViewController> weak = sharedAs<ContextManagerViewController>();
    alert->addAction(platform::UIAlertAction::actionWithTitle(
        platform::NSLocalizedString("Keep categories"), platform::UIAlertActionStyle::Default,
        [weak, store](platform::UIAlertAction&) {
            if (auto self = weak.lock()) self->unlink(store, true);
        }));
    alert->addAction(platform::UIAlertAction::actionWithTitle(
        platform::NSLocalizedString("Remove categories"), platform::UIAlertActionStyle::Destructive,
        [weak, store](platform::UIAlertAction&) {
            if (auto self = weak.lock()) self->unlink(store, false);
        }));
    std::weak_ptr<platform::UISwitch> weakSwitch = mySwitch;
    alert->addAction(platform::UIAlertAction::actionWithTitle(
        platform::NSLocalizedString("Cancel"), platform::UIAlertActionStyle::Cancel,
        [weakSwitch](platform::UIAlertAction&) {
            // The user had already moved the switch to off; as the store is still connected, it
            // goes back on.
            if (auto control = weakSwitch.lock()) control->setOn(true, false);
        }));
    presentViewController(alert, true);
}

// Keeping the categories runs without an indicator; removing them shows one until the store
// reports back. Both ways end in unlinkEnded.
void ContextManagerViewController::unlink(const std::shared_ptr<ContextObject>& store, bool keep) {
    std::weak_ptr<ContextManagerViewController> weak = sharedAs<ContextManagerViewController>();
    if (keep) {
        store->disconnectFromServerKeepingCategories(true, [weak](bool success) {
            if (auto self = weak.lock()) self->unlinkEnded(success);
        });
        return;
    }
    // The disconnect starts inside the callback because it needs the indicator that it later
    // hides.
    util::displayHUDIndicatorWithText(std::nullopt, [weak, store](const std::shared_ptr<platform::UIProgressHUD>& hud) {
        store->disconnectFromServerKeepingCategories(false, [weak, hud](bool success) {
            if (auto self = weak.lock()) self->unlinkEnded(success);
            // Outside the controller check on purpose: the indicator must disappear even if this
            // screen is gone by then.
            if (hud) hud->hide(true);
        });
    });
}

void ContextManagerViewController::unlinkEnded(bool success) {
    // Runs on failure too. If the setting is still active after a failed unlink, the switch the
    // user turned off goes back on.
    refreshData();
    postSettingsRefresh();
    // The switches already show what the stores report; the user is told why.
    if (!success) util::displayInformationMessage(*this, platform::NSLocalizedString(kUnlinkFailedMessage));
}

}  // namespace kestrin
