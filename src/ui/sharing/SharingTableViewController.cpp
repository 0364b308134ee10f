/*
 * Drives the options screen of secured sharing as a table of three sections: sender name and mail,
 * availability period, and the way the access key travels. The rows are cells built once in
 * viewDidLoad and shown again on each reload, while choices and typed text go to the stored
 * defaults. When recipients were set, Send runs the checks and starts the send through steps_. The
 * outcome comes back later through the observers made in viewDidLoad and ends in successInExport
 * or errorInExport, which both let the observers go.
 */
#include "ui/sharing/SharingTableViewController.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIStoryboardSegue.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UITextField.h"
#include "sharing/SharingAvailableTimeManager.h"
#include "sharing/SharingItems.h"
#include "sharing/SharingMailAddresses.h"
#include "ui/common/UIView+UTIL.h"
#include "ui/common/UIWindow+Utils.h"
#include "ui/settings/SettingsSectionHeader.h"
#include "ui/sharing/SharingAvailableTimeViewController.h"
#include "ui/sharing/SharingCodeTableViewController.h"

namespace kestrin {

namespace {

std::string optionsText(const std::string& key) { return platform::NSLocalizedString(key); }

// Shared by label and field so that they meet: the label covers 15 to 125, the field starts at 125
// and is 320 - 30 - 110 = 180 wide, which ends it at 305 and leaves 15 points on the right.
constexpr double kCaptionWidth = 110;

}  // namespace

SharingTableViewController::SharingTableViewController(std::shared_ptr<const SharingFlowServices> services)
    : AdvancedTableViewController(platform::UITableViewStyle::Grouped), steps_(std::move(services)) {}

SharingTableViewController::~SharingTableViewController() = default;

std::shared_ptr<platform::UITableViewCell> SharingTableViewController::fieldCell(
    const std::string& caption, const std::shared_ptr<platform::UITextField>& field) {
    auto cell = std::make_shared<platform::UITableViewCell>();
    cell->setSelectionStyle(platform::UITableViewCellSelectionStyle::None);
    cell->setFrame(platform::CGRectMake(0, 0, 320, 44));
    auto content = cell->contentView();
    // The content view needs its 320 points before the field is added: autoresizing widens the
    // field by whatever its superview gains later, so the field follows wider tables and keeps its
    // right margin.
    content->setFrame(platform::CGRectMake(0, 0, 320, 44));
    auto label = std::make_shared<platform::UILabel>(platform::CGRectMake(15, 0, kCaptionWidth, 44));
    label->setText(caption);
    content->addSubview(label);
    field->setFrame(platform::CGRectMake(15 + kCaptionWidth, 0, 320 - 30 - kCaptionWidth, 44));
    field->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth);
    content->addSubview(field);
    return cell;
}

