#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/NSIndexPath.h"
#include "platform/uikit/UISplitViewControllerDelegate.h"
#include "ui/settings/SettingObjectViewController.h"

namespace platform {
class NotificationObserver;
}

namespace kestrin {

// The root list of the Settings tab. Its rows come from SettingObjectFactory
// and are rebuilt each time it is shown. In a split view that shows two
// columns a chosen screen opens in the detail column; otherwise it is pushed.
// An action row stays selected after its action. The list follows the
// decoy state (rebuilt when the door opens on the other vault), the tint,
// the maker's unread message, and the requests to show About or the security
// options. On a tablet the detail column is never left empty. It observes
// while it exists. Main thread.
class SettingController : public SettingObjectViewController, public platform::UISplitViewControllerDelegate {
public:
    static constexpr const char* kTitle = "Setting";

    std::vector<SettingObjectSection> sectionContent() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                          const platform::NSIndexPath& indexPath) override;

    // Opens the row's screen: in the split view's detail column (wrapped in
    // its navigation controller) when two columns show, else pushed.
    void showDetailAtIndexPath(const platform::NSIndexPath& indexPath);
    // Selects the first row and opens it when it opens a screen.
    void selectTheFirstSettingsOption();
    // Rebuilds the list when the decoy state changed since the last build;
    // on a tablet with nothing selected, selects the first row.
    void updateDependingOnFakeState();
    void selectAbout();
    // Opens the security options (row 1 of the fourth section) when listed.
    void selectAdvancedSecurity();
    // Rebuilds the list and keeps the selected row.
    void remoteNotificationUpdate();
    void updateTintColor() { refreshData(); }
    void lockDoorWillOpen() { updateDependingOnFakeState(); }
    void cancelButtonPressed();

    bool lastFakeState() const { return lastFakeState_; }
    const std::optional<platform::NSIndexPath>& lastSelectedIndexPath() const { return lastSelectedIndexPath_; }

    // UISplitViewControllerDelegate: the detail is dropped on collapsing.
    bool splitViewControllerCollapseSecondaryViewControllerOntoPrimaryViewController(
        platform::UISplitViewController&, const std::shared_ptr<platform::UIViewController>&,
        const std::shared_ptr<platform::UIViewController>&) override {
        return true;
    }

private:
    void observe(const char* name, void (SettingController::*handler)());
    bool showsTwoColumns() const;

    bool lastFakeState_ = false;
    std::optional<platform::NSIndexPath> lastSelectedIndexPath_;
    std::vector<std::shared_ptr<platform::NotificationObserver>> observers_;
};

}  // namespace kestrin
