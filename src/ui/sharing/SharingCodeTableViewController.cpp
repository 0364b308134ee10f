/*
 * Shows the PIN of a share in large type and offers ways to pass it on: by SMS, by mail, through
 * the clipboard or by word of mouth. viewDidLoad builds the label and the buttons once, and
 * cellOfContent places these same views into cells. The composers report back to the delegate
 * methods, which close them through dismissComposer and show an alert after a failure. Done works
 * in the order dismiss, remind, finish: the flow closes, the screen beneath it shows a reminder,
 * and confirming that posts the closing notifications.
 */
#include "ui/sharing/SharingCodeTableViewController.h"

#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/MFMailComposeViewController.h"
#include "platform/uikit/MFMessageComposeViewController.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "settings/PasteBaordManager.h"
#include "settings/PasteBoardManagerItemIOS.h"
#include "ui/common/UIView+UTIL.h"
#include "ui/common/UIWindow+Utils.h"
#include "ui/sharing/SharingSendSteps.h"

namespace kestrin {

namespace {

constexpr double kCodeRowHeight = 120;
constexpr double kButtonRowHeight = 52;

std::string localised(const char* key) { return platform::NSLocalizedString(key); }

}  // namespace

SharingCodeTableViewController::SharingCodeTableViewController(std::shared_ptr<PasteBaordManager> pasteBoard)
    : AdvancedTableViewController(platform::UITableViewStyle::Grouped), pasteBoard_(std::move(pasteBoard)) {}

// Puts a gap after the third character for easier reading: "123456" becomes "123 456". A key of up
// to three characters only gains a trailing space, "12" becoming "12 ". This form is for the label
// alone; messages and the clipboard use the password unchanged.
std::string SharingCodeTableViewController::displayedCode(const std::string& key) {
    if (key.size() <= 3) return key + " ";
    return key.substr(0, 3) + " " + key.substr(3);
}

std::string SharingCodeTableViewController::messageBody() const { return localised(kPinText) + ": " + password; }

// Titles are compared in their untranslated form, and an absent title matches neither literal.
// Other titles are translated and placed between two translated parts: "5 minutes" reads "Password
// copy to clipboard for 5 minutes after closing Kestrin" where no translation applies.
std::string SharingCodeTableViewController::clipboardMessageForOptionTitle(const std::optional<std::string>& title) {
    if (title == "Immediately") return "Password copy to clipboard until you leave Kestrin!";
    if (title == "Never") return "Password copy to clipboard for forever";
    return localised("Password copy to clipboard for") + " " + platform::NSLocalizedString(title.value_or("")) + " " +
           localised("after closing Kestrin");
}

// Wires a button to a member function, or leaves it without a target when action is null. It
// relies on shared_from_this, so the controller must already be owned by a shared_ptr; a call from
// the constructor would fail.
std::shared_ptr<platform::UIButton> SharingCodeTableViewController::makeButton(
    const std::string& title, const std::string& selector, void (SharingCodeTableViewController::*action)()) {
    auto button = platform::UIButton::buttonWithType(platform::UIButtonType::System);
    button->setTitle(title, platform::UIControlStateNormal);
    // The screen owns its buttons and they own their handlers, so a strong capture would keep the
    // screen alive for good.
    std::weak_ptr<SharingCodeTableViewController> weak =
        std::static_pointer_cast<SharingCodeTableViewController>(shared_from_this());
    if (action)
        button->addTarget(nullptr, selector, [weak, action](platform::UIControl&) {
            if (auto self = weak.lock()) ((*self).*action)();
        }, platform::UIControlEventTouchUpInside);
    return button;
}

void SharingCodeTableViewController::viewDidLoad() {
    AdvancedTableViewController::viewDidLoad();
    codeLabel = std::make_shared<platform::UILabel>(platform::CGRectZero);
    codeLabel->setFont(platform::UIFont::boldSystemFontOfSize(44));
    codeLabel->setTextAlignment(platform::NSTextAlignment::Center);
    // The label takes the password once, here, so password must be set before the view loads. The
    // message texts read it when they are built.
    codeLabel->setText(displayedCode(password));
    smsButton = makeButton("Send the PIN by SMS", "sendBySms:", &SharingCodeTableViewController::sendBySms);
    mailButton = makeButton("Send the PIN by mail", "sendByMail:", &SharingCodeTableViewController::sendByMail);
    clipboardButton =
        makeButton("Copy the PIN", "copyToClipboard:", &SharingCodeTableViewController::copyToClipboard);
    // The sender reads the key from the screen: the button has no action.
    sharedOrallyButton = makeButton("I will tell the PIN myself", "", nullptr);
    // A device that cannot send texts keeps the button, disabled and retitled, so the row layout
    // stays the same; mail is treated alike below.
    if (!platform::MFMessageComposeViewController::canSendText()) {
        smsButton->setTitle(std::string(kNoSMSTitle), platform::UIControlStateNormal);
        smsButton->setEnabled(false);
    }
    if (!platform::MFMailComposeViewController::canSendMail()) {
        mailButton->setTitle(std::string(kNoMailTitle), platform::UIControlStateNormal);
        mailButton->setEnabled(false);
    }
    auto done = std::make_shared<platform::UIBarButtonItem>(std::optional<std::string>(localised("Done")),
                                                            platform::UIBarButtonItemStyle::Done);
    std::weak_ptr<SharingCodeTableViewController> weak =
        std::static_pointer_cast<SharingCodeTableViewController>(shared_from_this());
    done->setTargetAction(std::weak_ptr<void>(), "doneClicked:", [weak](platform::UIBarButtonItem&) {
        if (auto self = weak.lock()) self->doneClicked();
    });
    navigationItem()->setRightBarButtonItem(done);
    navigationItem()->setPrompt(localised(kPrompt));
    UTIL::translateView(view());
}

void SharingCodeTableViewController::viewWillAppear(bool animated) {
    AdvancedTableViewController::viewWillAppear(animated);
    navigationItem()->setHidesBackButton(true);
}

long SharingCodeTableViewController::numberOfRowsOfContent(platform::UITableView&, long section) {
    // The four rows must match the button array in cellOfContent, in number and order.
    return section == 0 ? 1 : 4;
}

double SharingCodeTableViewController::tableViewHeightForRowAtIndexPath(platform::UITableView&,
                                                                        const platform::NSIndexPath& indexPath) {
    return indexPath.section == 0 ? kCodeRowHeight : kButtonRowHeight;
}

std::shared_ptr<platform::UITableViewCell> SharingCodeTableViewController::cellOfContent(
    platform::UITableView&, const platform::NSIndexPath& indexPath) {
    // Cells are made anew instead of being dequeued because the label and the buttons exist only
    // once. Adding one to a new cell takes it out of its former cell, so a reload moves the views
    // rather than copying them.
    auto cell = std::make_shared<platform::UITableViewCell>();
    cell->setSelectionStyle(platform::UITableViewCellSelectionStyle::None);
    std::shared_ptr<platform::UIView> content;
    if (indexPath.section == 0) {
        content = codeLabel;
    } else {
        const std::shared_ptr<platform::UIButton> buttons[] = {smsButton, mailButton, clipboardButton,
                                                               sharedOrallyButton};
        if (indexPath.row >= 0 && indexPath.row < 4) content = buttons[indexPath.row];
    }
    // A row outside the four buttons gets an empty cell.
    if (!content) return cell;
    // As wide as the cell's content, which the table sizes to the row.
    content->setFrame(cell->contentView()->bounds());
    content->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth | platform::UIViewAutoresizingFlexibleHeight);
    cell->contentView()->addSubview(content);
    return cell;
}

