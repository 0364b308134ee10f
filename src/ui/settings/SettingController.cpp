/*
 * Shows the settings rows made by the factory and routes a tap by row kind: an action row runs its
 * closure, a push row opens its screen, and other rows go to the base class. Notifications
 * registered in viewDidLoad refresh the list or select a row through the same methods that taps
 * use. The fake-state flag and the table's current selection decide whether a refresh or a default
 * selection is needed.
 */
#include "ui/settings/SettingController.h"

#include "common/DeviceUtil.h"
#include "common/DoorNotifications.h"
#include "common/SystemVersionManager.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UISplitViewController.h"
#include "platform/uikit/UITableView.h"
#include "ui/auth/LoginController.h"
#include "ui/auth/tracker/Kestrin3WithingsWelcomeViewController.h"
#include "ui/common/AppearanceManager.h"
#include "ui/settings/SettingObject.h"
#include "ui/settings/SettingObjectFactory.h"
#include "ui/settings/SettingsTabLinks.h"
#include "store/ContextManagement.h"

namespace kestrin {

namespace {
constexpr long kSettingsSection = 3;
constexpr long kSecurityOptionsRow = 1;
}  // namespace

std::vector<SettingObjectSection> SettingController::sectionContent() {
    return SettingObjectFactory::availableSettingSections();
}

void SettingController::observe(const char* name, void (SettingController::*handler)()) {
    // The notification centre holds the block, so a strong capture would keep this controller
    // alive. sharedAs needs an owning shared_ptr, which is why registration happens in viewDidLoad
    // and not during construction.
    std::weak_ptr<SettingController> weak = sharedAs<SettingController>();
    observers_.push_back(platform::NSNotificationCenter::defaultCenter().addObserverForName(
        name, nullptr, [weak, handler](const platform::NSNotification&) {
            if (auto self = weak.lock()) ((*self).*handler)();
        }));
}

void SettingController::viewDidLoad() {
    SettingObjectViewController::viewDidLoad();
    setTitle(platform::NSLocalizedString(kTitle));
    clearsSelectionOnViewWillAppear = true;
    observe(kLockDoorWillOpenNotification, &SettingController::lockDoorWillOpen);
    observe(kUpdateTintColorNotification, &SettingController::updateTintColor);
    observe(LoginController::kSettingsSelectAboutNotification, &SettingController::selectAbout);
    observe(SettingsTabLinks::kRemoteNotificationCleanedNotification, &SettingController::remoteNotificationUpdate);
    observe(SettingsTabLinks::kRemoteNotificationAddedNotification, &SettingController::remoteNotificationUpdate);
    observe(Kestrin3WithingsWelcomeViewController::kSelectAdvancedSecurityNotification, &SettingController::selectAdvancedSecurity);
    if (SystemVersionManager::isIpad()) {
        auto done = std::make_shared<platform::UIBarButtonItem>(platform::UIBarButtonSystemItem::Done);
        std::weak_ptr<SettingController> weak = sharedAs<SettingController>();
        done->setTargetAction(weak, "cancelButtonPressed:", [weak](platform::UIBarButtonItem&) {
            if (auto self = weak.lock()) self->cancelButtonPressed();
        });
        navigationItem()->setLeftBarButtonItem(done);
    }
}

void SettingController::viewWillAppear(bool animated) {
    SettingObjectViewController::viewWillAppear(animated);
    updateDependingOnFakeState();
}

bool SettingController::showsTwoColumns() const {
    // A split view may exist and still be collapsed to one column; then rows are pushed as on a
    // phone.
    auto split = splitViewController();
    return split && !split->isCollapsed();
}

void SettingController::tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                                         const platform::NSIndexPath& indexPath) {
    platform::assertMainQueue();
    const auto row = settingObject(indexPath);
    if (!row) return;
    // Recorded before the action runs, since the action may rebuild the list.
    lastSelectedIndexPath_ = indexPath;
    if (row->isActionRow()) {
        // A copy: the action may rebuild the list and release the row.
        const auto action = row->executeImmediateAction;
        action();
        return;
    }
    if (row->isPushRow()) {
        showDetailAtIndexPath(indexPath);
        return;
    }
    SettingObjectViewController::tableViewDidSelectRowAtIndexPath(tableView, indexPath);
}

