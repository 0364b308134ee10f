#include "ui/edit/NewItemImport.h"

#include "items/CategoryInteractionController.h"
#include "items/ItemICFactory.h"
#include "items/ItemInterationController.h"
#include "items/NSString+UTI.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIDocumentMenuViewController.h"
#include "platform/uikit/UIDocumentPickerViewController.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIPopoverPresentationController.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "store/EncFileManagement.h"
#include "ui/common/UIViewController+util.h"
#include "ui/edit/CategoryPickerTableViewController.h"
#include "ui/edit/CreateNewCardViewController.h"

namespace kestrin {

namespace {

NewItemImport::PhotoLibraryOpener& photoLibraryOpener() {
    static NewItemImport::PhotoLibraryOpener opener;
    return opener;
}

}  // namespace

void NewItemImport::setPhotoLibraryOpener(PhotoLibraryOpener opener) { photoLibraryOpener() = std::move(opener); }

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
    categoryChoiceActionBlock_ = std::move(continuation);
    menu->presentViewController(std::make_shared<platform::UINavigationController>(picker), true);
}

void NewItemImport::categoryPickerControllerDidSelectCategory(
    CategoryPickerTableViewController&, const std::shared_ptr<CategoryInteractionController>& category) {
    auto menu = menu_.lock();
    if (!menu) return;
    auto continuation = std::move(categoryChoiceActionBlock_);
    categoryChoiceActionBlock_ = nullptr;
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
    if (!needsCategoryChoice(menu->creationContext().catIC)) {
        processItemImportFromURL(url, {});
        return;
    }
    tempURLToImport_ = url;
    std::weak_ptr<NewItemImport> weak = shared_from_this();
    chooseCategory([weak](const std::shared_ptr<CategoryInteractionController>& category) {
        auto me = weak.lock();
        auto menu = me ? me->menu_.lock() : nullptr;
        if (!menu || !me->tempURLToImport_) return;
        auto context = menu->creationContext();
        context.catIC = category;
        menu->setCreationContext(context);
        me->processItemImportFromURL(*me->tempURLToImport_, {});
    });
}

void NewItemImport::processItemImportFromURL(const std::filesystem::path& url, std::function<void()> completion) {
    platform::assertMainQueue();
    auto menu = menu_.lock();
    if (!menu) return;
    const std::string name = url.filename().string();
    // The name becomes the item's file name: it must name one file, nothing else.
    if (name != EncFileManagement::safePathComponent(name) || !EncFileManagement::isSafePathComponent(name)) {
        DDLogError("A picked file whose name is no file name was refused");
        showRefusal();
        return;
    }
    std::weak_ptr<NewItemImport> weak = shared_from_this();
    const auto category = menu->creationContext().catIC;
    util::displayOnCurrentViewHUDIndicatorWithText(
        *menu, std::nullopt, [weak, url, name, category, completion](const std::shared_ptr<platform::UIProgressHUD>&) {
            auto me = weak.lock();
            auto menu = me ? me->menu_.lock() : nullptr;
            if (!menu) return;
            auto item = ItemICFactory::createNewItemICWithFileURL(url, name, category);
            if (item) {
                item->commitChangesWithChangeNotification(true);
                item->sendNotificationForItemToBeVisibleAnimated(true);
            }
            util::hideHUDIndicatorOnView(menu->view());
            if (completion) completion();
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

// ---- Photo library ----

void NewItemImport::openLibrary() {
    auto menu = menu_.lock();
    const auto& opener = photoLibraryOpener();
    if (!menu || !opener) {
        DDLogInfo("The photo library import is not available");
        return;
    }
    std::weak_ptr<CreateNewCardViewController> weakMenu = menu;
    std::weak_ptr<NewItemImport> weak = shared_from_this();
    imagePickerController_ = opener(menu, menu->creationContext(), [weakMenu, weak] {
        if (auto me = weak.lock()) me->imagePickerController_.reset();
        if (auto m = weakMenu.lock()) m->dismissViewControllerAnimated(true);
    });
}

}  // namespace kestrin