void SharingTableViewController::viewDidLoad() {
    AdvancedTableViewController::viewDidLoad();
    // The observers and the field and button actions are held by objects this controller owns. A
    // strong reference in them would keep the controller alive for good, so each one locks this
    // weak pointer when it runs.
    std::weak_ptr<SharingTableViewController> weak = sharedAs<SharingTableViewController>();
    observers_ = SharingSendSteps::observeOutcome(
        [weak](const std::string* key) {
            // The outcome may come without a key (null); the key that startSend returned to
            // sendItemsPressed then stands in for it.
            if (auto self = weak.lock()) self->successInExport(key ? *key : self->randomPassword);
        },
        [weak] {
            if (auto self = weak.lock()) self->errorInExport();
        });
    const auto& defaults = steps_.services().defaults;
    // Writes level 0 only when nothing is stored yet, so an earlier choice of level 1 survives the
    // next opening of the screen.
    if (defaults && !defaults->hasStoredValue(SharingItems::kSecurityLevelKey)) {
        defaults->setInteger(0, SharingItems::kSecurityLevelKey);
        defaults->synchronize();
    }
    setTitle(optionsText(kScreenTitle));
    senderName = std::make_shared<platform::UITextField>();
    senderName->setPlaceholder(std::string("John Appleseed"));
    personnalMail = std::make_shared<platform::UITextField>();
    personnalMail->setPlaceholder(std::string("name@example.com"));
    personnalMail->setKeyboardType(platform::UIKeyboardType::EmailAddress);
    personnalMail->setAutocapitalizationType(platform::UITextAutocapitalizationType::None);
    // cellOfContent hands out these same two cells on every call, so a table reload keeps the text
    // being typed.
    nameCell_ = fieldCell(kNameCaption, senderName);
    mailCell_ = fieldCell(kMailCaption, personnalMail);
    senderName->addTarget(weak, "endEditingName:", [weak](platform::UIControl&) {
        if (auto self = weak.lock()) self->endEditingName();
    }, platform::UIControlEventEditingDidEnd);
    personnalMail->addTarget(weak, "endEditingMail:", [weak](platform::UIControl&) {
        if (auto self = weak.lock()) self->endEditingMail();
    }, platform::UIControlEventEditingDidEnd);
    // Each keystroke in the mail field updates Send, whereas storing the mail waits for the end of
    // editing.
    personnalMail->addTarget(weak, "checkAndSetSendAvailability:", [weak](platform::UIControl&) {
        if (auto self = weak.lock()) self->checkAndSetSendAvailability();
    }, platform::UIControlEventEditingChanged);
    timeToLiveCell = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Value1, "ttl");
    timeToLiveCell->setAccessoryType(platform::UITableViewCellAccessoryType::DisclosureIndicator);
    timeToLiveCell->textLabel()->setText(std::string(kAvailableFor));
    securityAutomatic = std::make_shared<platform::UITableViewCell>();
    securityAutomatic->textLabel()->setText(std::string(kAutomaticCaption));
    securityManual = std::make_shared<platform::UITableViewCell>();
    securityManual->textLabel()->setText(std::string(kManualCaption));
    // Has to come after timeToLiveCell is made, because refreshPeriod writes into that cell
    // without a null check.
    refreshPeriod();
    if (defaults) {
        senderName->setText(defaults->stringForKey(SharingItems::kSenderNameKey).value_or(""));
        personnalMail->setText(defaults->stringForKey(SharingItems::kSenderMailKey).value_or(""));
    }
    UTIL::translateView(view());
    // The decision is taken here once, so recipientMails must be set before the view loads; set
    // later, it brings no Send button.
    if (recipientMails) {
        sendButton = std::make_shared<platform::UIBarButtonItem>(std::optional<std::string>(optionsText("Send")),
                                                                 platform::UIBarButtonItemStyle::Done);
        sendButton->setTargetAction(weak, "sendItemsPressed:", [weak](platform::UIBarButtonItem&) {
            if (auto self = weak.lock()) self->sendItemsPressed();
        });
        navigationItem()->setRightBarButtonItem(sendButton);
    }
    // Setting a field's text from code raises no editing event, so the first state of Send is
    // worked out here, after the stored mail has been filled in and the button exists.
    checkAndSetSendAvailability();
    // Kept so that successInExport can put this button back once the send is over.
    leftBarButtonItem = navigationItem()->leftBarButtonItem();
    setCheckmarks();
}

void SharingTableViewController::viewWillAppear(bool animated) {
    AdvancedTableViewController::viewWillAppear(animated);
    // The period may have been changed in the chooser pushed from section 1, so the row is filled
    // again on every return to this screen.
    refreshPeriod();
    tableView()->reloadData();
}

void SharingTableViewController::viewDidAppear(bool animated) {
    AdvancedTableViewController::viewDidAppear(animated);
    std::weak_ptr<SharingTableViewController> weak = sharedAs<SharingTableViewController>();
    // Focus is requested in a later pass of the main queue, after the appearance callback has
    // returned. The controller may be gone by then, which the weak pointer covers.
    platform::DispatchQueue::main()->async([weak] {
        if (auto self = weak.lock()) self->senderName->becomeFirstResponder();
    });
}

