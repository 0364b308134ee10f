/*
 * Runs the sending form: recipients in one cell, a custom message in the other, and a bar button
 * that either sends or leads to the options. Edits to the recipients end in
 * checkAndSetSendAvailability(), reached directly or through the "condition changed" notification,
 * which validates and colours the addresses. sendItemsPressed() checks the recipients and starts
 * the send; the outcome arrives by notification in successInExport() or errorInExport(). The form
 * listens only between viewWillAppear() and viewWillDisappear(). The message travels through the
 * user defaults, while recipients, key and items are handed over in prepareForSegue().
 */
#include "ui/sharing/SharingTableController.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/AutocompleteTextField.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIStoryboardSegue.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITextView.h"
#include "platform/uikit/addressbook/ABPeoplePickerNavigationController.h"
#include "settings/UIColor+util.h"
#include "sharing/SharingMailAddresses.h"
#include "ui/common/UIImage+Extras.h"
#include "ui/common/UIWindow+Utils.h"
#include "ui/sharing/HTAutocompleteContact.h"
#include "ui/sharing/SharingCodeTableViewController.h"
#include "ui/sharing/SharingContactTableViewCell.h"
#include "ui/sharing/SharingCustomMessage.h"
#include "ui/sharing/SharingTableViewController.h"

namespace kestrin {

namespace {

std::string formText(const std::string& key) { return platform::NSLocalizedString(key); }

// Splits at each comma and keeps empty pieces and spaces, so joining the pieces with commas gives
// back the exact text. "a,b," yields "a", "b" and "", and an empty text yields one empty piece.
std::vector<std::string> recipientPieces(const std::string& text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        const auto comma = text.find(',', start);
        pieces.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) return pieces;
        start = comma + 1;
    }
}

}  // namespace

SharingTableController::SharingTableController(std::shared_ptr<const SharingFlowServices> services)
    : AdvancedTableViewController(platform::UITableViewStyle::Grouped), steps_(std::move(services)) {}

SharingTableController::~SharingTableController() = default;

std::string SharingTableController::promptForCount(std::size_t count) {
    // The number is put in front of a localized noun: 1 gives "1 item", 3 gives "3 items".
    const std::string items = std::to_string(count) + " " + formText(count < 2 ? "item" : "items");
    return formText("You are sending") + " " + items + " " + formText("securely") + ".";
}

// Changes only the attributes, never the characters: the commas lost in splitting are put back
// between the pieces. checkAndSetSendAvailability() relies on this when it compares the result's
// plain string with the field's text.
platform::NSAttributedString SharingTableController::colouredRecipients(const std::string& text) {
    const auto font = platform::UIFont::systemFontOfSize(14);
    platform::NSAttributedString result;
    bool first = true;
    for (const auto& piece : recipientPieces(text)) {
        if (!first) result.appendAttributedString(platform::NSAttributedString(",", {{platform::NSFontAttributeName, font}}));
        first = false;
        platform::NSAttributes attributes{{platform::NSFontAttributeName, font}};
        // Only pieces that pass as a mail address get the colour, so the user can see which entry
        // is still incomplete.
        if (SharingMailAddresses::NSStringIsValidEmail(piece))
            attributes[platform::NSForegroundColorAttributeName] = util::ios7NavigationBarBlueColor();
        result.appendAttributedString(platform::NSAttributedString(piece, attributes));
    }
    return result;
}

// Gives an empty text until viewDidLoad() has created the cell.
std::string SharingTableController::recipientText() const { return toCell ? toCell->textField->text() : std::string(); }

std::string SharingTableController::messageText() const { return customMessage ? customMessage->text() : std::string(); }

void SharingTableController::storeMessage() {
    // There is no message field before viewDidLoad(), and storing then would replace the saved
    // message with an empty one.
    if (!customMessage) return;
    if (const auto& defaults = steps_.services().defaults) {
        defaults->setObject(platform::Value(messageText()), SharingSendSteps::kCustomMessageKey);
        defaults->synchronize();
    }
}

