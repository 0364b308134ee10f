/*
 * Asks for a key and its confirmation, has a PDF made with that key and hands the file to the
 * delivery screen. Typing updates the strength label and the Next button through textDidChanged.
 * Next and the Return key both end in start, which shows the progress indicator, launches the
 * generator from the indicator's callback and gets the result back in finished. running_ is set
 * from start to finished and blocks a second run; hud_ is held for the same run. The callbacks
 * hold the screen weakly, so a closed screen is left alone.
 */
#include "ui/cards/EnterPasswordViewController.h"

#include "browser/PasswordCheckerManager.h"
#include "media/ExportDeliveryScreen.h"
#include "ui/common/BackupStoryboardNames.h"
#include "ui/common/KeyConfirmationCells.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/UnicodeText.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIProgressHUD.h"
#include "platform/uikit/UIStoryboard.h"
#include "ui/common/MultilineFooter.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITextField.h"
#include "store/ErrorManagement.h"
#include "ui/common/AppearanceManager.h"
#include "ui/common/UIViewController+util.h"

namespace kestrin {

// The cells are made with the controller and not with its view, so the field accessors work before
// the view is loaded.
EnterPasswordViewController::EnterPasswordViewController()
    : AdvancedTableViewController(platform::UITableViewStyle::Grouped), cells_(std::make_unique<KeyConfirmationCells>()) {}

EnterPasswordViewController::~EnterPasswordViewController() = default;

void EnterPasswordViewController::registerStoryboard() {
    platform::UIStoryboard::registerScene(kStoryboardName, kStoryboardIdentifier, [](platform::UIStoryboard&) {
        return std::make_shared<EnterPasswordViewController>();
    });
}

std::shared_ptr<platform::UITextField> EnterPasswordViewController::keyTextField() const {
    return cells_->keyTextField;
}
std::shared_ptr<platform::UITextField> EnterPasswordViewController::confirmKeyTextField() const {
    return cells_->confirmKeyTextField;
}
std::shared_ptr<platform::UILabel> EnterPasswordViewController::securityLevel() const {
    return cells_->securityLevel;
}

void EnterPasswordViewController::viewDidLoad() {
    AdvancedTableViewController::viewDidLoad();
    setTitle(std::string(kTitle));
    // The same dash setLayoutSecurityForPassword shows for an empty key.
    cells_->securityLevel->setText("-");
    cells_->securityLevelTitle->setText(platform::unicode::uppercase(platform::NSLocalizedString("Security")));
    // The buttons and fields belong to this screen, so their handlers hold it weakly; a strong
    // capture would keep the screen alive through its own controls.
    std::weak_ptr<EnterPasswordViewController> weak = sharedAs<EnterPasswordViewController>();
    auto cancel = std::make_shared<platform::UIBarButtonItem>(platform::UIBarButtonSystemItem::Cancel);
    cancel->setTargetAction(weak, "cancelButtonPressed", [weak](platform::UIBarButtonItem&) {
        if (auto me = weak.lock()) me->cancelButtonPressed();
    });
    navigationItem()->setLeftBarButtonItem(cancel);
    // Needs no initial disabling, because two empty fields already satisfy passwordsAreGood.
    confirmationButton_ = std::make_shared<platform::UIBarButtonItem>(platform::NSLocalizedString("Next"),
                                                                      platform::UIBarButtonItemStyle::Done);
    confirmationButton_->setTargetAction(weak, "createAndSharePDF", [weak](platform::UIBarButtonItem&) {
        if (auto me = weak.lock()) me->createAndSharePDF();
    });
    navigationItem()->setRightBarButtonItem(confirmationButton_);
    const auto tint = AppearanceManager::sharedInstance()->mainTintColor();
    cells_->keyTitleLabel->setTextColor(tint);
    cells_->confirmKeyTitleLabel->setTextColor(tint);
    cells_->keyTitleLabel->setText(platform::NSLocalizedString("Key:"));
    cells_->confirmKeyTitleLabel->setText(platform::NSLocalizedString("Confirm:"));
    cells_->keyTextField->setPlaceholder(platform::NSLocalizedString("Enter Key"));
    cells_->confirmKeyTextField->setPlaceholder(platform::NSLocalizedString("Enter Confirmation Key"));
    for (const auto& field : {cells_->keyTextField, cells_->confirmKeyTextField}) {
        // The delegate is what brings the Return key to textFieldShouldReturn.
        field->setDelegate(sharedAs<platform::UITextFieldDelegate>());
        // The handler is stored in the field itself, so it refers to the field weakly too. It also
        // supplies the text field type, as the event passes a plain control.
        std::weak_ptr<platform::UITextField> weakField = field;
        field->addTarget(weak, "textDidChanged:", [weak, weakField](platform::UIControl&) {
            auto me = weak.lock();
            auto changed = weakField.lock();
            if (me && changed) me->textDidChanged(*changed);
        }, platform::UIControlEventEditingChanged);
    }
}

void EnterPasswordViewController::viewWillAppear(bool animated) {
    AdvancedTableViewController::viewWillAppear(animated);
    // Done here and not in viewDidLoad, so the cells are laid out to the width the table has when
    // the screen comes up.
    if (auto table = tableView()) cells_->layoutToWidth(table->bounds().size.width);
}

void EnterPasswordViewController::viewDidAppear(bool animated) {
    AdvancedTableViewController::viewDidAppear(animated);
    // A run started from the keyboard disables both fields, so they are opened again when the user
    // returns to this screen. This comes before the focus request, since a disabled field cannot
    // take the focus.
    cells_->keyTextField->setEnabled(true);
    cells_->confirmKeyTextField->setEnabled(true);
    cells_->keyTextField->becomeFirstResponder();
}

long EnterPasswordViewController::numberOfRowsOfContent(platform::UITableView&, long section) {
    return section == 0 ? KeyConfirmationCells::kRowCount : 0;
}

std::shared_ptr<platform::UITableViewCell> EnterPasswordViewController::cellOfContent(
    platform::UITableView&, const platform::NSIndexPath& indexPath) {
    // The form has one section; others have no rows and so no cell.
    return indexPath.section == 0 ? cells_->cellAtRow(indexPath.row) : nullptr;
}

std::optional<std::string> EnterPasswordViewController::titleForFooterOfContent(platform::UITableView&,
                                                                                long section) {
    if (section != 0) return std::nullopt;
    return kFooter;
}

// An empty key is accepted whatever the confirmation holds. So "" with "abc" passes, "ab" with
// "ab" passes, and "ab" with "a" does not.
bool EnterPasswordViewController::passwordsAreGood() const {
    const auto& key = cells_->keyTextField->text();
    return key.empty() || key == cells_->confirmKeyTextField->text();
}

void EnterPasswordViewController::setLayoutSecurityForPassword(const std::string& text) {
    const int level = PasswordCheckerManager::securityLevelForPassword(text);
    const auto description = PasswordCheckerManager::securityLevelDescription(level);
    // A dash stands for an empty key and for a level without a description.
    cells_->securityLevel->setText(text.empty() || !description ? std::string("-")
                                                                 : platform::unicode::uppercase(*description));
    // A level without a colour leaves the label in the colour it had.
    if (const auto colour = PasswordCheckerManager::colorForSecurityLevel(level))
        cells_->securityLevel->setTextColor(*colour);
}

void EnterPasswordViewController::textDidChanged(platform::UITextField& field) {
    // Strength depends on the key alone, so typing in the confirmation field skips it; the button
    // below depends on both fields.
    if (&field == cells_->keyTextField.get()) setLayoutSecurityForPassword(field.text());
    confirmationButton_->setEnabled(passwordsAreGood() && !running_);
}

// Return starts the run when the keys agree. Otherwise it moves from the key field to the
// confirmation, and in the confirmation field it reports the mismatch. The result is false in each
// case, so the field's default handling of Return is not used.
bool EnterPasswordViewController::textFieldShouldReturn(platform::UITextField& field) {
    if (passwordsAreGood()) {
        start(true);
    } else if (&field == cells_->keyTextField.get()) {
        cells_->confirmKeyTextField->becomeFirstResponder();
    } else {
        auto alert = platform::UIAlertController::alertControllerWithTitle(
            platform::NSLocalizedString("Error"), platform::NSLocalizedString(kMismatchMessage),
            platform::UIAlertControllerStyle::Alert);
        alert->addAction(platform::UIAlertAction::actionWithTitle(platform::NSLocalizedString("OK"),
                                                                  platform::UIAlertActionStyle::Default));
        presentViewController(alert, true);
    }
    return false;
}

void EnterPasswordViewController::createAndSharePDF() { start(false); }

void EnterPasswordViewController::start(bool fromKeyboard) {
    // Return gets here even while the Next button is disabled, so both conditions are tested
    // again.
    if (running_ || !passwordsAreGood()) return;
    running_ = true;
    confirmationButton_->setEnabled(false);
    std::weak_ptr<EnterPasswordViewController> weak = sharedAs<EnterPasswordViewController>();
    // The work begins in the indicator's callback, so hud_ is set before the first progress report
    // can arrive. If the screen has gone by then, nothing is launched.
    util::displayHUDIndicatorWithText(platform::NSLocalizedString(kCreatingText),
                                      [weak, fromKeyboard](const std::shared_ptr<platform::UIProgressHUD>& hud) {
        auto me = weak.lock();
        if (!me) return;
        me->hud_ = hud;
        // Started from the keyboard, the run closes the keyboard and locks the fields;
        // viewDidAppear unlocks them. Started with Next, the fields are left as they are.
        if (fromKeyboard) {
            for (const auto& field : {me->cells_->keyTextField, me->cells_->confirmKeyTextField}) {
                field->resignFirstResponder();
                field->setEnabled(false);
            }
        }
        me->launchCreateAndSharePDF(
            [weak](double progress) {
                // hud_ is tested as well, because finished clears it and a later progress report
                // would find none.
                auto owner = weak.lock();
                if (owner && owner->hud_) owner->hud_->setProgress(static_cast<float>(progress));
            },
            [weak](bool success, std::optional<std::filesystem::path> file) {
                if (auto owner = weak.lock()) owner->finished(success, file);
            });
    });
}

void EnterPasswordViewController::launchCreateAndSharePDF(PDFGenerator::Progress update,
                                                          PDFGenerator::Completion completion) {
    // The key is read from the field at this moment and passed on as it is, even when empty.
    PDFGenerator::launchCreatePDF(cells_->keyTextField->text(), std::move(update), std::move(completion));
}

void EnterPasswordViewController::finished(bool success, const std::optional<std::filesystem::path>& file) {
    running_ = false;
    if (hud_) hud_->hide(false);
    hud_.reset();
    // Evaluated afresh, as the fields may have been edited during a run started with Next.
    confirmationButton_->setEnabled(passwordsAreGood());
    // Success without a file counts as a failure, since there would be nothing to share.
    if (!success || !file) {
        ErrorManagement::displayCriticalErrorMessage(std::string(PDFGenerator::kFailureMessage));
        return;
    }
    sharePDFatFileURL(*file);
}

void EnterPasswordViewController::sharePDFatFileURL(const std::filesystem::path& url) {
    auto board = platform::UIStoryboard::storyboardWithName(kBackupStoryboardName);
    auto delivery = board ? board->instantiateViewControllerWithIdentifier(kBackupDeliveryScene) : nullptr;
    // The scene is found by name, so the cast checks that it really is the delivery screen; a null
    // scene gives null here too.
    auto screen = std::dynamic_pointer_cast<ExportDeliveryScreen>(delivery);
    auto navigation = navigationController();
    if (!screen || !navigation) {
        // Nothing will deliver the file: it does not stay behind.
        std::error_code ec;
        // The error_code form does not throw, and a failed removal is ignored.
        std::filesystem::remove(url, ec);
        return;
    }
    exportedFile_ = url;
    // The file and the PDF flag are set before the push, so the screen has them when it comes up.
    screen->setBackupFileURL(url);
    screen->setIsPDFExport(true);
    navigation->pushViewController(delivery, true);
}

void EnterPasswordViewController::cancelButtonPressed() {
    view()->endEditing(true);
    // Inside a navigation controller the whole stack is dismissed; without one the screen
    // dismisses itself.
    if (auto navigation = navigationController()) {
        navigation->dismissViewControllerAnimated(true);
    } else {
        dismissViewControllerAnimated(true);
    }
}

// Takes its text from the same call as the height method below, so the view and its height agree;
// change the two together.
std::shared_ptr<platform::UIView> EnterPasswordViewController::tableViewViewForFooterInSection(platform::UITableView& tableView,
                                                                         long section) {
    const auto text = tableViewTitleForFooterInSection(tableView, section);
    return text ? MultilineFooter::view(*text) : nullptr;
}

double EnterPasswordViewController::tableViewHeightForFooterInSection(platform::UITableView& tableView, long section) {
    const auto text = tableViewTitleForFooterInSection(tableView, section);
    // A section without footer text leaves the height to the table.
    return text ? MultilineFooter::height(*text) : platform::UITableViewAutomaticDimension;
}

}  // namespace kestrin