void SettingController::showDetailAtIndexPath(const platform::NSIndexPath& indexPath) {
    const auto row = settingObject(indexPath);
    if (!row || !row->isPushRow()) return;
    auto next = row->nextViewController();
    // A row may yield no screen; the current detail then stays as it is.
    if (!next) return;
    if (showsTwoColumns()) {
        auto detail = SettingsTabLinks::sharedInstance()->makeDetailNavigationController(next);
        splitViewController()->showDetailViewController(detail, shared_from_this());
        return;
    }
    if (auto navigation = navigationController()) navigation->pushViewController(next, true);
}

void SettingController::selectTheFirstSettingsOption() {
    const auto first = platform::NSIndexPath::indexPathForRow(0, 0);
    const auto row = settingObject(first);
    if (!row) return;
    // Selecting in code does not call the table's delegate in UIKit, so the path is recorded and
    // the screen opened by hand. An action row in first place is selected but its action is not
    // run.
    tableView()->selectRowAtIndexPath(first, false, platform::UITableViewScrollPosition::Top);
    lastSelectedIndexPath_ = first;
    if (row->isPushRow()) showDetailAtIndexPath(first);
}

void SettingController::updateDependingOnFakeState() {
    // lastFakeState_ starts false, so the first call rebuilds here only if the state is already
    // true.
    const bool fake = ContextManagement::sharedInstance()->fakeSafeState();
    if (fake != lastFakeState_) {
        lastFakeState_ = fake;
        refreshData();
    }
    // Checked after the refresh, so that a rebuild which drops the selection is followed by a new
    // one on a tablet.
    if (!tableView()->indexPathForSelectedRow() && DeviceUtil::isCurrentDeviceiPad()) selectTheFirstSettingsOption();
}

void SettingController::selectAbout() {
    auto split = splitViewController();
    // Index 1 is read below, so fewer than two controllers means there is no detail column to
    // reset and only this list's own stack is popped.
    if (!split || split->viewControllers().size() < 2) {
        if (auto navigation = navigationController()) navigation->popToRootViewControllerAnimated(false);
        return;
    }
    if (auto detail = std::dynamic_pointer_cast<platform::UINavigationController>(split->viewControllers()[1])) {
        detail->popToRootViewControllerAnimated(false);
    }
    selectTheFirstSettingsOption();
}

void SettingController::selectAdvancedSecurity() {
    // Section index 3 needs at least four sections, and row index 1 at least two rows; a shorter
    // list leaves the request without effect.
    if (static_cast<long>(contentSection().size()) <= kSettingsSection) return;
    if (contentSection()[kSettingsSection].objectsList.size() < 2) return;
    const auto indexPath = platform::NSIndexPath::indexPathForRow(kSecurityOptionsRow, kSettingsSection);
    tableView()->selectRowAtIndexPath(indexPath, true, platform::UITableViewScrollPosition::Top);
    // Called directly because the selection above does not notify the delegate; the row then
    // behaves as if tapped.
    tableViewDidSelectRowAtIndexPath(*tableView(), indexPath);
}

void SettingController::remoteNotificationUpdate() {
    // Read before refreshData, because reloading a table clears its selection. Restoring it only
    // highlights the row and does not open its screen again.
    const auto selected = tableView()->indexPathForSelectedRow();
    refreshData();
    if (selected) tableView()->selectRowAtIndexPath(*selected, false, platform::UITableViewScrollPosition::None);
}

void SettingController::cancelButtonPressed() { dismissViewControllerAnimated(true); }

}  // namespace kestrin
