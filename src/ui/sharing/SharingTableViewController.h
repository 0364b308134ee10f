#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/UITextFieldDelegate.h"
#include "ui/common/AdvancedTableViewController.h"
#include "ui/sharing/SharingFlowServices.h"
#include "ui/sharing/SharingSendSteps.h"

namespace platform {
class NotificationObserver;
class UIAlertController;
class UIBarButtonItem;
class UITextField;
}  // namespace platform

namespace kestrin {

// The sharing options: the sender's name and mail (stored as they are
// edited), how long shared items stay available (the period chooser), and
// whether the access key travels in the mail (level 0) or the sender passes
// it on (level 1). Opened from a send attempt (`recipientMails` set) it shows
// "Send" and finishes the send as the sending form would; opened from the
// options button it has no right button. Main thread.
class SharingTableViewController : public AdvancedTableViewController, public platform::UITextFieldDelegate {
public:
    static constexpr const char* kScreenTitle = "Sharing options";
    static constexpr const char* kSecurityFooter = "Your data is sent encrypted.\nHow do you want to share the access key?";
    static constexpr const char* kAvailableFor = "Available for";
    static constexpr const char* kNameCaption = "Your name";
    static constexpr const char* kMailCaption = "Your email";
    static constexpr const char* kAutomaticCaption = "Send the access key in the mail";
    static constexpr const char* kManualCaption = "I will give the access key myself";

    explicit SharingTableViewController(std::shared_ptr<const SharingFlowServices> services);
    ~SharingTableViewController() override;

    std::optional<std::vector<std::string>> recipientMails;
    std::optional<std::vector<std::string>> validMails;
    std::string randomPassword;
    SharingFlowServices::Items selectedItems;
    std::shared_ptr<platform::UITextField> senderName;
    std::shared_ptr<platform::UITextField> personnalMail;
    std::shared_ptr<platform::UITableViewCell> timeToLiveCell;
    std::shared_ptr<platform::UITableViewCell> securityAutomatic;
    std::shared_ptr<platform::UITableViewCell> securityManual;
    std::shared_ptr<platform::UIAlertController> alertView;
    std::shared_ptr<platform::UIBarButtonItem> leftBarButtonItem;
    std::shared_ptr<platform::UIBarButtonItem> sendButton;

    void endEditingName();
    void endEditingMail();
    void checkAndSetSendAvailability();
    void sendItemsPressed();
    void successInExport(const std::string& accessKey);
    void errorInExport();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void prepareForSegue(platform::UIStoryboardSegue& segue, const platform::UISender& sender) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                          const platform::NSIndexPath& indexPath) override;
    // The security footer wraps over its two lines.
    std::shared_ptr<platform::UIView> tableViewViewForFooterInSection(platform::UITableView& tableView,
                                                                      long section) override;
    double tableViewHeightForFooterInSection(platform::UITableView& tableView, long section) override;

protected:
    long numberOfSectionsOfContent(platform::UITableView&) override { return 3; }
    long numberOfRowsOfContent(platform::UITableView&, long section) override;
    std::shared_ptr<platform::UITableViewCell> cellOfContent(platform::UITableView& tableView,
                                                             const platform::NSIndexPath& indexPath) override;
    std::optional<std::string> titleForFooterOfContent(platform::UITableView&, long section) override;

private:
    std::shared_ptr<platform::UITableViewCell> fieldCell(const std::string& caption,
                                                         const std::shared_ptr<platform::UITextField>& field);
    void refreshPeriod();
    void setCheckmarks();
    void storeProfile();
    void stopObserving();

    SharingSendSteps steps_;
    std::shared_ptr<platform::UITableViewCell> nameCell_;
    std::shared_ptr<platform::UITableViewCell> mailCell_;
    std::vector<std::shared_ptr<platform::NotificationObserver>> observers_;
};

}  // namespace kestrin