// Shows the title of the current period, localised. Without a period service or a current period,
// the detail text is emptied and the caption stays.
void SharingTableViewController::refreshPeriod() {
    const auto& periods = steps_.services().periods;
    auto period = periods ? periods->currentSharingAvailableTimeManagerObject() : std::nullopt;
    timeToLiveCell->textLabel()->setText(optionsText(kAvailableFor));
    timeToLiveCell->detailTextLabel()->setText(period ? optionsText(period->title) : std::string());
}

void SharingTableViewController::setCheckmarks() {
    // Every level other than 0 counts as manual, so exactly one of the two rows carries the
    // checkmark.
    const bool automatic = steps_.securityLevel() == 0;
    securityAutomatic->setAccessoryType(automatic ? platform::UITableViewCellAccessoryType::Checkmark
                                                  : platform::UITableViewCellAccessoryType::None);
    securityManual->setAccessoryType(automatic ? platform::UITableViewCellAccessoryType::None
                                               : platform::UITableViewCellAccessoryType::Checkmark);
}

long SharingTableViewController::numberOfRowsOfContent(platform::UITableView&, long section) {
    return section == 1 ? 1 : 2;
}

std::shared_ptr<platform::UITableViewCell> SharingTableViewController::cellOfContent(
    platform::UITableView&, const platform::NSIndexPath& path) {
    // The mapping has to agree with numberOfRowsOfContent: two rows, one row, two rows. A row
    // added there without a cell here would show the last cell of its section twice.
    if (path.section == 0) return path.row == 0 ? nameCell_ : mailCell_;
    if (path.section == 1) return timeToLiveCell;
    return path.row == 0 ? securityAutomatic : securityManual;
}

std::optional<std::string> SharingTableViewController::titleForFooterOfContent(platform::UITableView&, long section) {
    if (section == 2) return std::string(kSecurityFooter);
    return std::nullopt;
}

std::shared_ptr<platform::UIView> SharingTableViewController::tableViewViewForFooterInSection(
    platform::UITableView& tableView, long section) {
    // No security footer view is built while the table is in its waiting state.
    if (section != 2 || isWaiting()) return nullptr;
    return SettingsSectionHeader::viewWithText(tableView, optionsText(kSecurityFooter));
}

double SharingTableViewController::tableViewHeightForFooterInSection(platform::UITableView& tableView, long section) {
    return section == 2 ? SettingsSectionHeader::kHeight
                        : AdvancedTableViewController::tableViewHeightForFooterInSection(tableView, section);
}

void SharingTableViewController::tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                                                  const platform::NSIndexPath& path) {
    tableView.deselectRowAtIndexPath(path, true);
    if (path.section == 1) {
        // Outside a navigation controller there is nowhere to push the chooser, and the tap has no
        // further effect.
        if (auto navigation = navigationController())
            navigation->pushViewController(
                std::make_shared<SharingAvailableTimeViewController>(steps_.services().periods), true);
        return;
    }
    if (path.section != 2) return;
    if (const auto& defaults = steps_.services().defaults) {
        // The row number is the security level itself: row 0 (key in the mail) stores 0 and row 1
        // (key given by the sender) stores 1. Swapping the two rows would therefore change the
        // meaning of the stored value.
        defaults->setInteger(path.row, SharingItems::kSecurityLevelKey);
        defaults->synchronize();
    }
    // Comes after the write because setCheckmarks takes the level from steps_ and not from the
    // tapped row.
    setCheckmarks();
}

// Stores the text as it stands, empty included. Runs when editing ends and again from
// storeProfile; without a defaults service it does nothing.
void SharingTableViewController::endEditingName() {
    if (const auto& defaults = steps_.services().defaults) {
        defaults->setObject(platform::Value(senderName->text()), SharingItems::kSenderNameKey);
        defaults->synchronize();
    }
}

