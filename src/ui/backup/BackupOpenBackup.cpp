/*
 * Asks for the key of a backup file and unpacks the file into the import store. The Next button
 * and the Return key both lead to unzipFilesInImportContext, which sets opening_ and shows
 * progress before unzipFiles does the work in two asynchronous steps. Every outcome of those steps
 * that finds the screen alive ends in opened, which clears opening_. From there a failure leads to
 * an alert and a new try, a success to the BackupImport screen or, on first launch, to a
 * notification.
 */
#include "ui/backup/BackupOpenBackup.h"

#include "backup/ImportExportUtil.h"
#include "ui/backup/BackupImport.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UIStoryboardSegue.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UITextField.h"
#include "store/ContextManagement.h"
#include "store/ContextObjectFactory.h"
#include "ui/backup/BackupPasswordRestore.h"
#include "ui/backup/BackupTransferStoryboard.h"
#include "ui/common/BackupStoryboardNames.h"
#include "ui/common/UIView+UTIL.h"
#include "ui/common/UIWindow+Utils.h"

namespace kestrin {

namespace {

// The caption starts at 15 and takes 100, so the key field starts at 115 and is 320 - 30 - 100 =
// 190 wide. It ends at 305, which leaves a margin of 15 on the right; the flexible width keeps
// that margin when the cell grows.
constexpr double kCellWidth = 320;
constexpr double kCaptionWidth = 100;

// The vault now open receives the backup's keys: the decoy vault's key file
// in a decoy session, never the main one.
std::shared_ptr<ContextObject> keyStore() {
    auto management = ContextManagement::sharedInstance();
    return management->fakeSafeState() ? management->availableFakeContext() : management->availableDefaultContext();
}

}  // namespace

// Also registers BackupImport, so that both ends of the restore segue exist once this call
// returns.
void BackupOpenBackup::registerScene() {
    platform::UIStoryboard::registerScene(kBackupStoryboardName, kStoryboardIdentifier, [](platform::UIStoryboard&) {
        return std::make_shared<BackupOpenBackup>();
    });
    BackupImport::registerScene();
    platform::UIStoryboard::registerSegue(kBackupStoryboardName, BackupTransferStoryboard::kRestoreBackupSegue,
                                          kStoryboardIdentifier, platform::UIStoryboardSegueKind::Show,
                                          BackupImport::kStoryboardIdentifier);
}

BackupOpenBackup::BackupOpenBackup() : AdvancedTableViewController(platform::UITableViewStyle::Grouped) {}

void BackupOpenBackup::viewDidLoad() {
    AdvancedTableViewController::viewDidLoad();
    removeTheProgressView();
    setTitle(std::string(kTitle));

    keyCell_ = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Default, std::string());
    keyCell_->setSelectionStyle(platform::UITableViewCellSelectionStyle::None);
    keyLabel_ = std::make_shared<platform::UILabel>(platform::CGRectMake(15, 0, kCaptionWidth, 44));
    keyLabel_->setText(std::string(kKeyCaption));
    keyCell_->contentView()->addSubview(keyLabel_);
    keyTextField_ = std::make_shared<platform::UITextField>(
        platform::CGRectMake(15 + kCaptionWidth, 7, kCellWidth - 30 - kCaptionWidth, 30));
    keyTextField_->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth);
    // The key is a secret: masked while typed.
    keyTextField_->setSecureTextEntry(true);
    keyTextField_->setAutocorrectionType(platform::UITextAutocorrectionType::No);
    keyTextField_->setAutocapitalizationType(platform::UITextAutocapitalizationType::None);
    keyTextField_->setReturnKeyType(platform::UIReturnKeyType::Go);
    // Routes the Return key to textFieldShouldReturn. sharedAs needs the controller to be owned by
    // a shared_ptr, as the scene factory above provides.
    keyTextField_->setDelegate(sharedAs<platform::UITextFieldDelegate>());
    std::weak_ptr<BackupOpenBackup> weakSelf = sharedAs<BackupOpenBackup>();
    // Runs on each edit, so the Next button follows the text as it is typed.
    keyTextField_->addTarget(nullptr, "textFieldValueChanged:", [weakSelf](platform::UIControl&) {
        if (auto self = weakSelf.lock()) self->textFieldValueChanged();
    }, platform::UIControlEventEditingChanged);
    keyCell_->contentView()->addSubview(keyTextField_);
    UTIL::translateView(keyCell_->contentView());

    nextButton_ = std::make_shared<platform::UIBarButtonItem>(platform::NSLocalizedString(kNextTitle),
                                                              platform::UIBarButtonItemStyle::Done);
    nextButton_->setTargetAction(weakSelf, "unzipFilesInImportContext", [weakSelf](platform::UIBarButtonItem&) {
        if (auto self = weakSelf.lock()) self->unzipFilesInImportContext();
    });
    navigationItem()->setRightBarButtonItem(nextButton_);
    // The field is still empty here, so Next starts out disabled. The call comes last because it
    // needs both the field and the button.
    refreshNextButtonStatus();
}

