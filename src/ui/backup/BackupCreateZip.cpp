/*
 * Takes a backup key typed twice, has the backup written with it and moves on to the delivery
 * screen. Each edit goes through textDidChanged, which decides whether the confirmation button is
 * enabled; the button and the return key both lead to startEncryptBackup. That locks the input,
 * shows the progress bar and, after a short delay, calls encryptBackup, whose result arrives in
 * writerFinished. On success the file's path is stored before the segue runs, because
 * prepareForSegue reads it from there. running_ spans the whole time from the start until
 * writerFinished and blocks a second run.
 */
#include "ui/backup/BackupCreateZip.h"

#include "backup/ImportExportUtil.h"
#include "browser/PasswordCheckerManager.h"
#include "ui/common/KeyConfirmationCells.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/UnicodeText.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIStoryboardSegue.h"
#include "ui/common/MultilineFooter.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITextField.h"
#include "store/ErrorManagement.h"
#include "media/ExportDeliveryScreen.h"
#include "ZMExtensions/UIWindow+Extensions.h"
#include "ui/common/AppearanceManager.h"

namespace kestrin {

// The cells are made here and not in viewDidLoad, so the field accessors work before the view is
// loaded.
BackupCreateZip::BackupCreateZip()
    : AdvancedTableViewController(platform::UITableViewStyle::Grouped), cells_(std::make_unique<KeyConfirmationCells>()) {}

// Defined here because the header only forward-declares KeyConfirmationCells, and unique_ptr needs
// the complete type to delete it.
BackupCreateZip::~BackupCreateZip() = default;

std::shared_ptr<platform::UITextField> BackupCreateZip::keyTextField() const { return cells_->keyTextField; }
std::shared_ptr<platform::UITextField> BackupCreateZip::confirmKeyTextField() const {
    return cells_->confirmKeyTextField;
}
std::shared_ptr<platform::UILabel> BackupCreateZip::securityLevel() const { return cells_->securityLevel; }

void BackupCreateZip::viewDidLoad() {
    AdvancedTableViewController::viewDidLoad();
    setTitle(std::string("Backup key"));
    std::weak_ptr<BackupCreateZip> weak = sharedAs<BackupCreateZip>();
    confirmationButton_ = std::make_shared<platform::UIBarButtonItem>(
        platform::NSLocalizedString(kConfirmationTitle), platform::UIBarButtonItemStyle::Done);
    confirmationButton_->setTargetAction(weak, "startEncryptBackup", [weak](platform::UIBarButtonItem&) {
        if (auto me = weak.lock()) me->startEncryptBackup();
    });
    // Both fields are empty at first, and an empty key is never accepted.
    confirmationButton_->setEnabled(false);
    navigationItem()->setRightBarButtonItem(confirmationButton_);

    cells_->keyTitleLabel->setText(platform::NSLocalizedString("Key:"));
    cells_->confirmKeyTitleLabel->setText(platform::NSLocalizedString("Confirm:"));
    cells_->keyTextField->setPlaceholder(platform::NSLocalizedString("Enter Key"));
    cells_->confirmKeyTextField->setPlaceholder(platform::NSLocalizedString("Enter Confirmation Key"));
    cells_->securityLevelTitle->setText(platform::unicode::uppercase(platform::NSLocalizedString("Security")));
    cells_->securityLevel->setText("-");
    const auto tint = AppearanceManager::sharedInstance()->mainTintColor();
    cells_->keyTitleLabel->setTextColor(tint);
    cells_->confirmKeyTitleLabel->setTextColor(tint);
    for (const auto& field : {cells_->keyTextField, cells_->confirmKeyTextField}) {
        field->setDelegate(sharedAs<platform::UITextFieldDelegate>());
        // The field stores this closure itself, so holding it strongly would make the field keep
        // itself alive.
        std::weak_ptr<platform::UITextField> weakField = field;
        field->addTarget(weak, "textDidChanged:", [weak, weakField](platform::UIControl&) {
            auto me = weak.lock();
            auto changed = weakField.lock();
            if (me && changed) me->textDidChanged(*changed);
        }, platform::UIControlEventEditingChanged);
    }
    initNavigationBarButtons();
    navigationItem()->setLeftBarButtonItem(nullptr);
}

void BackupCreateZip::viewWillAppear(bool animated) {
    AdvancedTableViewController::viewWillAppear(animated);
    // The table's width is taken here, on every appearance, and not while loading, so the cells
    // follow the width the table has now.
    if (auto table = tableView()) cells_->layoutToWidth(table->bounds().size.width);
}

void BackupCreateZip::viewDidAppear(bool animated) {
    AdvancedTableViewController::viewDidAppear(animated);
    // Coming back into view during a run must not unlock the fields, as the key has to stay
    // unchanged until the writer has taken it. Outside a run this is the place where fields locked
    // by startEncryptBackup are opened again.
    if (running_) return;
    setFieldsEnabled(true);
    cells_->keyTextField->becomeFirstResponder();
}

void BackupCreateZip::viewWillDisappear(bool animated) {
    AdvancedTableViewController::viewWillDisappear(animated);
    view()->endEditing(true);
}

long BackupCreateZip::numberOfRowsOfContent(platform::UITableView&, long section) {
    return section == 0 ? KeyConfirmationCells::kRowCount : 0;
}

std::shared_ptr<platform::UITableViewCell> BackupCreateZip::cellOfContent(platform::UITableView&,
                                                                          const platform::NSIndexPath& indexPath) {
    return indexPath.section == 0 ? cells_->cellAtRow(indexPath.row) : nullptr;
}

std::optional<std::string> BackupCreateZip::titleForFooterOfContent(platform::UITableView&, long section) {
    if (section != 0) return std::nullopt;
    return kFooter;
}

// The comparison is exact, so "abc" and "abc " with a trailing space don't match. Two empty fields
// are equal but still refused by the first test.
bool BackupCreateZip::passwordsAreGood() const {
    const auto& key = cells_->keyTextField->text();
    return !key.empty() && key == cells_->confirmKeyTextField->text();
}

// An empty text, or a level without a description, shows "-". When the level has no colour the
// label keeps the one it had.
void BackupCreateZip::setLayoutSecurityForPassword(const std::string& text) {
    const int level = PasswordCheckerManager::securityLevelForPassword(text);
    const auto description = PasswordCheckerManager::securityLevelDescription(level);
    cells_->securityLevel->setText(text.empty() || !description ? std::string("-")
                                                                 : platform::unicode::uppercase(*description));
    if (const auto colour = PasswordCheckerManager::colorForSecurityLevel(level))
        cells_->securityLevel->setTextColor(*colour);
}

// Strength follows the key field only, while the button is judged again after an edit in either
// field. With key "abcd" and confirmation "abc" it is disabled; typing the missing "d" enables it.
void BackupCreateZip::textDidChanged(platform::UITextField& field) {
    if (&field == cells_->keyTextField.get()) setLayoutSecurityForPassword(field.text());
    view()->setNeedsLayout();
    confirmationButton_->setEnabled(passwordsAreGood());
}

bool BackupCreateZip::textFieldShouldReturn(platform::UITextField& field) {
    // Matching keys start the run from whichever field return was pressed in. Otherwise return in
    // the key field moves on to the confirmation without complaint, since that may simply not be
    // typed yet, and only return in the confirmation field reports the mismatch.
    if (passwordsAreGood()) {
        startEncryptBackup();
        return true;
    }
    if (&field == cells_->keyTextField.get()) {
        cells_->confirmKeyTextField->becomeFirstResponder();
    } else {
        auto alert = platform::UIAlertController::alertControllerWithTitle(
            platform::NSLocalizedString(kMismatchTitle), platform::NSLocalizedString(kMismatchMessage),
            platform::UIAlertControllerStyle::Alert);
        alert->addAction(platform::UIAlertAction::actionWithTitle(platform::NSLocalizedString("OK"),
                                                                  platform::UIAlertActionStyle::Default));
        // Shown from the topmost controller; if there is none, the alert is skipped.
        if (auto top = zm::topViewController()) top->presentViewController(alert, true);
    }
    return false;
}

void BackupCreateZip::setFieldsEnabled(bool enabled) {
    cells_->keyTextField->setEnabled(enabled);
    cells_->confirmKeyTextField->setEnabled(enabled);
}

void BackupCreateZip::startEncryptBackup() {
    // Tested again here because the method is public and can be called while the button is
    // disabled.
    if (running_ || !passwordsAreGood()) return;
    // Set before the delay, so a second call within those 0.4 seconds returns at the guard above.
    running_ = true;
    initProgressBar();
    cells_->keyTextField->resignFirstResponder();
    cells_->confirmKeyTextField->resignFirstResponder();
    setFieldsEnabled(false);
    confirmationButton_->setEnabled(false);
    std::weak_ptr<BackupCreateZip> weak = sharedAs<BackupCreateZip>();
    // Returning to the main queue lets the progress bar be drawn before the work begins. If the
    // screen is released during the wait, no backup is started.
    platform::DispatchQueue::main()->after(kStartDelay, [weak] {
        if (auto me = weak.lock()) me->encryptBackup();
    });
}

void BackupCreateZip::encryptBackup() {
    // Takes Cancel away while the writer runs; writerFinished puts it back through
    // initNavigationBarButtons.
    navigationItem()->setLeftBarButtonItem(nullptr);
    std::weak_ptr<BackupCreateZip> weak = sharedAs<BackupCreateZip>();
    // The key is read from the field only now, after the delay, which is why startEncryptBackup
    // disables both fields first. The callbacks hold the screen weakly, so progress and result are
    // dropped if it has gone.
    ImportExportUtil::createCrossPlateformBackupWithUserPassword(
        cells_->keyTextField->text(), selectedCatICsIDs_, [] { return false; },
        [weak](double progress) {
            if (auto me = weak.lock()) me->setProgress(progress);
        },
        [weak](bool success, std::optional<std::string> path) {
            if (auto me = weak.lock()) me->writerFinished(success, path);
        });
}

// Clears the running state and the progress bar for both outcomes before looking at the result.
// Success without a path counts as failure, because there would be no file to deliver. Failure
// also forgets the path of an earlier run, so an old file can't be taken for the new one.
void BackupCreateZip::writerFinished(bool success, const std::optional<std::string>& path) {
    running_ = false;
    removeTheProgressView();
    initNavigationBarButtons();
    if (success && path) {
        zipFilePath_ = std::filesystem::path(*path);
        performSegueWithIdentifier(kExportBackupSegue, {});
        return;
    }
    // The fields stay disabled until the screen is shown again.
    zipFilePath_.reset();
    ErrorManagement::displayCriticalErrorMessage(std::string(kWriterFailure));
}

// Adds Cancel only when this screen is the root of its navigation controller. When it was pushed,
// the left item is not touched, as the navigation bar offers its own way back.
void BackupCreateZip::initNavigationBarButtons() {
    const auto navigation = navigationController();
    const bool first = navigation && !navigation->viewControllers().empty() &&
                       navigation->viewControllers().front().get() == this;
    if (!first) return;
    std::weak_ptr<BackupCreateZip> weak = sharedAs<BackupCreateZip>();
    auto cancel = std::make_shared<platform::UIBarButtonItem>(platform::UIBarButtonSystemItem::Cancel);
    cancel->setTargetAction(weak, "cancelButtonPressed", [weak](platform::UIBarButtonItem&) {
        if (auto me = weak.lock()) me->cancelButtonPressed();
    });
    navigationItem()->setLeftBarButtonItem(cancel);
}

void BackupCreateZip::cancelButtonPressed() { dismissViewControllerAnimated(true); }

// Other destinations are left alone, and without a stored path the delivery screen gets no file.
void BackupCreateZip::prepareForSegue(platform::UIStoryboardSegue& segue, const platform::UISender& sender) {
    AdvancedTableViewController::prepareForSegue(segue, sender);
    if (auto delivery = std::dynamic_pointer_cast<ExportDeliveryScreen>(segue.destinationViewController())) {
        if (zipFilePath_) delivery->setBackupFileURL(*zipFilePath_);
    }
}

// View and height both start from the same title, so they have to be changed together; otherwise
// the text could be cut off or leave a gap.
std::shared_ptr<platform::UIView> BackupCreateZip::tableViewViewForFooterInSection(platform::UITableView& tableView,
                                                                         long section) {
    const auto text = tableViewTitleForFooterInSection(tableView, section);
    return text ? MultilineFooter::view(*text) : nullptr;
}

double BackupCreateZip::tableViewHeightForFooterInSection(platform::UITableView& tableView, long section) {
    const auto text = tableViewTitleForFooterInSection(tableView, section);
    // A section without footer text falls back to the table's automatic height, matching the null
    // view above.
    return text ? MultilineFooter::height(*text) : platform::UITableViewAutomaticDimension;
}

}  // namespace kestrin