// The ability to send texts is not checked again here, because viewDidLoad disables the button
// when it is missing. The same holds for sendByMail.
void SharingCodeTableViewController::sendBySms() {
    platform::assertMainQueue();
    auto composer = std::make_shared<platform::MFMessageComposeViewController>();
    composer->setMessageComposeDelegate(
        std::static_pointer_cast<SharingCodeTableViewController>(shared_from_this()));
    composer->setBody(messageBody());
    presentViewController(composer, true);
}

void SharingCodeTableViewController::sendByMail() {
    platform::assertMainQueue();
    auto composer = std::make_shared<platform::MFMailComposeViewController>();
    composer->setMailComposeDelegate(std::static_pointer_cast<SharingCodeTableViewController>(shared_from_this()));
    composer->setToRecipients(validMail);
    composer->setSubject(localised(kMailSubject));
    // The false marks the body as plain text, not HTML, so characters of the password are not read
    // as markup.
    composer->setMessageBody(messageBody(), false);
    presentViewController(composer, true);
}

void SharingCodeTableViewController::showErrorAlert(const std::string& message) {
    presentViewController(Utils::informationAlert(localised("Error"), message), true);
}

void SharingCodeTableViewController::dismissComposer(platform::UIViewController& composer,
                                                     std::optional<std::string> failure) {
    // The composer is closed by the controller that presents it (the flow's
    // navigation), so that the flow itself stays.
    auto presenting = composer.presentingViewController();
    std::weak_ptr<SharingCodeTableViewController> weak =
        std::static_pointer_cast<SharingCodeTableViewController>(shared_from_this());
    // Runs once the composer has gone, because UIKit does not present an alert from a controller
    // whose earlier presentation is still closing. Without a failure it does nothing.
    auto showFailure = [weak, failure] {
        if (auto self = weak.lock(); self && failure) self->showErrorAlert(*failure);
    };
    // With no presenting controller there is nothing to wait for, so a failure is shown at once.
    if (presenting)
        presenting->dismissViewControllerAnimated(true, showFailure);
    else
        showFailure();
}

