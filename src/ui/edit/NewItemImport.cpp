/*
 * Turns a picked file, a camera photo or a recorded movie into a committed item, and hands the
 * photo library over to an installed opener. The steps are asynchronous: each picker reports back
 * through a delegate method or a block, which looks up the menu again through a weak pointer and
 * stops if it is gone. The menu's creation context carries the target category between steps, so a
 * category chosen on the way is written there before the item is made. Files are imported with the
 * menu still open, and camera results are made into items under a HUD after the picker has closed.
 */
#include "ui/edit/NewItemImport.h"

#include "items/CategoryInteractionController.h"
#include "items/ItemICFactory.h"
#include "items/ItemInterationController.h"
#include "items/FileItemIC.h"
#include "items/NSString+UTI.h"
#include "common/DeviceUtil.h"
#include "media/AVCaptureDevice+CameraAuthorization.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIWindow.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIDocumentMenuViewController.h"
#include "platform/uikit/UIDocumentPickerViewController.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIPopoverPresentationController.h"
#include "platform/uikit/UIProgressHUD.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "store/EncFileManagement.h"
#include "ui/common/UIViewController+util.h"
#include "ui/edit/CategoryPickerTableViewController.h"
#include "ui/edit/CreateNewCardViewController.h"

namespace kestrin {

namespace {

// One opener serves the whole process. It stays empty until setPhotoLibraryOpener is called, and
// openLibrary tests for that.
NewItemImport::PhotoLibraryOpener& photoLibraryOpener() {
    static NewItemImport::PhotoLibraryOpener opener;
    return opener;
}

}  // namespace

void NewItemImport::setPhotoLibraryOpener(PhotoLibraryOpener opener) { photoLibraryOpener() = std::move(opener); }

// A null category, an ordinary category or a smart view of another type returns false, and the
// import then uses the context's category as it stands. Only a smart view whose type is 2 leads to
// the question.
bool NewItemImport::needsCategoryChoice(const std::shared_ptr<CategoryInteractionController>& category) {
    return category && category->isSmartView() && category->smartViewType() == kAllItemsSmartViewType;
}

void NewItemImport::chooseCategory(
    std::function<void(const std::shared_ptr<CategoryInteractionController>&)> continuation) {
    auto menu = menu_.lock();
    if (!menu) return;
    auto picker = CategoryPickerTableViewController::pickerController();
    if (!picker) return;
    picker->setDelegate(std::static_pointer_cast<CategoryPickerTableViewControllerDelegate>(shared_from_this()));
    picker->setTitle(platform::NSLocalizedString(kPickCategoryTitle));
    // There is one slot for the pending continuation, so a new choice replaces an earlier one that
    // was never answered. It is filled only once a picker exists, so a failed creation leaves the
    // slot as it was.
    categoryChoiceActionBlock_ = std::move(continuation);
    menu->presentViewController(std::make_shared<platform::UINavigationController>(picker), true);
}

void NewItemImport::categoryPickerControllerDidSelectCategory(
    CategoryPickerTableViewController&, const std::shared_ptr<CategoryInteractionController>& category) {
    auto menu = menu_.lock();
    if (!menu) return;
    // The block is moved out and the slot emptied before anything else runs, so one choice runs it
    // at most once and the continuation is free to start another choice.
    auto continuation = std::move(categoryChoiceActionBlock_);
    categoryChoiceActionBlock_ = nullptr;
    // The continuation waits until the picker has gone, because it may present an alert or a HUD
    // on the menu, or close the menu itself.
    menu->dismissViewControllerAnimated(true, [continuation, category] {
        if (continuation) continuation(category);
    });
}

// ---- Files ----

void NewItemImport::openiCloudDrive(const platform::NSIndexPath& path) {
    auto menu = menu_.lock();
    if (!menu) return;
    auto providers = std::make_shared<platform::UIDocumentMenuViewController>(UTI::listOfSupportedUTIWithBackup(false),
                                                                              platform::UIDocumentPickerMode::Import);
    if (auto popover = providers->popoverPresentationController()) {
        if (auto cell = menu->tableView()->cellForRowAtIndexPath(path)) {
            popover->setSourceView(cell);
            popover->setSourceRect(cell->bounds());
        }
    }
    // The choice made in this menu arrives in documentMenuDidPickDocumentPicker, which presents
    // the actual document picker with this object as its delegate too.
    providers->setDelegate(shared_from_this());
    menu->presentViewController(providers, true);
}

void NewItemImport::documentMenuDidPickDocumentPicker(
    platform::UIDocumentMenuViewController&, const std::shared_ptr<platform::UIDocumentPickerViewController>& picker) {
    auto menu = menu_.lock();
    if (!menu || !picker) return;
    picker->setDelegate(shared_from_this());
    menu->presentViewController(picker, true);
}

void NewItemImport::documentPickerDidPickDocumentAtURL(platform::UIDocumentPickerViewController&,
                                                       const std::filesystem::path& url) {
    auto menu = menu_.lock();
    if (!menu) return;
    // With a usable category the import starts at once. Otherwise the file waits in
    // tempURLToImport_ until the category picker has answered.
    if (!needsCategoryChoice(menu->creationContext().catIC)) {
        processItemImportFromURL(url, {});
        return;
    }
    tempURLToImport_ = url;
    // The block is stored in a member of this same object, so a strong pointer in it would form a
    // cycle and keep the import alive for as long as the choice stays unanswered.
    std::weak_ptr<NewItemImport> weak = shared_from_this();
    chooseCategory([weak](const std::shared_ptr<CategoryInteractionController>& category) {
        auto me = weak.lock();
        auto menu = me ? me->menu_.lock() : nullptr;
        if (!menu || !me->tempURLToImport_) return;
        // The choice has to reach the menu's context first, since processItemImportFromURL takes
        // the category from there and not from a parameter.
        auto context = menu->creationContext();
        context.catIC = category;
        menu->setCreationContext(context);
        me->processItemImportFromURL(*me->tempURLToImport_, {});
    });
}

// Checks the name, then makes the item under a HUD on the menu. The completion may be empty; it
// runs once creation has been tried, whether or not an item came out of it, but not when the name
// is refused or the menu has gone.
void NewItemImport::processItemImportFromURL(const std::filesystem::path& url, std::function<void()> completion) {
    platform::assertMainQueue();
    auto menu = menu_.lock();
    if (!menu) return;
    // Only the last component is used: "/tmp/in/scan.pdf" gives "scan.pdf". The test below refuses
    // a name that cleaning would change, rather than importing it under a different one.
    const std::string name = url.filename().string();
    // The name becomes the item's file name: it must name one file, nothing else.
    if (name != EncFileManagement::safePathComponent(name) || !EncFileManagement::isSafePathComponent(name)) {
        DDLogError("A picked file whose name is no file name was refused");
        showRefusal();
        return;
    }
    std::weak_ptr<NewItemImport> weak = shared_from_this();
    // Read before the HUD appears, so the item goes to the category that was current when the
    // import began, even if the context changes before the block runs.
    const auto category = menu->creationContext().catIC;
    util::displayOnCurrentViewHUDIndicatorWithText(
        *menu, std::nullopt, [weak, url, name, category, completion](const std::shared_ptr<platform::UIProgressHUD>&) {
            auto me = weak.lock();
            auto menu = me ? me->menu_.lock() : nullptr;
            if (!menu) return;
            auto item = ItemICFactory().createNewItemICWithFileURL(url, name, category);
            if (item) {
                // The item is committed before the notification that asks for it to be visible, so
                // listeners are not pointed at an item that has yet to be stored.
                item->commitChangesWithChangeNotification(true);
                item->sendNotificationForItemToBeVisibleAnimated(true);
            }
            // The HUD is removed on success and on refusal alike, before the alert is presented or
            // the menu closes.
            util::hideHUDIndicatorOnView(menu->view());
            if (completion) completion();
            // A null item means the file was refused: the alert appears over the menu, which stays
            // open so another file can be picked.
            if (!item) {
                me->showRefusal();
                return;
            }
            menu->dismissViewControllerAnimated(true);
        });
}

void NewItemImport::showRefusal() {
    auto menu = menu_.lock();
    if (!menu) return;
    auto alert = platform::UIAlertController::alertControllerWithTitle(platform::NSLocalizedString(kRefusedTitle),
                                                                       platform::NSLocalizedString(kRefusedMessage),
                                                                       platform::UIAlertControllerStyle::Alert);
    alert->addAction(platform::UIAlertAction::actionWithTitle(platform::NSLocalizedString("OK"),
                                                              platform::UIAlertActionStyle::Default, nullptr));
    menu->presentViewController(alert, true);
}

// ---- Camera ----

void NewItemImport::openCamera() {
    // The answer about camera access may come after the user has left the menu, so the block holds
    // a weak pointer and does nothing if either object has gone.
    std::weak_ptr<NewItemImport> weak = shared_from_this();
    CameraAuthorization::manageCameraAuthorizationStatus([weak](bool granted) {
        auto me = weak.lock();
        auto menu = me ? me->menu_.lock() : nullptr;
        if (!menu) return;
        // Both the answer just received and the app's own check must allow the camera; if either
        // says no, the notice is shown and no picker is made.
        if (!granted || !DeviceUtil::isKestrinAuthorizedToAccessTheCamera()) {
            auto alert = platform::UIAlertController::alertControllerWithTitle(
                platform::NSLocalizedString(kNoticeTitle), platform::NSLocalizedString(kCameraAccessMessage),
                platform::UIAlertControllerStyle::Alert);
            alert->addAction(platform::UIAlertAction::actionWithTitle(platform::NSLocalizedString("OK"),
                                                                      platform::UIAlertActionStyle::Default, nullptr));
            menu->presentViewController(alert, true);
            return;
        }
        using Picker = platform::UIImagePickerController;
        auto picker = std::make_shared<Picker>();
        picker->setSourceType(Picker::SourceType::Camera);
        // Takes over each media type the camera offers, which is why the result handler has to
        // tell photos from movies.
        picker->setMediaTypes(Picker::availableMediaTypesForSourceType(Picker::SourceType::Camera));
        picker->setDelegate(std::static_pointer_cast<platform::UIImagePickerControllerDelegate>(me));
        menu->presentViewController(std::make_shared<platform::UINavigationController>(picker), true);
    });
}

void NewItemImport::imagePickerControllerDidFinishPickingMediaWithInfo(platform::UIImagePickerController&,
                                                                       const platform::UIImagePickerResult& info) {
    // An image result ends here even without an original image, in which case nothing is made.
    // Other media types count as a movie, provided they come with a file URL.
    if (info.mediaType == platform::kUTTypeImage) {
        if (info.originalImage) openEditTableForPicture(info.originalImage);
        return;
    }
    if (info.mediaURL) openEditTableForMovie(*info.mediaURL);
}

void NewItemImport::imagePickerControllerDidCancel(platform::UIImagePickerController&) {
    // Dismissing from the menu closes the picker presented over it; the menu itself stays open for
    // another choice.
    if (auto menu = menu_.lock()) menu->dismissViewControllerAnimated(true);
}

// The block must not be empty, as it is called without a test.
void NewItemImport::dismiss2LevelsWithCompletion(std::function<void()> block) {
    auto menu = menu_.lock();
    auto window = platform::UIApplication::sharedApplication()->keyWindow();
    auto root = window ? window->rootViewController() : nullptr;
    // The presenting controller stands in when there is no key window or it has no root. With
    // neither of them there is nothing to dismiss from, and the block is not run.
    if (!root && menu) root = menu->presentingViewController();
    if (!root) return;
    // Dismissing from the root takes down the whole stack above it in one step. The block is
    // started from the completion, so the HUD is not put on a screen that is still closing.
    root->dismissViewControllerAnimated(true, [block] {
        util::displayHUDIndicatorWithText(std::nullopt, [block](const std::shared_ptr<platform::UIProgressHUD>& hud) {
            block();
            // The HUD was shown without naming a view, so the view to clear is found through the
            // HUD's own superview.
            if (hud) util::hideHUDIndicatorOnView(hud->superview());
        });
    });
}

void NewItemImport::afterCategoryChoice(std::function<void()> block) {
    auto menu = menu_.lock();
    if (!menu) return;
    std::weak_ptr<NewItemImport> weak = shared_from_this();
    // The camera picker closes (the menu stays), then the category is asked.
    menu->dismissViewControllerAnimated(true, [weak, block] {
        auto me = weak.lock();
        if (!me) return;
        me->chooseCategory([weak, block](const std::shared_ptr<CategoryInteractionController>& category) {
            auto me = weak.lock();
            auto menu = me ? me->menu_.lock() : nullptr;
            if (!menu) return;
            // Stored before the block runs, because the blocks passed in read the category from
            // the menu's context when they are called.
            auto context = menu->creationContext();
            context.catIC = category;
            menu->setCreationContext(context);
            std::weak_ptr<CreateNewCardViewController> weakMenu = menu;
            util::displayHUDIndicatorWithText(std::nullopt, [block, weakMenu](const std::shared_ptr<platform::UIProgressHUD>& hud) {
                block();
                if (hud) util::hideHUDIndicatorOnView(hud->superview());
                // The menu closes last: the block looks the menu up through a weak pointer and
                // makes no item if it cannot find it.
                if (auto m = weakMenu.lock()) m->dismissViewControllerAnimated(true);
            });
        });
    });
}

void NewItemImport::openEditTableForPicture(const std::shared_ptr<platform::UIImage>& image) {
    auto menu = menu_.lock();
    if (!menu) return;
    std::weak_ptr<NewItemImport> weak = shared_from_this();
    // The work is put in a block because it runs only after screens have closed and perhaps a
    // category was chosen. It therefore reads the category when it runs, and holds the image
    // strongly so the picture is still there by then.
    auto make = [weak, image] {
        auto me = weak.lock();
        auto menu = me ? me->menu_.lock() : nullptr;
        if (!menu) return;
        auto item = ItemInterationController::createNewItemInterationControllerGenericIntoCatIC(menu->creationContext().catIC);
        if (!item) return;
        // One generated name serves as both the file name of the picture and the source of the
        // item's title, so the two agree.
        const std::string name = EncFileManagement::automaticFileNameForImage();
        item->setImageNamedForFileTypeDocSecondImage(name, image, nullptr);
        item->setTitleFromFilePath(name);
        item->commitChangesWithChangeNotification(true);
        item->sendNotificationForItemToBeVisibleAnimated(true);
    };
    if (needsCategoryChoice(menu->creationContext().catIC))
        afterCategoryChoice(make);
    else
        dismiss2LevelsWithCompletion(make);
}

void NewItemImport::openEditTableForMovie(const std::filesystem::path& recorded) {
    auto menu = menu_.lock();
    if (!menu) return;
    const std::string name = EncFileManagement::automaticFileNameForVideo();
    // The recording is moved, not copied, so no second plain file is left at the place where the
    // camera wrote it.
    const auto moved = EncFileManagement::dirTemp() / name;
    std::error_code error;
    std::filesystem::rename(recorded, moved, error);
    // A failed move is logged and ends the import before anything is pending; the menu stays as it
    // was.
    if (error) {
        DDLogError("The recorded movie could not be moved: {}", error.message());
        return;
    }
    // Replaces the mode with owner read and write (0600), which takes away access for group and
    // others while the movie waits in the temporary folder.
    std::filesystem::permissions(moved, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::replace, error);
    // Set only after the move has worked. From here the file belongs to this object, which removes
    // it after the item is made or, at the latest, in the destructor.
    pendingMovie_ = moved;
    std::weak_ptr<NewItemImport> weak = shared_from_this();
    auto make = [weak, name, moved] {
        auto me = weak.lock();
        auto menu = me ? me->menu_.lock() : nullptr;
        if (!menu) return;
        // The item is made from the file at the moved path, so that file must stay in place until
        // the commit below is done. A null item skips the commit but not the removal.
        auto item = FileItemIC::createNewFileItemICintoCatIC(menu->creationContext().catIC, name, moved);
        if (item) {
            item->setTitleFromFilePath(name);
            item->commitChangesWithChangeNotification(true);
            item->sendNotificationForItemToBeVisibleAnimated(true);
        }
        // The plain copy never outlives the import.
        me->removePendingMovie();
    };
    if (needsCategoryChoice(menu->creationContext().catIC))
        afterCategoryChoice(make);
    else
        dismiss2LevelsWithCompletion(make);
}

void NewItemImport::removePendingMovie() {
    // Calling this again is harmless: the path is reset after the first removal, so the destructor
    // finds nothing to do after a finished import. The error code overload keeps a failed removal
    // from throwing, which matters inside a destructor.
    if (!pendingMovie_) return;
    std::error_code error;
    std::filesystem::remove(*pendingMovie_, error);
    pendingMovie_.reset();
}

// ---- Photo library ----

void NewItemImport::openLibrary() {
    auto menu = menu_.lock();
    const auto& opener = photoLibraryOpener();
    // Without an installed opener, or once the menu has gone, the request is only logged and
    // nothing opens.
    if (!menu || !opener) {
        DDLogInfo("The photo library import is not available");
        return;
    }
    std::weak_ptr<CreateNewCardViewController> weakMenu = menu;
    std::weak_ptr<NewItemImport> weak = shared_from_this();
    // The returned object is held only to keep the picker's state alive; its type is unknown here.
    // The callback uses weak pointers, since that state may itself hold the callback and a strong
    // one would then keep this import alive. It releases the state before it closes the menu.
    imagePickerController_ = opener(menu, menu->creationContext(), [weakMenu, weak] {
        if (auto me = weak.lock()) me->imagePickerController_.reset();
        if (auto m = weakMenu.lock()) m->dismissViewControllerAnimated(true);
    });
}

}  // namespace kestrin