void SharingTableController::viewDidLoad() {
    AdvancedTableViewController::viewDidLoad();
    if (const auto& defaults = steps_.services().defaults) {
        // Each newly loaded form starts with an empty message. This has to happen before
        // viewWillAppear(), which fills the field from the same key.
        defaults->setObject(platform::Value(std::string()), SharingSendSteps::kCustomMessageKey);
        defaults->synchronize();
    }
    // The button actions hold the form weakly: the form owns the buttons, so a strong capture
    // would keep both alive for ever. sharedAs() also means the form must already be owned by a
    // shared_ptr here.
    std::weak_ptr<SharingTableController> weak = sharedAs<SharingTableController>();
    toCell = SharingContactTableViewCell::loadFromNib();
    messageCell = SharingCustomMessage::loadFromNib();
    customMessage = messageCell->message;
    // Kept as a member because startSend() takes the button off the navigation item and
    // errorInExport() puts the same one back.
    leftBarButtonItem = std::make_shared<platform::UIBarButtonItem>(platform::UIBarButtonSystemItem::Cancel);
    leftBarButtonItem->setTargetAction(weak, "cancelPressed:", [weak](platform::UIBarButtonItem&) {
        if (auto self = weak.lock()) self->cancelPressed();
    });
    navigationItem()->setLeftBarButtonItem(leftBarButtonItem);
    sendButton = std::make_shared<platform::UIBarButtonItem>(std::optional<std::string>(formText("Next")),
                                                             platform::UIBarButtonItemStyle::Done);
    sendButton->setTargetAction(weak, "sendItemsPressed:", [weak](platform::UIBarButtonItem&) {
        if (auto self = weak.lock()) self->sendItemsPressed();
    });
    navigationItem()->setRightBarButtonItem(sendButton);
    // One tint for the whole form (the colourful theme draws a new colour at each call).
    const auto tint = util::selecteTextColor();
    buildFooter(tint);
    toCell->setTintColor(tint);
    toCell->contactButton->setTintColor(tint);
    toCell->textField->setTintColor(tint);
    navigationItem()->setPrompt(promptForCount(selectedItems.size()));
}

void SharingTableController::buildFooter(const platform::UIColor& tint) {
    footerView = std::make_shared<platform::UIView>(platform::CGRectMake(0, 0, 320, 50));
    footerView->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth);
    optionsButton = platform::UIButton::buttonWithType(platform::UIButtonType::System);
    // The button spans x 100 to 310 in a 320-wide footer. Both widths are flexible, so the margins
    // of 100 and 10 stay when the table is wider: at 400 the button is 290 wide.
    optionsButton->setFrame(platform::CGRectMake(100, 10, 210, 30));
    optionsButton->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth);
    optionsButton->setTintColor(tint);
    if (auto image = Extras::imageWithTemplateName("disclosure-icon-30", tint))
        optionsButton->setBackgroundImage(image, platform::UIControlStateNormal);
    optionsButton->setTitle(formText(kOptionsTitle), platform::UIControlStateNormal);
    optionsButton->setContentHorizontalAlignment(platform::UIControlContentHorizontalAlignment::Right);
    std::weak_ptr<SharingTableController> weak = sharedAs<SharingTableController>();
    optionsButton->addTarget(weak, "showOptions", [weak](platform::UIControl&) {
        if (auto self = weak.lock()) self->showOptions();
    }, platform::UIControlEventTouchUpInside);
    footerView->addSubview(optionsButton);
}

void SharingTableController::viewWillAppear(bool animated) {
    AdvancedTableViewController::viewWillAppear(animated);
    // Listening starts before the first check, and the check itself is called directly because the
    // recipients may have changed while the form was not observing.
    observe();
    checkAndSetSendAvailability();
    tableView()->reloadData();
    if (auto navigation = navigationController()) navigation->setTitle(formText(kTitle));
    setTitle(formText(kTitle));
    // Matches the branch in sendItemsPressed(): with a stored sender mail the press sends, without
    // one it opens the options first. It is set at each appearance because the mail may have been
    // stored in the meantime.
    sendButton->setTitle(formText(steps_.senderMail() ? "Send" : "Next"));
    if (const auto& defaults = steps_.services().defaults)
        customMessage->setText(defaults->stringForKey(SharingSendSteps::kCustomMessageKey).value_or(""));
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
}

void SharingTableController::viewDidAppear(bool animated) {
    AdvancedTableViewController::viewDidAppear(animated);
    std::weak_ptr<SharingTableController> weak = sharedAs<SharingTableController>();
    // The focus is requested in a later turn of the main queue, after the current appearance
    // callbacks have returned. The form may be gone by then, hence the weak pointer.
    platform::DispatchQueue::main()->async([weak] {
        if (auto self = weak.lock(); self && self->toCell) self->toCell->textField->becomeFirstResponder();
    });
}

void SharingTableController::viewWillDisappear(bool animated) {
    // A form that is covered must not react to the outcome of a send started from the options
    // screen, which uses the same notifications.
    stopObserving();
    AdvancedTableViewController::viewWillDisappear(animated);
}

void SharingTableController::observe() {
    // Dropping the old tokens first keeps a repeated call from registering twice and handling one
    // outcome two times.
    stopObserving();
    auto& center = platform::NSNotificationCenter::defaultCenter();
    std::weak_ptr<SharingTableController> weak = sharedAs<SharingTableController>();
    observers_ = SharingSendSteps::observeOutcome(
        [weak](const std::string* key) {
            // When the service names no key, the one that startSend() returned is used.
            if (auto self = weak.lock()) self->successInExport(key ? *key : self->randomPassword);
        },
        [weak] {
            if (auto self = weak.lock()) self->errorInExport();
        });
    observers_.push_back(center.addObserverForName(SharingSendSteps::kConditionChanged, nullptr,
                                                   [weak](const platform::NSNotification&) {
        if (auto self = weak.lock()) self->checkAndSetSendAvailability();
    }));
}

