/*
 * Takes the access key of a received share, typed, pasted or carried by the link, and starts the
 * import with it. The outcome does not return from that call: it arrives as notifications that are
 * observed only between viewWillAppear and viewWillDisappear, and leads on to the category
 * chooser, back to key entry, or out of the flow. The hidden password field holds the key, and
 * textEdit derives the visible display and the import button's state from it. Callbacks hold the
 * screen weakly, so it must be owned by a shared pointer before its view loads.
 */
#include "ui/sharing/SharingImportViewController.h"

#include "items/TextFormat.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIPasteboard.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UITextField.h"
#include "sharing/SharingAccessKeyText.h"
#include "sharing/SharingItems.h"
#include "ui/common/UIView+UTIL.h"
#include "ui/common/UIWindow+Utils.h"
#include "ui/sharing/SharingImportStoryboard.h"
#include "ui/sharing/SharingSendSteps.h"

namespace kestrin {

namespace {

std::string importText(const char* key) { return platform::NSLocalizedString(key); }

void postImportNotification(const char* name) { platform::NSNotificationCenter::defaultCenter().postNotificationName(name); }

}  // namespace

SharingImportViewController::SharingImportViewController(std::shared_ptr<SharingReceiver> receiver)
    : AdvancedTableViewController(platform::UITableViewStyle::Grouped), receiver_(std::move(receiver)) {}

// An absent key and an empty one both mean that the user has to enter it. The answer decides the
// number of rows, whether the keyboard opens and whether the import starts by itself.
bool SharingImportViewController::keyFromLink() const {
    const auto& pin = receiver_->itemSharedPIN();
    return pin && !pin->empty();
}

void SharingImportViewController::viewDidLoad() {
    AdvancedTableViewController::viewDidLoad();
    std::weak_ptr<SharingImportViewController> weak = sharedAs<SharingImportViewController>();
    // The screen owns the controls and the controls own these closures, so a strong pointer here
    // would form a cycle. The generic parameter lets one helper serve both buttons and bar button
    // items.
    auto action = [weak](void (SharingImportViewController::*operation)()) {
        return [weak, operation](auto&) {
            if (auto self = weak.lock()) ((*self).*operation)();
        };
    };
    password = std::make_shared<platform::UITextField>(platform::CGRectZero);
    password->setKeyboardType(platform::UIKeyboardType::NumberPad);
    // The typed key shows in the display below it, never twice.
    password->setTextColor(platform::UIColor::clearColor());
    // The clear tint hides the caret, which would otherwise blink over the display.
    password->setTintColor(platform::UIColor::clearColor());
    displayPassword = std::make_shared<platform::UITextField>(platform::CGRectZero);
    // This field lies on top of the password field in the same cell; with interaction off, touches
    // pass through to the field that takes the typing.
    displayPassword->setUserInteractionEnabled(false);
    displayPassword->setTextAlignment(platform::NSTextAlignment::Center);
    displayPassword->setFont(platform::UIFont::boldSystemFontOfSize(30));
    pasteButton = platform::UIButton::buttonWithType(platform::UIButtonType::System);
    pasteButton->setTitle(importText(kPasteTitle), platform::UIControlStateNormal);
    pasteButton->addTarget(nullptr, "pasteButtonPressed:", action(&SharingImportViewController::pasteButtonPressed),
                           platform::UIControlEventTouchUpInside);
    leftBarButtonItem = std::make_shared<platform::UIBarButtonItem>(std::optional<std::string>(importText(kCancelTitle)),
                                                                    platform::UIBarButtonItemStyle::Plain);
    leftBarButtonItem->setTargetAction({}, "cancelClicked:", action(&SharingImportViewController::cancelClicked));
    importButtonItem = std::make_shared<platform::UIBarButtonItem>(std::optional<std::string>(importText(kImportTitle)),
                                                                   platform::UIBarButtonItemStyle::Done);
    importButtonItem->setTargetAction({}, "importButtonPressed:",
                                      action(&SharingImportViewController::importButtonPressed));
    navigationItem()->setLeftBarButtonItem(leftBarButtonItem);
    navigationItem()->setRightBarButtonItem(importButtonItem);
    navigationItem()->setTitle(importText(kTitle));
    UTIL::translateView(view());
}

void SharingImportViewController::viewWillAppear(bool animated) {
    AdvancedTableViewController::viewWillAppear(animated);
    std::weak_ptr<SharingImportViewController> weak = sharedAs<SharingImportViewController>();
    auto& center = platform::NSNotificationCenter::defaultCenter();
    // The tokens are kept in observers_ and dropped in viewWillDisappear, so each appearance
    // registers its own set. A null object accepts the notification from whichever sender posts
    // it.
    auto on = [&](const char* name, const void* object, std::function<void(SharingImportViewController&,
                                                                           const platform::NSNotification&)> run) {
        observers_.push_back(center.addObserverForName(name, object, [weak, run](const platform::NSNotification& note) {
            if (auto self = weak.lock()) run(*self, note);
        }));
    };
    on(SharingItems::kSharingItemsSuccessfullyImported, nullptr, [](auto& self, auto&) { self.success(); });
    on(SharingItems::kWrongPasswordSharingItems, nullptr, [](auto& self, auto&) { self.retry(); });
    on(SharingItems::kErrorWhileImportingSharingItems, nullptr, [](auto& self, auto&) { self.closeScreen(); });
    on(SharingItems::kPopupMenuToDismiss, nullptr, [](auto& self, auto& note) { self.popupToDismiss(note); });
    // Passing the password field as the object keeps edits of other text fields from running
    // textEdit.
    on(platform::UITextFieldTextDidChangeNotification, password.get(), [](auto& self, auto&) { self.textEdit(); });
    if (keyFromLink()) {
        password->setText(*receiver_->itemSharedPIN());
        // The import starts by itself once; the button no longer starts another.
        importButtonItem->setTargetAction({}, "", [](platform::UIBarButtonItem&) {});
        // A screen released during the delay starts no import, because the weak pointer no longer
        // locks.
        platform::DispatchQueue::main()->after(kAutomaticImportDelay, [weak] {
            if (auto self = weak.lock()) self->importButtonPressed();
        });
    }
    // Text set in code is passed through textEdit explicitly, as pasteButtonPressed does too. The
    // call also gives the display and the import button their first state when no key came with
    // the link.
    textEdit();
    navigationItem()->setHidesBackButton(true);
}

void SharingImportViewController::viewDidAppear(bool animated) {
    AdvancedTableViewController::viewDidAppear(animated);
    // With a key from the link there is nothing to type, so the keyboard stays down.
    if (!keyFromLink()) password->becomeFirstResponder();
}

void SharingImportViewController::viewWillDisappear(bool animated) {
    AdvancedTableViewController::viewWillDisappear(animated);
    password->resignFirstResponder();
    observers_.clear();
    auto top = navigationController() ? navigationController()->presentedViewController() : presentedViewController();
    // Only the screen's own alert or the one announced by popupToDismiss is taken down; another
    // presented controller stays up. serviceAlert_ is compared by address and not dereferenced,
    // then reset so that an old address cannot match a later object.
    const bool keptIsUp = top && (top == alertView || (serviceAlert_ && top.get() == serviceAlert_));
    if (keptIsUp) top->dismissViewControllerAnimated(true);
    serviceAlert_ = nullptr;
}

long SharingImportViewController::numberOfRowsOfContent(platform::UITableView&, long section) {
    // Section 0 exists only to show its header. Section 1 has the key row and, unless the key came
    // with the link, the paste row.
    if (section == 0) return 0;
    return keyFromLink() ? 1 : 2;
}

std::optional<std::string> SharingImportViewController::titleForHeaderOfContent(platform::UITableView&, long section) {
    if (section == 0) return std::string(kPrompt);
    return std::nullopt;
}

std::shared_ptr<platform::UITableViewCell> SharingImportViewController::cellOfContent(
    platform::UITableView&, const platform::NSIndexPath& indexPath) {
    auto cell = std::make_shared<platform::UITableViewCell>();
    cell->setSelectionStyle(platform::UITableViewCellSelectionStyle::None);
    const auto bounds = cell->contentView()->bounds();
    const auto fill = platform::UIViewAutoresizingFlexibleWidth | platform::UIViewAutoresizingFlexibleHeight;
    if (indexPath.row == 0) {
        // Both fields get the same frame, and the display is added last so that it lies on top.
        // The controls belong to the screen and not to the cell: adding them to a new cell takes
        // them out of the previous one, so the entered key survives a table reload.
        for (const auto& field : {password, displayPassword}) {
            field->setFrame(bounds);
            field->setAutoresizingMask(fill);
            cell->contentView()->addSubview(field);
        }
    } else {
        pasteButton->setFrame(bounds);
        pasteButton->setAutoresizingMask(fill);
        cell->contentView()->addSubview(pasteButton);
    }
    return cell;
}

void SharingImportViewController::textEdit() {
    const std::string kept = SharingAccessKeyText::keptKey(password->text());
    // The text is written back only when filtering changed it, which leaves the field alone during
    // ordinary typing.
    if (kept != password->text()) password->setText(kept);
    displayPassword->setText(SharingAccessKeyText::displayedKey(kept));
    // Import needs exactly kKeyLength characters; a shorter key keeps the button disabled.
    importButtonItem->setEnabled(kept.size() == kKeyLength);
}

void SharingImportViewController::pasteButtonPressed() {
    auto pasteboard = platform::UIPasteboard::generalPasteboard();
    // The text has to be copied before the pasteboard is overwritten; a pasteboard without a
    // string counts as empty text.
    const std::string text = pasteboard->string().value_or("");
    // A pasted key does not stay on the pasteboard.
    pasteboard->setString(std::string());
    const std::string digits = SharingAccessKeyText::digitsOfPastedText(text);
    // Text without usable digits leaves an already typed key in place.
    if (digits.empty()) return;
    password->setText(digits);
    textEdit();
}

void SharingImportViewController::importButtonPressed() {
    // Cancel is taken away while the import runs; retry puts it back after a wrong key.
    navigationItem()->setLeftBarButtonItem(nullptr);
    initProgressBar();
    postImportNotification(SharingSendSteps::kStartItemSharing);
    std::weak_ptr<SharingImportViewController> weak = sharedAs<SharingImportViewController>();
    // The progress bar is set up before this call, so the first progress report already has a bar
    // to move. Success, a wrong key and an error are reported through the notifications observed
    // in viewWillAppear.
    receiver_->importItemWithPassword(password->text(), [weak](double progress) {
        if (auto self = weak.lock()) self->setProgress(progress);
    });
}

void SharingImportViewController::success() { performSegueWithIdentifier(SharingImportStoryboard::kChooseCategorySegue, {}); }

// With no count, zero or a negative number, the result is the plain message. A count of 1 adds the
// singular sentence on a second line, and a count of 3 adds the plural one with "%d" replaced by
// "3".
std::string SharingImportViewController::invalidKeyMessage(std::optional<int> wrongKeysLeft) {
    std::string message = importText(kInvalidKeyMessage);
    if (!wrongKeysLeft || *wrongKeysLeft < 1) return message;
    const std::string left = *wrongKeysLeft == 1 ? importText(kOneWrongKeyLeftMessage)
                                                 : TextFormat::replaceAll(importText(kWrongKeysLeftMessage), "%d",
                                                                          std::to_string(*wrongKeysLeft));
    return message + "\n" + left;
}

void SharingImportViewController::retry() {
    std::weak_ptr<SharingImportViewController> weak = sharedAs<SharingImportViewController>();
    // The work is queued on the main queue, so it runs after the notification's handler has
    // returned. The screen may be gone by then, hence the check before it is used.
    platform::DispatchQueue::main()->async([weak] {
        auto self = weak.lock();
        if (!self) return;
        self->removeTheProgressView();
        self->navigationItem()->setLeftBarButtonItem(self->leftBarButtonItem);
        self->alertView = Utils::showAlert(importText(kNoticeTitle), invalidKeyMessage(self->receiver_->wrongKeysLeft()),
                                           [weak] {
            // The screen stores the alert, so this callback locks the weak pointer again instead
            // of keeping the screen alive through it.
            auto me = weak.lock();
            if (!me) return;
            me->password->setText(std::string());
            // The display and the button are reset by hand here, since textEdit is not called
            // after the key is cleared.
            me->displayPassword->setText(std::string(kEmptyDisplay));
            me->importButtonItem->setEnabled(false);
            me->password->becomeFirstResponder();
        });
    });
}

// Remembers which alert was announced, so that viewWillDisappear can recognise it among presented
// controllers.
void SharingImportViewController::popupToDismiss(const platform::NSNotification& note) { serviceAlert_ = note.object; }

void SharingImportViewController::cancelClicked() {
    // The share is dropped before the flow closes, so it is no longer pending once the screens are
    // gone.
    receiver_->clearPendingShare();
    closeScreen();
}

void SharingImportViewController::close() {
    postImportNotification(SharingSendSteps::kEndItemSharing);
    receiver_->clearPendingShare();
    // The share is already cleared when this alert appears, and the flow closes only from its OK
    // action. Keeping the alert in alertView lets viewWillDisappear recognise it as the screen's
    // own.
    alertView = platform::UIAlertController::alertControllerWithTitle(
        importText(kNoticeTitle), importText(kRestoredMessage), platform::UIAlertControllerStyle::Alert);
    std::weak_ptr<SharingImportViewController> weak = sharedAs<SharingImportViewController>();
    alertView->addAction(platform::UIAlertAction::actionWithTitle(importText("OK"), platform::UIAlertActionStyle::Cancel,
                                                                  [weak](platform::UIAlertAction&) {
                                                                      if (auto self = weak.lock()) self->closeScreen();
                                                                  }));
    presentViewController(alertView, true);
}

// The common way out after an import error, a cancel or the OK of the closing alert; the end of
// sharing is posted before the dismissal begins.
void SharingImportViewController::closeScreen() {
    postImportNotification(SharingSendSteps::kEndItemSharing);
    SharingImportStoryboard::closeFlow(*this);
}

}  // namespace kestrin