void SharingTableViewController::endEditingMail() {
    if (const auto& defaults = steps_.services().defaults) {
        defaults->setObject(platform::Value(personnalMail->text()), SharingItems::kSenderMailKey);
        defaults->synchronize();
    }
}

// A tap on a bar button does not take the focus from a text field, so the end-of-editing actions
// may not have run when Send is pressed. Both fields are therefore stored explicitly.
void SharingTableViewController::storeProfile() {
    endEditingName();
    endEditingMail();
}

// Send is enabled only for a mail that is not empty and passes the address check, here given a
// list of one. Without a Send button, as when the screen was opened from the options button, there
// is nothing to update.
void SharingTableViewController::checkAndSetSendAvailability() {
    if (!sendButton) return;
    const auto& mail = personnalMail->text();
    sendButton->setEnabled(!mail.empty() && SharingMailAddresses::checkReceiversMailsWithoutError({mail}));
}

void SharingTableViewController::sendItemsPressed() {
    platform::assertMainQueue();
    // Must precede the checks, which ask steps_ for the sender mail; the mail just typed has to be
    // stored by then.
    storeProfile();
    const auto& services = steps_.services();
    // A missing check service or missing recipients gives the same empty result as a failed check,
    // and the send stops at the next line.
    validMails = services.checkReceiversMails && recipientMails
                     ? services.checkReceiversMails(*recipientMails, steps_.senderMail(), steps_.notifyMe())
                     : std::nullopt;
    if (!validMails) return;
    if (!steps_.senderMail()) {
        // A send attempt from the sending form without a sender mail ends here,
        // where the mail is typed: nothing more to do until it is valid.
        return;
    }
    // This screen has no message field, so the message comes from the stored defaults, or is empty
    // when none is stored.
    const auto message =
        services.defaults ? services.defaults->stringForKey(SharingSendSteps::kCustomMessageKey).value_or("") : "";
    randomPassword = steps_.startSend(sharedAs<SharingTableViewController>(), *validMails, selectedItems, message);
}

void SharingTableViewController::stopObserving() { observers_.clear(); }

void SharingTableViewController::successInExport(const std::string& accessKey) {
    stopObserving();
    removeTheProgressView();
    navigationItem()->setLeftBarButtonItem(leftBarButtonItem);
    // Set before the segue below, since prepareForSegue passes randomPassword on to the code
    // screen.
    randomPassword = accessKey;
    // At any level but 0 the sender has to pass the key on, so the code screen opens in place of
    // the success alert.
    if (steps_.securityLevel() != 0) {
        performSegueWithIdentifier("SecureSharing3", sharedAs<SharingTableViewController>());
        return;
    }
    alertView = SharingSendSteps::successAlert();
    presentViewController(alertView, true);
}

void SharingTableViewController::errorInExport() {
    // The end of sharing is announced while the observers are still held; the request to close the
    // activity view goes out last, once the progress view is gone.
    SharingSendSteps::post(SharingSendSteps::kEndItemSharing);
    stopObserving();
    removeTheProgressView();
    SharingSendSteps::post(SharingSendSteps::kCloseActivityView);
}

void SharingTableViewController::prepareForSegue(platform::UIStoryboardSegue& segue, const platform::UISender&) {
    // Done for every segue: a field that still has the focus ends its editing here, which also
    // stores its text.
    view()->endEditing(true);
    if (segue.identifier() != "SecureSharing3") return;
    // A destination of another class receives neither key nor recipients.
    if (auto code = std::dynamic_pointer_cast<SharingCodeTableViewController>(segue.destinationViewController())) {
        code->password = randomPassword;
        code->validMail = recipientMails.value_or(std::vector<std::string>{});
    }
}

}  // namespace kestrin
