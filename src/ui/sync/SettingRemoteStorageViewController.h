/*
 * Answers a three-section table from three lists of categories held side by side, with the section
 * number as the key for picking a list or a store. UIKit drives a drag through two of the
 * overrides: it asks for the target index path while the row hovers, and makes the move call once
 * the row is dropped. Header views, labels and switches are kept as members, so that they can be
 * changed in place after they are built.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/UITableViewController.h"

namespace platform {
// Names are enough here, since the class holds these types through shared_ptr. A file that calls
// their methods has to include their headers itself.
class NotificationObserver;
class UIButton;
class UIImageView;
class UILabel;
class UIProgressHUD;
class UISwitch;
class UIView;
}  // namespace platform

namespace kestrin {

class CategoryInteractionController;
class ContextObject;

// The categories of the vault in three sections, one per place of storage:
// iCloud (the linked CloudKit store), Dropbox (the linked account's store) and
// this device. Dragging a row into another section moves the whole category
// into that store; a section whose switch is off refuses drops. The section
// headers hold the switches that turn CloudKit and the Dropbox link on and off
// and the buttons of the two troubleshooting screens. A failed move or unlink
// is told to the user; with no started Dropbox store the unlink says so
// instead of waiting. "SettingRemoteStorage" of the storyboard
// "SettingRemoteStorageStoryboard"; no code of the app opens it. Main thread.
class SettingRemoteStorageViewController : public platform::UITableViewController {
public:
    static constexpr const char* kStoryboardName = "SettingRemoteStorageStoryboard";
    static constexpr const char* kStoryboardIdentifier = "SettingRemoteStorage";
    static constexpr const char* kICloudSyncTag = "iCloudSyncTag";
    static constexpr const char* kDropboxSyncTag = "DropBoxSyncTag";
    static constexpr double kFooterHeight = 70;
    static constexpr const char* kProcessing = "Processing...";
    static constexpr const char* kDropboxLinkingCancelled = "DropboxLinkingCancelled";
    // Has one %@, for the name of the storage place, so it must be formatted with exactly one
    // string argument.
    static constexpr const char* kDragHereFormat = "Drag & Drop here the categories you want to store on %@.";
    // Has two %@, one in "disconnecting from" and one in "merged with". The service name must be
    // passed twice; with a single argument the second place would have nothing to print.
    static constexpr const char* kUnlinkFormat =
        "Are you sure you want to unlink this account?\nYou have the option to keep your categories locally or have "
        "them removed when disconnecting from %@.\nIf you choose to keep your categories locally, they will be merged "
        "with %@ data when reconnecting to the same account.";
    static constexpr const char* kMoveFailedMessage = "The category could not be moved. Please try again.";
    static constexpr const char* kNoDropboxStoreMessage = "The Dropbox data of this account is not open on this device.";
    static constexpr const char* kUnlinkFailedMessage = "The account could not be unlinked. Please try again.";

    SettingRemoteStorageViewController();
    ~SettingRemoteStorageViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void refreshCategoriesList();
    void refreshAll();
    void refreshDropboxUsername();
    void reloadAfteriCloudActivationOrDeactivation();
    void dropboxLinkingCancelled();

    // Actions of the headers.
    void iCloudSwitchValueChanged();
    void dropboxSwitchValueChanged();
    void iCloudTroubleshootingButtonPressed();
    void dropboxTroubleshootingButtonPressed();

    // Table.
    long numberOfSectionsInTableView(platform::UITableView&) override { return 3; }
    // Must agree with the list behind the section at each reload and after each row move, because
    // UIKit checks the counts and raises an exception when they differ.
    long tableViewNumberOfRowsInSection(platform::UITableView&, long section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&,
                                                                              const platform::NSIndexPath&) override;
    std::shared_ptr<platform::UIView> tableViewViewForHeaderInSection(platform::UITableView&, long section) override;
    double tableViewHeightForHeaderInSection(platform::UITableView&, long section) override;
    std::shared_ptr<platform::UIView> tableViewViewForFooterInSection(platform::UITableView&, long section) override;
    double tableViewHeightForFooterInSection(platform::UITableView&, long section) override;
    platform::UITableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(platform::UITableView&,
                                                                                const platform::NSIndexPath&) override;
    // Keeps the row content at its normal left edge while the table is in editing mode.
    bool tableViewShouldIndentWhileEditingRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override {
        return false;
    }
    // Says yes for every row, whatever its section, so a drop can only be refused later, through
    // the target index path.
    bool tableViewCanMoveRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override { return true; }
    // Called repeatedly during a drag. The returned path is where the row would land; returning
    // source sends it back to where it came from.
    platform::NSIndexPath tableViewTargetIndexPathForMoveFromRowAtIndexPathToProposedIndexPath(
        platform::UITableView&, const platform::NSIndexPath& source, const platform::NSIndexPath& proposed) override;
    // When this is called the table has already moved the row on screen, so the lists have to be
    // brought in line with it, or the display put back by a reload.
    void tableViewMoveRowAtIndexPathToIndexPath(platform::UITableView&, const platform::NSIndexPath& source,
                                                const platform::NSIndexPath& destination) override;

    // The three list getters return references to the members, not copies. A caller that keeps one
    // sees later changes and must not use it after the controller is gone; iterating while the
    // list may be refilled needs a copy.
    const std::vector<std::shared_ptr<CategoryInteractionController>>& localCategories() const { return localCategories_; }
    const std::vector<std::shared_ptr<CategoryInteractionController>>& iCloudCategories() const { return iCloudCategories_; }
    const std::vector<std::shared_ptr<CategoryInteractionController>>& dropboxCategories() const {
        return dropboxCategories_;
    }
    // The control getters give an empty pointer until the control has been created, so test the
    // result when the view may not be loaded yet.
    const std::shared_ptr<platform::UISwitch>& iCloudSwitch() const { return iCloudSwitch_; }
    const std::shared_ptr<platform::UISwitch>& dropboxSwitch() const { return dropboxSwitch_; }
    const std::shared_ptr<platform::UIButton>& iCloudTroubleshootingButton() const { return iCloudTroubleshootingButton_; }

private:
    void buildHeaders();
    void showDropboxLabels();
    // Returns a reference, so each section number has to lead to a vector that outlives the call;
    // a temporary empty list would dangle.
    const std::vector<std::shared_ptr<CategoryInteractionController>>& categoriesOf(long section) const;
    std::shared_ptr<ContextObject> storeForSection(long section) const;
    void moveCategory(const std::shared_ptr<CategoryInteractionController>& category, long destinationSection,
                      const std::shared_ptr<platform::UIViewController>& alert);
    void unlinkDropbox(bool keep);
    void unlinkEnded(const std::shared_ptr<platform::UIProgressHUD>& hud, bool success);
    void postNamed(const char* name);

    std::vector<std::shared_ptr<CategoryInteractionController>> localCategories_;
    std::vector<std::shared_ptr<CategoryInteractionController>> iCloudCategories_;
    std::vector<std::shared_ptr<CategoryInteractionController>> dropboxCategories_;
    std::shared_ptr<platform::UIView> iCloudSectionHeaderView_;
    std::shared_ptr<platform::UIView> dropboxSectionHeaderView_;
    std::shared_ptr<platform::UIView> localSectionHeaderView_;
    std::shared_ptr<platform::UILabel> iCloudTitle_;
    std::shared_ptr<platform::UILabel> dropboxTitle_;
    std::shared_ptr<platform::UILabel> dropboxTitleUp_;
    std::shared_ptr<platform::UILabel> dropboxUsername_;
    std::shared_ptr<platform::UILabel> localTitle_;
    std::shared_ptr<platform::UISwitch> iCloudSwitch_;
    std::shared_ptr<platform::UISwitch> dropboxSwitch_;
    std::shared_ptr<platform::UIButton> iCloudTroubleshootingButton_;
    std::shared_ptr<platform::UIButton> dropboxTroubleshootingButton_;
    std::shared_ptr<platform::UIImageView> iCloudImage_;
    std::shared_ptr<platform::UIImageView> dropboxImage_;
    std::shared_ptr<platform::UIImageView> iPhoneImage_;
    // Held for as long as the controller lives; its share in the observers ends with it.
    std::vector<std::shared_ptr<platform::NotificationObserver>> observers_;
};

}  // namespace kestrin
