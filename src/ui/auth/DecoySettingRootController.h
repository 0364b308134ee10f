#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/UITableViewController.h"

namespace platform {
class NotificationObserver;
class UISwitch;
}  // namespace platform

namespace kestrin {

class ChangeDecoyPasswordCell;

// The decoy safe in the settings: a switch that turns it on (through the
// decoy code screen) or off (after a confirmation, removing the decoy store
// and its key file), and the row that changes the decoy code. The switch
// always shows the slot's real state once the screen reappears. The storyboard
// "DecoySettingStoryboard" holds it as "DecoySettingRootController". Main thread.
class DecoySettingRootController : public platform::UITableViewController {
public:
    static constexpr const char* kStoryboardName = "DecoySettingStoryboard";
    static constexpr const char* kStoryboardIdentifier = "DecoySettingRootController";
    static constexpr const char* kFooter =
        "Decoy Safe shields the real content by setting up a fake safe and locking it with a fake password.";
    static constexpr const char* kTurnOffMessage =
        "Are you sure you want to turn OFF the decoy password ? You won't be able to access the decoy safe.";
    static constexpr double kFooterHeight = 64;
    static constexpr const char* kRemovalFailedMessage = "The decoy safe could not be removed.";

    // Registers the storyboard's scene.
    static void registerStoryboard();

    DecoySettingRootController();
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void refreshData();
    void decoyPasscodeActivationChanged();
    void lockDoorWillClose();

    std::shared_ptr<platform::UISwitch> switchButton() const { return switchButton_; }
    std::shared_ptr<ChangeDecoyPasswordCell> changeCell() const { return changeCell_; }

    long numberOfSectionsInTableView(platform::UITableView&) override { return 2; }
    long tableViewNumberOfRowsInSection(platform::UITableView&, long) override { return 1; }
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&,
                                                                              const platform::NSIndexPath&) override;
    std::optional<std::string> tableViewTitleForFooterInSection(platform::UITableView&, long section) override;
    // The explanation under the switch wraps over several lines.
    std::shared_ptr<platform::UIView> tableViewViewForFooterInSection(platform::UITableView&, long section) override;
    double tableViewHeightForFooterInSection(platform::UITableView& tableView, long section) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath& indexPath) override;

private:
    void turnOff();
    void pushCodeScreen();

    std::shared_ptr<platform::UITableViewCell> titleCell_;
    std::shared_ptr<platform::UISwitch> switchButton_;
    std::shared_ptr<ChangeDecoyPasswordCell> changeCell_;
    std::shared_ptr<platform::NotificationObserver> doorObserver_;
};

}  // namespace kestrin