void SharingTableController::stopObserving() { observers_.clear(); }

std::shared_ptr<platform::UITableViewCell> SharingTableController::cellOfContent(platform::UITableView&,
                                                                                 const platform::NSIndexPath& path) {
    // Both rows return the cells made in viewDidLoad() instead of fresh ones, so the recipient
    // field keeps its text across reloadData(). Its delegates and data source are simply set again
    // each time.
    if (path.section == 0) {
        toCell->delegate = sharedAs<SharingTableController>();
        toCell->setSelectionStyle(platform::UITableViewCellSelectionStyle::None);
        toCell->textField->setAutocompleteDataSource(steps_.services().contacts);
        toCell->textField->setDelegate(sharedAs<SharingTableController>());
        toCell->textField->setAutocompleteDelegate(sharedAs<SharingTableController>());
        toCell->textField->setTintColor(toCell->tintColor());
        return toCell;
    }
    if (const auto& defaults = steps_.services().defaults)
        customMessage->setText(defaults->stringForKey(SharingSendSteps::kCustomMessageKey).value_or(""));
    return messageCell;
}

double SharingTableController::tableViewHeightForRowAtIndexPath(platform::UITableView&,
                                                                const platform::NSIndexPath& path) {
    return path.section == 0 ? SharingContactTableViewCell::kHeight : SharingCustomMessage::kHeight;
}

std::shared_ptr<platform::UIView> SharingTableController::tableViewViewForFooterInSection(platform::UITableView&,
                                                                                          long section) {
    // While the form is waiting, the footer with the options button is withheld; the height given
    // below for the section does not change.
    return section == 0 && !isWaiting() ? footerView : nullptr;
}

double SharingTableController::tableViewHeightForFooterInSection(platform::UITableView&, long section) {
    return section == 0 ? 30 : 0;
}

void SharingTableController::checkAndSetSendAvailability() {
    platform::assertMainQueue();
    if (!toCell) return;
    const auto text = recipientText();
    if (text.empty()) {
        sendButton->setEnabled(false);
        return;
    }
    if (previousText && *previousText == text) return;
    // The button follows the check of the whole list, while the colours set below judge each piece
    // on its own.
    sendButton->setEnabled(SharingMailAddresses::checkReceiversMailsWithoutError(recipientPieces(text)));
    auto coloured = colouredRecipients(text);
    // Remembered before the field is written, so a check set off by that write finds the same text
    // and stops instead of colouring again.
    previousText = coloured.string();
    toCell->textField->setAttributedText(std::move(coloured));
}

bool SharingTableController::textFieldShouldReturn(platform::UITextField& field) {
    // Only an autocompleting field gets the special treatment; another kind of field keeps the
    // normal Return.
    auto* completing = dynamic_cast<platform::AutocompleteTextField*>(&field);
    if (!completing) return true;
    completing->commitAutocompleteText();
    // Return accepts the suggestion and opens the next entry: a field completed to "b" becomes
    // "b,". Returning false below then stops the field's default Return handling.
    completing->setText(completing->text() + ",");
    SharingSendSteps::post(SharingSendSteps::kConditionChanged);
    return false;
}

void SharingTableController::autocompleteTextFieldDidAcceptCompletion(platform::AutocompleteTextField&) {
    checkAndSetSendAvailability();
}

void SharingTableController::chooseContact(SharingContactTableViewCell&) {
    auto picker = std::make_shared<platform::ABPeoplePickerNavigationController>();
    // The picker offers mail addresses only, as the selection handler looks into nothing but
    // person.emails.
    picker->setDisplayedProperties({platform::kABPersonEmailProperty});
    picker->setPeoplePickerDelegate(sharedAs<SharingTableController>());
    picker->setModalPresentationStyle(platform::UIModalPresentationStyle::CurrentContext);
    presentViewController(picker, true);
}

void SharingTableController::peoplePickerNavigationControllerDidSelectPerson(
    platform::ABPeoplePickerNavigationController& picker, const platform::ABRecord& person, int, long identifier) {
    // The identifier serves as an index into the person's mails. A negative or too large one adds
    // nothing, but the picker is still dismissed.
    if (identifier >= 0 && static_cast<std::size_t>(identifier) < person.emails.size())
        contactChooseWithMail(person.emails[static_cast<std::size_t>(identifier)]);
    if (auto presenting = picker.presentingViewController()) presenting->dismissViewControllerAnimated(true);
}

