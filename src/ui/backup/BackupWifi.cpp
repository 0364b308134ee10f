/*
 * Runs the start and stop of a Wi-Fi site and turns the outcome into table texts. Loading the view
 * shows a HUD, whose callback starts the site and then redraws; the header, footer and address
 * view all follow from isWIFIAvailable_ and refusalText. started_ records whether this screen has
 * a site to stop. Disappearing only ends the observation here, so a subclass that wants the site
 * stopped at that point calls stopServer itself.
 */
#include "ui/backup/BackupWifi.h"

#include "backup/http/WifiManager.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIProgressHUD.h"
#include "platform/uikit/UITableView.h"
#include "settings/UIFont+kestrin.h"
#include "ui/settings/SettingsSectionHeader.h"
#include "store/ErrorManagement.h"
#include "ui/common/AppearanceManager.h"
#include "ui/common/UIViewController+util.h"

namespace kestrin {

namespace {
constexpr double kHeaderHeight = 88;
}

BackupWifi::BackupWifi(int mode) : AdvancedTableViewController(platform::UITableViewStyle::Grouped), mode_(mode) {}

// Catches a site still running when the screen is destroyed; after an earlier stop this does
// nothing.
BackupWifi::~BackupWifi() { stopServer(); }

void BackupWifi::viewDidLoad() {
    AdvancedTableViewController::viewDidLoad();
    const auto tint = AppearanceManager::sharedInstance()->mainTintColor();
    wifiAvailableView_ = std::make_shared<platform::UIView>(platform::CGRect{{0, 0}, {view()->frame().size.width, kHeaderHeight}});
    // The label keeps 16 points free on each side, 24 above and 8 below: in a view 320 wide it is
    // 288 wide and 88 - 32 = 56 high, ending at 80 of 88.
    httpAdressLabel_ = std::make_shared<platform::UILabel>(
        platform::CGRect{{16, 24}, {view()->frame().size.width - 32, kHeaderHeight - 32}});
    httpAdressLabel_->setTextAlignment(platform::NSTextAlignment::Center);
    httpAdressLabel_->setFont(customHeadLine());
    httpAdressLabel_->setTextColor(tint);
    wifiAvailableView_->addSubview(httpAdressLabel_);
    std::weak_ptr<BackupWifi> weak = sharedAs<BackupWifi>();
    // The HUD is hidden where it was shown: a failed start has put its
    // alert on top by then.
    util::displayHUDIndicatorWithText(platform::NSLocalizedString(kStartingText),
                                      [weak](const std::shared_ptr<platform::UIProgressHUD>& hud) {
                                          auto me = weak.lock();
                                          if (me) {
                                              // The start comes first because refreshLayout reads
                                              // the isWIFIAvailable_ it sets.
                                              me->startServer();
                                              me->refreshLayout();
                                          }
                                          // Outside the check on the screen, so the HUD goes away
                                          // even when the screen no longer exists.
                                          if (hud) util::hideHUDIndicatorOnView(hud->superview());
                                      });
}

void BackupWifi::viewWillAppear(bool animated) {
    AdvancedTableViewController::viewWillAppear(animated);
    // The idle timer belongs to the whole application, so viewWillDisappear has to switch it back
    // on or the device would stay awake on other screens.
    platform::UIApplication::sharedApplication()->setIdleTimerDisabled(true);
}

void BackupWifi::viewWillDisappear(bool animated) {
    AdvancedTableViewController::viewWillDisappear(animated);
    platform::UIApplication::sharedApplication()->setIdleTimerDisabled(false);
    stopObserving();
}

void BackupWifi::stopObserving() { observer.reset(); }

void BackupWifi::startServer() {
    platform::assertMainQueue();
    // The check precedes prepareBeforeStart so that a refused start changes nothing on disk. A
    // refusal counts as no Wi-Fi for the layout, which hides the address view.
    if (!canStartServer()) {
        isWIFIAvailable_ = false;
        return;
    }
    prepareBeforeStart();
    std::weak_ptr<BackupWifi> weak = sharedAs<BackupWifi>();
    // The result decides between the running and the no-Wi-Fi texts, while the address reaches the
    // label through the first callback. An error is displayed even if the screen is gone; only the
    // label needs it alive.
    isWIFIAvailable_ = WifiManager::startWifiServerWithMode(
        mode_,
        [weak](const std::string& address) {
            if (auto me = weak.lock()) me->httpAdressLabel_->setText(address);
        },
        [weak](const platform::Error& error) {
            ErrorManagement::displayCriticalError(error, kIPAddressContext);
            if (auto me = weak.lock()) me->httpAdressLabel_->setText(std::string());
        });
    started_ = isWIFIAvailable_;
}

void BackupWifi::stopServer() {
    if (!started_) return;
    // Cleared before the call, so the stop on disappearing and the one in the destructor end the
    // site once.
    started_ = false;
    WifiManager::stopWifiServer();
}

void BackupWifi::refreshLayout() {
    auto table = tableView();
    if (!table) return;
    // Without a running site the address view is taken off, and the reload asks for the section
    // texts again.
    table->setTableHeaderView(isWIFIAvailable_ ? wifiAvailableView_ : nullptr);
    table->setTableFooterView(nullptr);
    table->reloadData();
}

std::optional<std::string> BackupWifi::titleForHeaderOfContent(platform::UITableView&, long section) {
    if (section != 0) return std::nullopt;
    // A refusal wins over both other texts: it also leaves isWIFIAvailable_ false, and the
    // no-Wi-Fi header would give the wrong reason.
    if (refusalText) return refusalText;
    return isWIFIAvailable_ ? runningHeader() : std::optional<std::string>(kNoWifiHeader);
}

std::optional<std::string> BackupWifi::titleForFooterOfContent(platform::UITableView&, long section) {
    if (section != 0 || refusalText) return std::nullopt;
    return isWIFIAvailable_ ? runningFooter() : std::optional<std::string>(kNoWifiFooter);
}

std::shared_ptr<platform::UIView> BackupWifi::tableViewViewForHeaderInSection(platform::UITableView& tableView,
                                                                          long section) {
    // The view and its height ask the same title method, so a section gets the text view exactly
    // when it gets the height for it.
    const auto text = tableViewTitleForHeaderInSection(tableView, section);
    return text ? SettingsSectionHeader::viewWithText(tableView, *text) : nullptr;
}

std::shared_ptr<platform::UIView> BackupWifi::tableViewViewForFooterInSection(platform::UITableView& tableView,
                                                                          long section) {
    const auto text = tableViewTitleForFooterInSection(tableView, section);
    return text ? SettingsSectionHeader::viewWithText(tableView, *text) : nullptr;
}

double BackupWifi::tableViewHeightForHeaderInSection(platform::UITableView& tableView, long section) {
    if (tableViewTitleForHeaderInSection(tableView, section)) return SettingsSectionHeader::kHeight;
    // Sections without a text keep the height of the base class.
    return AdvancedTableViewController::tableViewHeightForHeaderInSection(tableView, section);
}

double BackupWifi::tableViewHeightForFooterInSection(platform::UITableView& tableView, long section) {
    if (tableViewTitleForFooterInSection(tableView, section)) return SettingsSectionHeader::kHeight;
    return AdvancedTableViewController::tableViewHeightForFooterInSection(tableView, section);
}

}  // namespace kestrin
