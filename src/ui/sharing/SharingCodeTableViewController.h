#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/MFMailComposeViewControllerDelegate.h"
#include "platform/uikit/MFMessageComposeViewControllerDelegate.h"
#include "ui/common/AdvancedTableViewController.h"

namespace platform {
class UIAlertController;
class UIButton;
class UILabel;
}  // namespace platform

namespace kestrin {

class PasteBaordManager;

// The access-code screen that follows a send whose access key stays out of
// the sharing link: the six-digit key shown as "ddd ddd", and the ways to
// hand it over apart from the link (a text message, a mail to the
// recipients, the pasteboard, or by word of mouth). Done ends the sharing
// flow. The screen that opens it sets `password` and `validMail` first.
// Main thread.
class SharingCodeTableViewController : public AdvancedTableViewController,
                                       public platform::MFMessageComposeViewControllerDelegate,
                                       public platform::MFMailComposeViewControllerDelegate {
public:
    static constexpr const char* kPinText = "Here is the Pin for the Kestrin items shared with you";
    static constexpr const char* kMailSubject = "Pin for Shared Kestrin items";
    static constexpr const char* kNoSMSTitle = "Your device doesn't support SMS";
    static constexpr const char* kNoMailTitle = "Your device doesn't support mail";
    static constexpr const char* kPrompt = "Items successfully shared";

    explicit SharingCodeTableViewController(std::shared_ptr<PasteBaordManager> pasteBoard);

    std::string password;
    std::vector<std::string> validMail;
    std::shared_ptr<platform::UILabel> codeLabel;
    std::shared_ptr<platform::UIButton> smsButton;
    std::shared_ptr<platform::UIButton> mailButton;
    std::shared_ptr<platform::UIButton> clipboardButton;
    std::shared_ptr<platform::UIButton> sharedOrallyButton;
    std::shared_ptr<platform::UIAlertController> alertView;

    // The key as shown: its first three characters, a space, the rest.
    static std::string displayedCode(const std::string& key);
    // "Here is the Pin ...: <key>", the body of the text message and the mail.
    std::string messageBody() const;
    // The message of the pasteboard alert for the clearing option's title
    // (none: the timed form with an empty title).
    static std::string clipboardMessageForOptionTitle(const std::optional<std::string>& title);

    void sendBySms();
    void sendByMail();
    void copyToClipboard();
    void doneClicked();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void messageComposeViewControllerDidFinishWithResult(platform::MFMessageComposeViewController& controller,
                                                         platform::MessageComposeResult result) override;
    void mailComposeControllerDidFinishWithResultError(platform::MFMailComposeViewController& controller,
                                                       platform::MFMailComposeResult result,
                                                       const std::optional<platform::Error>& error) override;

protected:
    long numberOfSectionsOfContent(platform::UITableView&) override { return 2; }
    long numberOfRowsOfContent(platform::UITableView& tableView, long section) override;
    std::shared_ptr<platform::UITableViewCell> cellOfContent(platform::UITableView& tableView,
                                                             const platform::NSIndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView& tableView,
                                            const platform::NSIndexPath& indexPath) override;

private:
    std::shared_ptr<platform::UIButton> makeButton(const std::string& title, const std::string& selector,
                                                   void (SharingCodeTableViewController::*action)());
    void showErrorAlert(const std::string& message);
    // Closes a composer; then shows the failure's alert, when there is one.
    void dismissComposer(platform::UIViewController& composer, std::optional<std::string> failure);

    std::shared_ptr<PasteBaordManager> pasteBoard_;
};

}  // namespace kestrin