void SharingTableController::peoplePickerNavigationControllerDidCancel(
    platform::ABPeoplePickerNavigationController& picker) {
    if (auto presenting = picker.presentingViewController()) presenting->dismissViewControllerAnimated(true);
}

void SharingTableController::contactChooseWithMail(const std::string& mail) {
    std::string text = recipientText();
    // An address already in the list is not added twice. Pieces are compared without surrounding
    // spaces but with case: "a, b" stays as it is when "b" is chosen.
    for (const auto& piece : recipientPieces(text))
        if (SharingMailAddresses::trimmed(piece) == mail) return;
    // The trimmed copy only decides whether a comma is needed; the user's text is kept as typed.
    // With "b" chosen, "a" becomes "a,b", "a, " becomes "a, b" and an empty field becomes "b".
    const auto trimmed = SharingMailAddresses::trimmed(text);
    if (trimmed.empty() || trimmed.back() == ',')
        text += mail;
    else
        text += "," + mail;
    toCell->textField->setText(text);
    // If the form is not observing while the picker covers it, the check in viewWillAppear() picks
    // up the new text.
    SharingSendSteps::post(SharingSendSteps::kConditionChanged);
}

// The form does not dismiss itself: whoever presented the flow closes it on this notification.
void SharingTableController::cancelPressed() { SharingSendSteps::post(SharingSendSteps::kCloseActivityView); }

void SharingTableController::showOptions() {
    performSegueWithIdentifier("SharingSetting", sharedAs<SharingTableController>());
}

void SharingTableController::sendItemsPressed() {
    platform::assertMainQueue();
    // Saved before anything can leave the form, so the message is in the defaults even when the
    // check below stops the press.
    storeMessage();
    const auto& services = steps_.services();
    validMail = services.checkReceiversMails ? services.checkReceiversMails(recipientPieces(recipientText()),
                                                                            steps_.senderMail(), steps_.notifyMe())
                                             : std::nullopt;
    // No valid recipients, or no checking service at all, ends the press here without a send.
    if (!validMail) return;
    // A send needs a sender mail, so without one the options screen opens instead and receives
    // validMail through prepareForSegue().
    if (!steps_.senderMail()) {
        performSegueWithIdentifier("SharingSetting", sharedAs<SharingTableController>());
        return;
    }
    // The returned key is kept for a success notification that carries none and for the screens
    // that follow.
    randomPassword = steps_.startSend(sharedAs<SharingTableController>(), *validMail, selectedItems, messageText());
}

void SharingTableController::successInExport(const std::string& accessKey) {
    // The outcome is handled once: later notifications no longer reach this form unless it appears
    // again.
    stopObserving();
    // accessKey may refer to randomPassword itself, when the service gave no key; assigning a
    // string to itself leaves it unchanged.
    randomPassword = accessKey;
    // At a level other than 0 the key is shown on the access-code screen. At level 0 a plain alert
    // is enough, and its "OK" closes the flow.
    if (steps_.securityLevel() != 0) {
        performSegueWithIdentifier("SecureSharing2", sharedAs<SharingTableController>());
        return;
    }
    removeTheProgressView();
    presentViewController(SharingSendSteps::successAlert(), true);
}

void SharingTableController::errorInExport() {
    stopObserving();
    // Undoes startSend() step by step: the sharing is declared ended, the cancel button returns
    // and the progress bar goes. Closing comes last, since the presenter may then take the form
    // down.
    SharingSendSteps::post(SharingSendSteps::kEndItemSharing);
    navigationItem()->setLeftBarButtonItem(leftBarButtonItem);
    removeTheProgressView();
    SharingSendSteps::post(SharingSendSteps::kCloseActivityView);
}

void SharingTableController::prepareForSegue(platform::UIStoryboardSegue& segue, const platform::UISender&) {
    // Editing ends first so that text still being entered is committed before storeMessage() reads
    // it.
    view()->endEditing(true);
    storeMessage();
    if (segue.identifier() == "SharingSetting") {
        // If the destination has another type the cast gives null and nothing is handed over,
        // though the segue still goes on.
        if (auto options = std::dynamic_pointer_cast<SharingTableViewController>(segue.destinationViewController())) {
            options->recipientMails = validMail;
            options->randomPassword = randomPassword;
            options->selectedItems = selectedItems;
        }
    } else if (segue.identifier() == "SecureSharing2") {
        if (auto code = std::dynamic_pointer_cast<SharingCodeTableViewController>(segue.destinationViewController())) {
            // This screen is reached only after a successful send, so there is no way back to a
            // form whose items have already gone out.
            code->navigationItem()->setHidesBackButton(true);
            code->password = randomPassword;
            // The code screen takes a plain list, so a missing validMail becomes an empty one.
            code->validMail = validMail.value_or(std::vector<std::string>{});
        }
    }
}

}  // namespace kestrin
