#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/NSAttributedString.h"
#include "platform/uikit/AutocompleteTextFieldDelegate.h"
#include "platform/uikit/UITextFieldDelegate.h"
#include "platform/uikit/addressbook/ABPeoplePickerNavigationControllerDelegate.h"
#include "ui/common/AdvancedTableViewController.h"
#include "ui/sharing/SharingSelectedItems.h"
#include "ui/sharing/SharingFlowServices.h"
#include "ui/sharing/SharingSendSteps.h"
#include "ui/sharing/SharingTableControllerDelegate.h"

namespace platform {
class NotificationObserver;
class UIBarButtonItem;
class UIButton;
class UITextView;
}  // namespace platform

namespace kestrin {

class SharingContactTableViewCell;
class SharingCustomMessage;

// The sending form of secured sharing: the recipients (typed, completed from
// the address book or picked from it), an optional message and the way to
// the options. Send checks the recipients and the stored sender mail (none:
// the options screen opens and finishes the send), makes the access key,
// composes the mail body and hands everything to the sharing service while a
// progress bar runs. At security level 0 a success alert ends the flow;
// otherwise the access-code screen follows. Main thread.
class SharingTableController : public AdvancedTableViewController,
                               public SharingTableControllerDelegate,
                               public platform::UITextFieldDelegate,
                               public platform::AutocompleteTextFieldDelegate,
                               public platform::ABPeoplePickerNavigationControllerDelegate,
                               public SharingSelectedItems {
public:
    static constexpr const char* kTitle = "Secured Sharing";
    static constexpr const char* kOptionsTitle = "Sharing options";
    static constexpr const char* kSuccessMessage = "Items successfully shared";

    explicit SharingTableController(std::shared_ptr<const SharingFlowServices> services);
    ~SharingTableController() override;

    SharingFlowServices::Items selectedItems;
    // The share sheet hands the items chosen for the send.
    void setSelectedItems(const SharingFlowServices::Items& items) override { selectedItems = items; }
    std::shared_ptr<SharingContactTableViewCell> toCell;
    std::shared_ptr<SharingCustomMessage> messageCell;
    std::shared_ptr<platform::UITextView> customMessage;
    std::optional<std::vector<std::string>> validMail;
    std::string randomPassword;
    std::optional<std::string> previousText;
    std::shared_ptr<platform::UIView> footerView;
    std::shared_ptr<platform::UIButton> optionsButton;
    std::shared_ptr<platform::UIBarButtonItem> leftBarButtonItem;
    std::shared_ptr<platform::UIBarButtonItem> sendButton;

    // "You are sending <n> item(s) securely."
    static std::string promptForCount(std::size_t count);
    // The recipients' text in the system font of 14 points, each piece that
    // is an address as it stands in the navigation-bar blue.
    static platform::NSAttributedString colouredRecipients(const std::string& text);

    void sendItemsPressed();
    void cancelPressed();
    void showOptions();
    void chooseContact(SharingContactTableViewCell& cell) override;
    void contactChooseWithMail(const std::string& mail);
    void checkAndSetSendAvailability();
    void successInExport(const std::string& accessKey);
    void errorInExport();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void prepareForSegue(platform::UIStoryboardSegue& segue, const platform::UISender& sender) override;

    bool textFieldShouldReturn(platform::UITextField& field) override;
    void autocompleteTextFieldDidAcceptCompletion(platform::AutocompleteTextField& field) override;
    void peoplePickerNavigationControllerDidSelectPerson(platform::ABPeoplePickerNavigationController& picker,
                                                         const platform::ABRecord& person, int property,
                                                         long identifier) override;
    void peoplePickerNavigationControllerDidCancel(platform::ABPeoplePickerNavigationController& picker) override;

    std::shared_ptr<platform::UIView> tableViewViewForFooterInSection(platform::UITableView& tableView,
                                                                      long section) override;
    double tableViewHeightForFooterInSection(platform::UITableView& tableView, long section) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView& tableView,
                                            const platform::NSIndexPath& indexPath) override;

protected:
    long numberOfSectionsOfContent(platform::UITableView&) override { return 2; }
    long numberOfRowsOfContent(platform::UITableView&, long) override { return 1; }
    std::shared_ptr<platform::UITableViewCell> cellOfContent(platform::UITableView& tableView,
                                                             const platform::NSIndexPath& indexPath) override;

private:
    std::string recipientText() const;
    std::string messageText() const;
    void storeMessage();
    void observe();
    void stopObserving();
    void buildFooter(const platform::UIColor& tint);

    SharingSendSteps steps_;
    std::vector<std::shared_ptr<platform::NotificationObserver>> observers_;
};

}  // namespace kestrin
