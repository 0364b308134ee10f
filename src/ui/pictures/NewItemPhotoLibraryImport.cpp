/*
 * Carries one run of the photo-library import, from the access check to the closing of the picker.
 * install gives the new-item menu a function that makes an object of this class and starts
 * openLibrary at once; the access status then leads to the picker or to an alert. The picker
 * reports back through the two delegate methods, and only an import that completes runs finished_.
 * The menu is held weakly, so nothing is presented once it is gone, while picker_ marks that a
 * picker is still in use.
 */
#include "ui/pictures/NewItemPhotoLibraryImport.h"

#include "items/TextFormat.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSBundle.h"
#include "platform/media/PHPhotoLibrary.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/media/PHAssetPickerController.h"
#include "ui/pictures/ImportMediaManager.h"

namespace kestrin {

void NewItemPhotoLibraryImport::install() {
    NewItemImport::setPhotoLibraryOpener([](const std::shared_ptr<platform::UIViewController>& menu,
                                            const NewItemImport::CreationContext& context,
                                            std::function<void()> finished) -> std::shared_ptr<void> {
        // The object must live in a shared_ptr, because openLibrary and the delegate methods call
        // shared_from_this.
        auto import = std::make_shared<NewItemPhotoLibraryImport>(menu, context, std::move(finished));
        import->openLibrary();
        // The caller gets a share of the import as an opaque handle. The callbacks that wait for
        // an answer hold it weakly, so dropping the last share ends the run.
        return import;
    });
}

NewItemPhotoLibraryImport::NewItemPhotoLibraryImport(std::weak_ptr<platform::UIViewController> menu,
                                                     NewItemImport::CreationContext context,
                                                     std::function<void()> finished)
    : menu_(std::move(menu)), context_(std::move(context)), finished_(std::move(finished)) {}

void NewItemPhotoLibraryImport::openLibrary() {
    using platform::PHAuthorizationStatus;
    switch (platform::PHPhotoLibrary::authorizationStatus()) {
        case PHAuthorizationStatus::Denied:
            showPhotoLibraryAccessError();
            return;
        case PHAuthorizationStatus::Authorized:
            openLibraryPickerController();
            return;
        // With any other status the user is asked. The answer is moved to the main queue before it
        // touches the interface, and the weak pointer is checked only there, as the import may end
        // in between.
        default: {
            std::weak_ptr<NewItemPhotoLibraryImport> weak = shared_from_this();
            platform::PHPhotoLibrary::requestAuthorization([weak](PHAuthorizationStatus status) {
                platform::DispatchQueue::main()->async([weak, status] {
                    auto me = weak.lock();
                    if (!me) return;
                    if (status == PHAuthorizationStatus::Authorized)
                        me->openLibraryPickerController();
                    else
                        me->showPhotoLibraryAccessError();
                });
            });
        }
    }
}

void NewItemPhotoLibraryImport::openLibraryPickerController() {
    auto menu = menu_.lock();
    if (!menu) return;
    picker_ = std::make_shared<platform::PHAssetPickerController>();
    picker_->setDelegate(shared_from_this());
    picker_->setAllowsMultipleSelection(true);
    picker_->setMediaType(platform::PHAssetPickerController::MediaType::Any);
    picker_->setShowsNumberOfSelectedAssets(true);
    // A tablet shows the picker in a form sheet, which does not widen with the screen as a
    // full-screen picker does, so it keeps its own landscape column count of 4, where a phone gets
    // 7.
    const bool tablet = platform::UIDevice::currentDevice()->userInterfaceIdiom() == platform::UIUserInterfaceIdiom::Pad;
    picker_->setNumberOfColumnsInPortrait(kColumnsPortrait);
    picker_->setNumberOfColumnsInLandscape(tablet ? kColumnsLandscapeTablet : kColumnsLandscapePhone);
    // The picker's Cancel and Done live in a navigation bar of their own.
    auto navigation = std::make_shared<platform::UINavigationController>(picker_);
    if (tablet) {
        navigation->setModalPresentationStyle(platform::UIModalPresentationStyle::FormSheet);
        navigation->setModalTransitionStyle(platform::UIModalTransitionStyle::CoverVertical);
    }
    menu->presentViewController(navigation, true);
}

void NewItemPhotoLibraryImport::showPhotoLibraryAccessError() {
    auto menu = menu_.lock();
    if (!menu) return;
    const std::string message = TextFormat::fillFormat(platform::NSLocalizedString(kAccessMessage),
                                                       {platform::UIDevice::currentDevice()->model()});
    auto alert = platform::UIAlertController::alertControllerWithTitle(std::nullopt, message,
                                                                       platform::UIAlertControllerStyle::Alert);
    // The button that leads to the settings takes the Cancel style, of which UIKit allows one per
    // alert, so the plain "Cancel" button has the Default style.
    alert->addAction(platform::UIAlertAction::actionWithTitle(platform::NSLocalizedString("Cancel"),
                                                              platform::UIAlertActionStyle::Default, nullptr));
    alert->addAction(platform::UIAlertAction::actionWithTitle(
        platform::NSLocalizedString("Setting"), platform::UIAlertActionStyle::Cancel,
        [](platform::UIAlertAction&) { platform::UIApplication::sharedApplication()->openURL(kSettingsURL); }));
    menu->presentViewController(alert, true);
}

void NewItemPhotoLibraryImport::assetPickerControllerDidFinishPickingAssets(
    platform::PHAssetPickerController& picker, const std::vector<std::shared_ptr<platform::PHAsset>>& assets) {
    auto self = shared_from_this();
    // finished_ is not called here, nor on a cancel, so the caller learns only of an import that
    // took place. The closure holds self strongly to keep the import alive until the picker has
    // closed.
    if (assets.empty()) {
        // Nothing chosen: only the picker closes.
        picker.dismissViewControllerAnimated(true, [self] { self->picker_.reset(); });
        return;
    }
    std::weak_ptr<NewItemPhotoLibraryImport> weak = self;
    ImportMediaManager::importMediaAssets(context_.catIC, picker_, assets, [weak] {
        auto me = weak.lock();
        // picker_ is null once the picker has been closed, so an import that completes after that
        // neither dismisses again nor runs finished_.
        if (!me || !me->picker_) return;
        me->picker_->dismissViewControllerAnimated(true, [me] {
            // The picker is let go before finished_ runs, so the callback finds
            // imagePickerController() null.
            me->picker_.reset();
            if (me->finished_) me->finished_();
        });
    });
}

void NewItemPhotoLibraryImport::assetPickerControllerDidCancel(platform::PHAssetPickerController& picker) {
    auto self = shared_from_this();
    picker.dismissViewControllerAnimated(true, [self] { self->picker_.reset(); });
}

}  // namespace kestrin