void BackupOpenBackup::viewDidAppear(bool animated) {
    AdvancedTableViewController::viewDidAppear(animated);
    // Leaves the keyboard down if the screen appears again while a backup is being opened.
    if (!opening_) keyTextField_->becomeFirstResponder();
}

void BackupOpenBackup::textFieldValueChanged() { refreshNextButtonStatus(); }

void BackupOpenBackup::refreshNextButtonStatus() {
    // Both pointers are empty until viewDidLoad has built the controls: without a button nothing
    // happens, without a field the button is disabled.
    if (nextButton_) nextButton_->setEnabled(keyTextField_ && !keyTextField_->text().empty());
}

// Return acts like the Next button. With an empty key it does nothing and gives false.
bool BackupOpenBackup::textFieldShouldReturn(platform::UITextField& field) {
    if (field.text().empty()) return false;
    unzipFilesInImportContext();
    return true;
}

void BackupOpenBackup::unzipFilesInImportContext() {
    platform::assertMainQueue();
    // Tapping Next and pressing Return in quick succession starts one run: the first call sets
    // opening_ and the second stops here. The flag stays set until opened is called.
    if (opening_ || !keyTextField_ || keyTextField_->text().empty()) return;
    opening_ = true;
    keyTextField_->resignFirstResponder();
    initProgressBar();
    std::weak_ptr<BackupOpenBackup> weakSelf = sharedAs<BackupOpenBackup>();
    // The delay lets the progress bar be drawn before the work starts.
    platform::DispatchQueue::main()->after(kOpenDelay, [weakSelf] {
        if (auto self = weakSelf.lock()) self->unzipFiles();
    });
}

// First obtains the import store, then restores the file into it. The key is read from the text
// field once the store is ready, and keyStore picks the receiving vault at that same moment. The
// cancel callback always answers false, so a started restore is not stopped from here.
void BackupOpenBackup::unzipFiles() {
    std::weak_ptr<BackupOpenBackup> weakSelf = sharedAs<BackupOpenBackup>();
    ContextObjectFactory::fileContextImportBackup([weakSelf](std::shared_ptr<ContextObject> importStore) {
        auto self = weakSelf.lock();
        if (!self) return;
        // Without a store there is nothing to restore into; going through opened removes the
        // progress bar and allows another try.
        if (!importStore) {
            self->opened(false);
            return;
        }
        ImportExportUtil::restoreBackupFromPath(
            self->fileToImport_, importStore, self->keyTextField_->text(), keyStore(), [] { return false; },
            [weakSelf](double progress) {
                if (auto again = weakSelf.lock()) again->setProgress(progress);
            },
            [weakSelf](bool ok, std::optional<std::string>) {
                if (auto again = weakSelf.lock()) again->opened(ok);
            });
    });
}

void BackupOpenBackup::opened(bool ok) {
    // Cleared before the result is examined, since a new attempt after a failure would otherwise
    // be turned away by the guard in unzipFilesInImportContext.
    opening_ = false;
    removeTheProgressView();
    if (!ok) {
        retry();
        return;
    }
    // In normal use the segue shows the contents screen, and prepareForSegue hands it the file.
    if (!isBackupForFirstLaunch_) {
        performSegueWithIdentifier(BackupTransferStoryboard::kRestoreBackupSegue, sharedAs<BackupOpenBackup>());
        return;
    }
    // On first launch no segue is performed: whoever observes the notification gets a dictionary
    // with the file path under kFileKey. The value is a local, so the address passed below holds
    // only until this method returns.
    const platform::Value::Dictionary file{{BackupPasswordRestore::kFileKey, platform::Value(fileToImport_.string())}};
    const platform::Value object(file);
    platform::NSNotificationCenter::defaultCenter().postNotificationName(
        BackupPasswordRestore::kFirstImportDidFinishNotification, &object, object);
}

// The entered key is left in the field, and the cursor goes back there once the alert is closed,
// so a typing slip can be corrected.
void BackupOpenBackup::retry() {
    std::weak_ptr<BackupOpenBackup> weakSelf = sharedAs<BackupOpenBackup>();
    auto alert = Utils::informationAlert(platform::NSLocalizedString(kNoticeTitle),
                                         platform::NSLocalizedString(kInvalidKeyMessage), [weakSelf] {
                                             if (auto self = weakSelf.lock()) self->keyTextField_->becomeFirstResponder();
                                         });
    presentViewController(alert, true);
}

// Has to set the file before the contents screen loads, because BackupImport reads its path in
// viewDidLoad. Other segues, and a destination of another type, are left untouched.
void BackupOpenBackup::prepareForSegue(platform::UIStoryboardSegue& segue, const platform::UISender&) {
    if (segue.identifier() != BackupTransferStoryboard::kRestoreBackupSegue) return;
    if (auto contents = std::dynamic_pointer_cast<BackupImport>(segue.destinationViewController()))
        contents->setFileToImport(fileToImport_);
}

}  // namespace kestrin
