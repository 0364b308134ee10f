/*
 * Runs a two-section settings table: a switch in the first, a row leading to the code screen in
 * the second. viewDidLoad() builds both cells once and hooks up the switch and the door
 * notification; refreshData() then copies the state of PasswordClass::fakePassword() into them.
 * The store is the source of truth, and the switch may disagree with it while the code screen or
 * the confirmation alert is up. Turning on goes through pushCodeScreen(), turning off through the
 * alert to turnOff(), which ends in refreshData() again.
 */
#include "ui/auth/DecoySettingRootController.h"

#include "common/DoorNotifications.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIProgressHUD.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UISwitch.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UIView.h"
#include "store/PasswordClass.h"
#include "store/PasswordClassFake.h"
#include "ui/auth/AuthAlerts.h"
#include "ui/auth/AuthColors.h"
#include "ui/auth/ChangeDecoyPasswordCell.h"
#include "ui/auth/LoginPromptViewController.h"
#include "ui/auth/SettingLoginFakeController.h"
#include "ui/common/UITableViewCell+CUSTOM_GUI.h"
#include "ui/common/UIViewController+util.h"

namespace kestrin {

void DecoySettingRootController::registerStoryboard() {
    platform::UIStoryboard::registerScene(kStoryboardName, kStoryboardIdentifier, [](platform::UIStoryboard&) {
        return std::make_shared<DecoySettingRootController>();
    }, true);
}

DecoySettingRootController::DecoySettingRootController()
    : platform::UITableViewController(platform::UITableViewStyle::Grouped) {}

void DecoySettingRootController::viewDidLoad() {
    setTitle(platform::NSLocalizedString("Decoy Password"));
    titleCell_ = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Default);
    titleCell_->textLabel()->setText(platform::NSLocalizedString("Decoy Password"));
    titleCell_->setSelectionStyle(platform::UITableViewCellSelectionStyle::None);
    switchButton_ = std::make_shared<platform::UISwitch>();
    // The controller owns the switch and the switch owns this handler, so a strong pointer in the
    // capture would keep both alive for good. The same weak pointer serves the door observer
    // below.
    std::weak_ptr<DecoySettingRootController> weak = sharedAs<DecoySettingRootController>();
    switchButton_->addTarget(nullptr, "decoyPasscodeActivationChanged:", [weak](platform::UIControl&) {
        if (auto self = weak.lock()) self->decoyPasscodeActivationChanged();
    }, platform::UIControlEventValueChanged);
    titleCell_->setAccessoryView(switchButton_);
    changeCell_ = ChangeDecoyPasswordCell::cell();
    tableView()->setEstimatedRowHeight(44.0);
    doorObserver_ = platform::NSNotificationCenter::defaultCenter().addObserverForName(
        kLockDoorWillCloseNotification, nullptr, [weak](const platform::NSNotification&) {
            if (auto self = weak.lock()) self->lockDoorWillClose();
        });
}

void DecoySettingRootController::viewWillAppear(bool animated) {
    refreshData();
    platform::UITableViewController::viewWillAppear(animated);
}

void DecoySettingRootController::refreshData() {
    // The switch and both cells are created together in viewDidLoad(), so this one check also
    // covers changeCell_ when a refresh comes before the view is loaded.
    if (!switchButton_) return;
    const bool on = PasswordClass::fakePassword()->isFakeSafeAvailable();
    switchButton_->setOn(on);
    switchButton_->onTintColor = AuthColors::mainTintForLightBackground();
    CUSTOM_GUI::setDisable(changeCell_, !on);
}

std::shared_ptr<platform::UITableViewCell> DecoySettingRootController::tableViewCellForRowAtIndexPath(
    platform::UITableView&, const platform::NSIndexPath& indexPath) {
    if (indexPath.section == 0) return titleCell_;
    return changeCell_;
}

std::optional<std::string> DecoySettingRootController::tableViewTitleForFooterInSection(platform::UITableView&,
                                                                                       long section) {
    if (section == 0) return platform::NSLocalizedString(kFooter);
    return std::string();
}