void SharingCodeTableViewController::messageComposeViewControllerDidFinishWithResult(
    platform::MFMessageComposeViewController& controller, platform::MessageComposeResult result) {
    std::optional<std::string> failure;
    // Other results, such as sent or cancelled, leave failure empty, and the composer then closes
    // without an alert.
    if (result == platform::MessageComposeResult::Failed) failure = localised("Failed to send SMS");
    dismissComposer(controller, failure);
}

void SharingCodeTableViewController::mailComposeControllerDidFinishWithResultError(
    platform::MFMailComposeViewController& controller, platform::MFMailComposeResult result,
    const std::optional<platform::Error>& error) {
    std::optional<std::string> message;
    // The error's description follows the colon; without an error object, that part stays empty.
    if (result == platform::MFMailComposeResult::Failed)
        message = localised("Failed to send email") + ": " + (error ? error->localizedDescription() : std::string());
    dismissComposer(controller, message);
}

void SharingCodeTableViewController::copyToClipboard() {
    platform::assertMainQueue();
    if (pasteBoard_) pasteBoard_->setContentIntoPasteBoard(password);
    // The current option decides how the alert describes the time the password stays on the
    // clipboard.
    const auto option = pasteBoard_ ? pasteBoard_->currentPasteBoardItemIOS() : nullptr;
    const auto message = clipboardMessageForOptionTitle(option ? std::optional(option->title) : std::nullopt);
    presentViewController(Utils::informationAlert(localised("Success"), message), true);
}

void SharingCodeTableViewController::doneClicked() {
    platform::assertMainQueue();
    // The alert is shown by the screen under the sharing flow, which stays.
    std::shared_ptr<platform::UIViewController> flow = navigationController();
    if (!flow) flow = std::static_pointer_cast<platform::UIViewController>(shared_from_this());
    // The host is looked up before the dismissal, since a dismissed controller no longer has a
    // presenting one.
    auto host = flow->presentingViewController();
    std::weak_ptr<SharingCodeTableViewController> weak =
        std::static_pointer_cast<SharingCodeTableViewController>(shared_from_this());
    // The handler runs when the alert is confirmed, after the flow was dismissed, so it may find
    // this screen gone. The notifications are posted in either case.
    alertView = Utils::informationAlert(localised("Secured Sharing"), localised(kPrompt), [weak] {
        platform::NSNotificationCenter::defaultCenter().postNotificationName(SharingSendSteps::kEndItemSharing);
        // The flow is gone by then: the second dismissal changes nothing.
        if (auto self = weak.lock(); self && self->presentingViewController()) self->dismiss();
        // The share sheet's activity that showed the flow ends with the
        // alert, as after a send without this screen: the sheet completes
        // (the list leaves its selection) and lets go of the activity, its
        // items and the flow.
        SharingSendSteps::post(SharingSendSteps::kCloseActivityView);
    });
    // The same notification is posted again when the alert is confirmed, so observers must cope
    // with receiving it twice for one share.
    platform::NSNotificationCenter::defaultCenter().postNotificationName(SharingSendSteps::kEndItemSharing);
    // The completion keeps the alert through this local, because the screen and its alertView may
    // be released once the flow is dismissed.
    auto alert = alertView;
    std::weak_ptr<platform::UIViewController> weakHost = host;
    // The alert waits for the completion because the host is still presenting the flow until then,
    // and UIKit refuses a second presentation from the same controller.
    dismissViewControllerAnimated(true, [weakHost, alert] {
        if (auto shown = weakHost.lock()) shown->presentViewController(alert, true);
    });
}

}  // namespace kestrin
