#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "ui/common/AdvancedTableViewController.h"
#include "ui/sync/SynchronizationSettingsServices.h"

namespace platform {
class NotificationObserver;
class UILabel;
class UIProgressHUD;
class UIView;
class UITableViewCell;
}  // namespace platform

namespace kestrin {

class ContextObject;

// Troubleshooting of a CloudKit or iCloud Drive store: the room its files
// take on the device (computed off the main thread, one computation at a
// time), a forced synchronisation with its progress (for iCloud Drive a
// rebuild: the store is removed and fetched again, only when none of its
// changes still waits to be sent), a reset after a confirmation, and, in a
// beta build, the file explorer. Each flow closes the screen only when it
// succeeded; a failure is shown and the screen stays. Locking the vault hides
// the HUD of a forced synchronisation, which goes on. The store is held
// weakly. "troubleshooting" of the storyboard "iCloudSettingStoryboard".
// Main thread.
class SettingiCloud_TroubleShooting : public AdvancedTableViewController {
public:
    static constexpr const char* kStoryboardIdentifier = "troubleshooting";
    static constexpr const char* kExploreFileSegue = "exploreFile";
    static constexpr const char* kActivityNotification = "iCloudActivityIndicator";
    static constexpr const char* kActivityVisibleKey = "isVisible";
    static constexpr const char* kCalculatingSize = "Calculating size...";
    static constexpr const char* kResetConfirmationFormat = "Are you sure you want to delete all your %@ data?";
    static constexpr const char* kResetFailedMessage = "The data could not be deleted. Please try again.";
    static constexpr const char* kSynchronizationFailedMessage = "The synchronization failed. Please try again.";
    static constexpr const char* kUnsentChangesMessage =
        "Some changes have not been sent to iCloud Drive yet. Nothing was removed; please try again later.";
    static constexpr const char* kOneUnreadableItemMessage =
        "1 item from CloudKit could not be read. It was set aside and does not stop the synchronization.";
    static constexpr const char* kUnreadableItemsMessageFormat =
        "%@ items from CloudKit could not be read. They were set aside and do not stop the synchronization.";
    static constexpr const char* kServiceDamagedMessage =
        "The CloudKit data could not be read because it is damaged. Nothing was changed on this device, and the "
        "synchronization will try again.";
    // How long "100 %" stays on the HUD of a forced synchronisation that succeeded.
    static constexpr double kDoneDisplaySeconds = 0.5;
    // The footer's text stands in from the sides as the rows' titles do, with room above and below.
    static constexpr double kFooterSideMargin = 15;
    static constexpr double kFooterVerticalMargin = 8;

    explicit SettingiCloud_TroubleShooting(SynchronizationSettingsServices services);
    ~SettingiCloud_TroubleShooting() override;

    std::shared_ptr<ContextObject> context() const { return context_.lock(); }
    void setContext(const std::shared_ptr<ContextObject>& store) { context_ = store; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    void refreshCellStatus();
    // Recomputes the size shown on the reset row.
    void refreshiCloudSize();
    void refreshForceSynchCell(bool visible);
    void lockDoorWillClose();
    // "%i %%" of the progress times 100, cut toward zero.
    static std::string textForProgress(double progress);
    // What the CloudKit engine could not read, in sentences for the user;
    // none when it read everything.
    static std::optional<std::string> textForReadProblems(std::size_t unreadableItems, bool serviceDamaged);
    void done();

    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    // Under the rows, in as many lines as it takes: what the store's
    // CloudKit engine could not read.
    std::shared_ptr<platform::UIView> tableViewViewForFooterInSection(platform::UITableView&, long section) override;
    double tableViewHeightForFooterInSection(platform::UITableView&, long section) override;

    const std::shared_ptr<platform::UITableViewCell>& refreshCacheDBCell() const { return refreshCacheDBCell_; }
    const std::shared_ptr<platform::UITableViewCell>& resetiCloudCell() const { return resetiCloudCell_; }
    const std::shared_ptr<platform::UIProgressHUD>& currentHUD() const { return currentHUD_; }

protected:
    long numberOfSectionsOfContent(platform::UITableView&) override;
    long numberOfRowsOfContent(platform::UITableView&, long section) override;
    std::shared_ptr<platform::UITableViewCell> cellOfContent(platform::UITableView&,
                                                             const platform::NSIndexPath&) override;

private:
    void confirmReset();
    void reset();
    void resetEnded(const std::shared_ptr<platform::UIProgressHUD>& hud, bool success);
    void forceSynchronization();
    void forceCloudKit(const std::shared_ptr<ContextObject>& store);
    void rebuildICloudDrive(const std::shared_ptr<ContextObject>& store);
    void setHUDProgress(double progress);
    void synchronizationEnded(bool success, const std::optional<std::string>& message);
    void showSize(const std::string& text);
    // The footer's text for the store now, if there is any to tell.
    std::optional<std::string> readProblemsText() const;
    // A label holding the text, as tall as its lines, placed in a footer as wide as the table.
    std::shared_ptr<platform::UILabel> readProblemsLabel(const std::string& text);

    SynchronizationSettingsServices services_;
    std::weak_ptr<ContextObject> context_;
    std::shared_ptr<platform::UITableViewCell> refreshCacheDBCell_;
    std::shared_ptr<platform::UITableViewCell> resetiCloudCell_;
    std::shared_ptr<platform::UITableViewCell> fileExplorerCell_;
    std::shared_ptr<platform::UIProgressHUD> currentHUD_;
    std::shared_ptr<platform::NotificationObserver> activityObserver_;
    std::shared_ptr<platform::NotificationObserver> lockObserver_;
    bool sizeComputing_ = false;
    bool sizeWanted_ = false;
    bool working_ = false;
};

}  // namespace kestrin