std::shared_ptr<platform::UIView> DecoySettingRootController::tableViewViewForFooterInSection(platform::UITableView& table,
                                                                                            long section) {
    if (section != 0) return nullptr;
    const double width = table.bounds().size.width;
    auto footer = std::make_shared<platform::UIView>(platform::CGRectMake(0, 0, width, kFooterHeight));
    // With a table 320 wide the label is 288 by 52 at (16, 6), leaving 16 points free on either
    // side and 6 above and below within the 64 of kFooterHeight.
    auto label = std::make_shared<platform::UILabel>(platform::CGRectMake(16, 6, width - 32, kFooterHeight - 12));
    label->setText(platform::NSLocalizedString(kFooter));
    label->setNumberOfLines(0);
    label->setFont(platform::UIFont::systemFontOfSize(13));
    label->setTextColor(platform::UIColor::colorWithWhite(0.43, 1));
    footer->addSubview(label);
    return footer;
}

double DecoySettingRootController::tableViewHeightForFooterInSection(platform::UITableView& table, long section) {
    // Must match the height of the view built for this section: that view has a fixed frame and is
    // not measured from its text.
    if (section == 0) return kFooterHeight;
    return platform::UITableViewController::tableViewHeightForFooterInSection(table, section);
}

void DecoySettingRootController::tableViewDidSelectRowAtIndexPath(platform::UITableView& table,
                                                                 const platform::NSIndexPath& indexPath) {
    table.deselectRowAtIndexPath(indexPath, true);
    // Asks the store and not the switch, which can stand at on before any code has been stored; a
    // tap on the second row then does nothing.
    if (indexPath.section == 1 && PasswordClass::fakePassword()->isFakeSafeAvailable()) pushCodeScreen();
}

void DecoySettingRootController::pushCodeScreen() {
    if (auto navigation = navigationController())
        navigation->pushViewController(std::make_shared<SettingLoginFakeController>(), true);
}

void DecoySettingRootController::lockDoorWillClose() {
    // Takes the whole stack back to its root at once, a pushed code screen included. Without a
    // navigation controller there is nothing to pop.
    if (auto navigation = navigationController()) navigation->popToRootViewControllerAnimated(false);
}

void DecoySettingRootController::decoyPasscodeActivationChanged() {
    // The control has already moved when this runs, so isOn() is the position the user wants, not
    // the stored state.
    if (switchButton_->isOn()) {
        // Nothing is stored until the code is confirmed; coming back without it shows the switch off again.
        pushCodeScreen();
        return;
    }
    auto alert = platform::UIAlertController::alertControllerWithTitle(
        platform::NSLocalizedString("Notice"), platform::NSLocalizedString(kTurnOffMessage),
        platform::UIAlertControllerStyle::Alert);
    std::weak_ptr<DecoySettingRootController> weak = sharedAs<DecoySettingRootController>();
    alert->addAction(platform::UIAlertAction::actionWithTitle(
        platform::NSLocalizedString("Continue"), platform::UIAlertActionStyle::Default,
        [weak](platform::UIAlertAction&) {
            if (auto self = weak.lock()) self->turnOff();
        }));
    alert->addAction(platform::UIAlertAction::actionWithTitle(
        platform::NSLocalizedString("Cancel"), platform::UIAlertActionStyle::Cancel, [weak](platform::UIAlertAction&) {
            // The switch already shows off at this point while the decoy is still stored, so it is
            // put back by hand; no refresh follows a cancelled alert.
            if (auto self = weak.lock()) self->switchButton_->setOn(true);
        }));
    presentViewController(alert, true);
}

void DecoySettingRootController::turnOff() {
    std::weak_ptr<DecoySettingRootController> weak = sharedAs<DecoySettingRootController>();
    util::displayHUDIndicatorWithText(std::nullopt, [weak](const std::shared_ptr<platform::UIProgressHUD>& hud) {
        PasswordClass::fakePassword()->removeAssociatedContextWithCompletion([weak, hud](bool removed) {
            // Hidden before the check on self, so the indicator goes away even if this screen was
            // released while the removal ran.
            if (hud) hud->hide(true);
            auto self = weak.lock();
            if (!self) return;
            // Runs after success and failure alike: if the removal failed and the decoy is still
            // available, the switch returns to on.
            self->refreshData();
            if (!removed) AuthAlerts::showAlertOnTopController(std::string("Notice"), kRemovalFailedMessage);
        });
    });
}

}  // namespace kestrin
