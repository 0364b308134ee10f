#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sharing/SharingReceiver.h"
#include "ui/common/AdvancedTableViewController.h"

namespace platform {
class NotificationObserver;
class UIAlertController;
class UIBarButtonItem;
class UIButton;
class UITextField;
struct NSNotification;
}  // namespace platform

namespace kestrin {

// The access-key screen of the receiving flow. The six-digit key is typed
// into `password` (or pasted, or taken from the link) and shown position by
// position in `displayPassword` ("# # # # # #" when empty); "Import" is
// enabled at exactly six characters and imports the share with a progress
// bar. A good key goes on to the category chooser ("chooseCategory"); a
// wrong one shows "The Encryption Key is invalid." (with how many more wrong
// keys destroy the shared items, when the service told) and lets the user try
// again. The key never leaves the screen except to the sharing service.
// Main thread.
class SharingImportViewController : public AdvancedTableViewController {
public:
    static constexpr const char* kTitle = "Encryption Key";
    static constexpr const char* kPrompt = "Enter the Encryption Key you received";
    static constexpr const char* kImportTitle = "Import";
    static constexpr const char* kCancelTitle = "Cancel";
    static constexpr const char* kPasteTitle = "Paste the Encryption Key";
    static constexpr const char* kNoticeTitle = "Notice";
    static constexpr const char* kInvalidKeyMessage = "The Encryption Key is invalid.";
    // Said after it when the backend told how many wrong keys it still takes.
    static constexpr const char* kOneWrongKeyLeftMessage =
        "The shared items will be destroyed after one more wrong Encryption Key.";
    static constexpr const char* kWrongKeysLeftMessage =
        "The shared items will be destroyed after %d more wrong Encryption Keys.";
    static constexpr const char* kRestoredMessage = "Your collection of items has been restored";
    static constexpr const char* kEmptyDisplay = "# # # # # #";
    static constexpr std::size_t kKeyLength = 6;
    // A key taken from the link is imported this long after the screen shows.
    static constexpr double kAutomaticImportDelay = 0.5;

    explicit SharingImportViewController(std::shared_ptr<SharingReceiver> receiver);

    std::shared_ptr<platform::UITextField> password;
    std::shared_ptr<platform::UITextField> displayPassword;
    std::shared_ptr<platform::UIBarButtonItem> leftBarButtonItem;
    std::shared_ptr<platform::UIBarButtonItem> importButtonItem;
    std::shared_ptr<platform::UIButton> pasteButton;
    // The alert that goes with the screen: its own, or the sharing service's.
    std::shared_ptr<platform::UIAlertController> alertView;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void textEdit();
    void pasteButtonPressed();
    void importButtonPressed();
    void success();
    void retry();
    // The wrong-key alert's message for the wrong keys left, when known.
    static std::string invalidKeyMessage(std::optional<int> wrongKeysLeft);
    void cancelClicked();
    void close();
    // Closes the flow with "endItemSharing".
    void closeScreen();

protected:
    long numberOfSectionsOfContent(platform::UITableView&) override { return 2; }
    long numberOfRowsOfContent(platform::UITableView& tableView, long section) override;
    std::shared_ptr<platform::UITableViewCell> cellOfContent(platform::UITableView& tableView,
                                                             const platform::NSIndexPath& indexPath) override;
    std::optional<std::string> titleForHeaderOfContent(platform::UITableView&, long section) override;

private:
    bool keyFromLink() const;
    void popupToDismiss(const platform::NSNotification& note);

    std::shared_ptr<SharingReceiver> receiver_;
    std::vector<std::shared_ptr<platform::NotificationObserver>> observers_;
    // The sharing service's error alert, by identity.
    const void* serviceAlert_ = nullptr;
};

}  // namespace kestrin
