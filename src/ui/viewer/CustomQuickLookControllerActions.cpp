// The actions of the viewer on the item of its current page: the action
// sheet, the slideshow, the favourite flag, "Open in...", "Share" and the
// quick actions of a peek.
#include <algorithm>
#include <cctype>

#include "common/SystemVersionManager.h"
#include "items/ItemInterationController.h"
#include "ui/viewer/CustomQuickLookController.h"
#include "ui/viewer/CustomQuickLookDetailViewController.h"
#include "ui/viewer/ScanCardDetailController.h"
#include "ZMExtensions/UIWindow+Extensions.h"
#include "platform/dispatch/NSTimer.h"
#include "platform/foundation/NSBundle.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UIActivityViewController.h"
#include "ui/common/ItemShareSheet.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIDocumentInteractionController.h"
#include "platform/uikit/UIPreviewAction.h"
#include "store/ErrorManagement.h"

namespace kestrin {

namespace {

using platform::NSLocalizedString;
using platform::UIAlertAction;
using platform::UIAlertActionStyle;

// The function-local static is built on first use, so a screen can register its provider from any
// start-up code without depending on initialisation order. Returning a reference lets the setter
// and the readers share one slot, which tests false until something is registered.
CustomQuickLookController::InfoControllerProvider& infoControllerProvider() {
    static CustomQuickLookController::InfoControllerProvider provider;
    return provider;
}

CustomQuickLookController::PeekMoreActionsProvider& peekMoreActionsProvider() {
    static CustomQuickLookController::PeekMoreActionsProvider provider;
    return provider;
}

}  // namespace

// Replaces the earlier provider. Sheets test the slot while they are being built, so passing an
// empty function removes "Show info" from the next sheet on.
void CustomQuickLookController::setInfoControllerProvider(InfoControllerProvider provider) {
    infoControllerProvider() = std::move(provider);
}

void CustomQuickLookController::setPeekMoreActionsProvider(PeekMoreActionsProvider provider) {
    peekMoreActionsProvider() = std::move(provider);
}

void CustomQuickLookController::actionButtonPressed() {
    auto item = currentItem();
    if (!item) return;
    auto sheet = platform::UIAlertController::alertControllerWithTitle(
        NSLocalizedString("Select the action you want to perform"), std::nullopt,
        platform::UIAlertControllerStyle::ActionSheet);
    // The sheet keeps its handlers, so they hold the viewer weakly and do nothing once it is gone.
    std::weak_ptr<CustomQuickLookController> weak = self();
    // Titles are passed as localisation keys and translated here. The handler copies `f` and
    // `weak` because it runs after this method has returned; `add` itself borrows locals by
    // reference and must not outlive the call. A null `f`, as for "Cancel", gives an action that
    // only closes the sheet.
    auto add = [&](const std::string& title, UIAlertActionStyle style, std::function<void(CustomQuickLookController&)> f) {
        sheet->addAction(UIAlertAction::actionWithTitle(NSLocalizedString(title), style, [weak, f](UIAlertAction&) {
            auto me = weak.lock();
            if (me && f) f(*me);
        }));
    };
    add("Start slideshow", UIAlertActionStyle::Default, [](CustomQuickLookController& me) { me.startSlideshow(); });
    if (item->hasFileDocument2()) {
        // Holds the item the sheet was opened for, so a page change in the meantime does not
        // redirect the action. The side is read at the tap: a card showing its front is set to
        // "backSide", and the reverse.
        add("Show the other side", UIAlertActionStyle::Default, [item](CustomQuickLookController&) {
            item->setCardSide(item->isFrontCardSide() ? "backSide" : "frontSide");
            platform::Error error;
            if (!item->commitChangesWithChangeNotification(true, &error)) {
                ErrorManagement::displayCriticalError(error, "save DB");
            }
        });
    }
    add("Share", UIAlertActionStyle::Default, [](CustomQuickLookController& me) { me.share(); });
    add("Open in...", UIAlertActionStyle::Default, [](CustomQuickLookController& me) { me.openIn(); });
    add(item->isFavorite() ? "Remove from Favorites" : "Add to Favorites", UIAlertActionStyle::Default,
        [](CustomQuickLookController& me) { me.toggleFavorite(); });
    if (infoControllerProvider()) {
        add("Show info", UIAlertActionStyle::Default,
            [item](CustomQuickLookController& me) { me.showInfoForItem(item); });
    }
    add("Delete", UIAlertActionStyle::Destructive, [item](CustomQuickLookController& me) {
        // The viewer closes first; the item is deleted once it has.
        me.closeWithCompletion([item] {
            // The completion captures the item alone, so it does not need the viewer to be alive
            // by the time it runs.
            item->deleteItem();
            platform::Error error;
            if (!item->commitChangesWithChangeNotification(true, &error)) {
                ErrorManagement::displayCriticalError(error, "save DB");
            }
        });
    });
    add("Cancel", UIAlertActionStyle::Cancel, nullptr);
    presentViewController(sheet, true);
}

void CustomQuickLookController::showInfoForItem(const std::shared_ptr<ItemInterationController>& item) {
    // A null item, an unregistered provider and a provider that returns null all end up as a null
    // `info`, and nothing is presented.
    auto info = item && infoControllerProvider() ? infoControllerProvider()(item) : nullptr;
    if (!info) return;
    if (SystemVersionManager::isIpad()) {
        info->setModalPresentationStyle(platform::UIModalPresentationStyle::FormSheet);
        info->setModalTransitionStyle(platform::UIModalTransitionStyle::CrossDissolve);
    } else {
        info->setModalPresentationStyle(platform::UIModalPresentationStyle::FullScreen);
        info->setModalTransitionStyle(platform::UIModalTransitionStyle::CoverVertical);
    }
    presentViewController(info, true);
}

// ---- Slideshow ----

void CustomQuickLookController::startSlideshow() {
    // Dropping the old timer first keeps a second start from leaving two repeating timers, which
    // would turn two pages per interval.
    stopSlideshow();
    std::weak_ptr<CustomQuickLookController> weak = self();
    // The run loop keeps a scheduled timer alive, so the block holds the viewer weakly. The first
    // step comes after a full interval: started on page 3, the show asks for page 4 at 4 s and
    // page 5 at 8 s.
    timer_ = platform::NSTimer::scheduledTimerWithTimeInterval(kSlideshowInterval, true, [weak](platform::NSTimer&) {
        if (auto me = weak.lock()) me->nextPageIfNotInVideo();
    });
    // Only starting changes the mode; stopSlideshow() leaves full screen as it is.
    setFullScreen(true);
}

bool CustomQuickLookController::isSlideshowRunning() const { return timer_ && timer_->isValid(); }

void CustomQuickLookController::stopSlideshow() {
    // Invalidating is what ends the ticks; releasing the pointer alone would leave the run loop's
    // timer firing. Calling this with no timer does nothing.
    if (timer_) timer_->invalidate();
    timer_.reset();
}

void CustomQuickLookController::nextPageIfNotInVideo() {
    // A playing video is recognised by the play button's title, so the code that sets that title
    // must use the same localised "Pause" key. The timer keeps running meanwhile: with a video
    // playing from 3 s to 10 s, the ticks at 4 s and 8 s are skipped and the one at 12 s moves on.
    if (playButton_ && playButton_->title() == NSLocalizedString("Pause")) return;
    nextItemBarButtonPressed();
}

// ---- Favourite ----

void CustomQuickLookController::toggleFavorite() {
    // Takes the page that is current when this runs, unlike the sheet's actions that captured
    // their item.
    auto item = currentItem();
    if (!item) return;
    item->setFavorite(!item->isFavorite());
    platform::Error error;
    if (!item->commitChangesWithChangeNotification(true, &error)) {
        ErrorManagement::displayCriticalError(error, "save DB");
    }
}

// ---- Open in and share ----

void CustomQuickLookController::showAlert(const std::string& title, const std::string& message) {
    auto alert = platform::UIAlertController::alertControllerWithTitle(NSLocalizedString(title),
                                                                       NSLocalizedString(message),
                                                                       platform::UIAlertControllerStyle::Alert);
    alert->addAction(UIAlertAction::actionWithTitle(NSLocalizedString("OK"), UIAlertActionStyle::Cancel, nullptr));
    presentViewController(alert, true);
}

void CustomQuickLookController::openIn() {
    auto item = currentItem();
    // No current item and a failed decryption both leave `copy` empty and lead to the same alert.
    auto copy = item ? item->fileNotEncryptedOnDisk(false) : std::nullopt;
    if (!copy) {
        showAlert("Open in...", "This document could not be decrypted, so it cannot be opened in another app.");
        return;
    }
    // Kept in a member because the platform does not retain this controller while its menu is up.
    documentInteractionController_ = platform::UIDocumentInteractionController::interactionControllerWithURL(*copy);
    documentInteractionController_->setDelegate(self());
    // Recorded before the menu is shown, so the dismissal callback can find whose copy to remove.
    openInItem_ = item;
    if (!documentInteractionController_->presentOptionsMenuFromBarButtonItem(actionButton_, true)) {
        // No menu came up: nothing holds the copy any more.
        item->clearFileNotEncryptedOnDiskIfNecessary();
        documentInteractionController_.reset();
        openInItem_.reset();
    }
}

void CustomQuickLookController::documentInteractionControllerDidDismissOpenInMenu(
    platform::UIDocumentInteractionController& menu) {
    // Both kinds of menu share one clean-up. Running it twice is harmless, since the first run
    // empties `openInItem_`.
    documentInteractionControllerDidDismissOptionsMenu(menu);
}

void CustomQuickLookController::documentInteractionControllerDidDismissOptionsMenu(
    platform::UIDocumentInteractionController&) {
    // The other app has its own copy by now: ours goes.
    if (auto item = openInItem_.lock()) item->clearFileNotEncryptedOnDiskIfNecessary();
    openInItem_.reset();
    // Comes last because it may release the very controller that is making this call.
    documentInteractionController_.reset();
}

void CustomQuickLookController::share() {
    auto item = currentItem();
    if (!item) return;
    auto sheet = ItemShareSheet::sheetForItems({item}, sharedAs<CustomQuickLookController>());
    presentViewController(sheet, true);
}

// ---- Peek ----

std::vector<std::shared_ptr<platform::UIPreviewAction>> CustomQuickLookController::previewActionItems() {
    std::vector<std::shared_ptr<platform::UIPreviewAction>> actions;
    auto item = currentItem();
    if (!item) return actions;
    using platform::UIPreviewAction;
    using platform::UIPreviewActionStyle;
    // The peek may be gone when an action runs: each holds the item itself.
    actions.push_back(UIPreviewAction::actionWithTitle(
        NSLocalizedString("Share"), UIPreviewActionStyle::Default,
        [item](UIPreviewAction&, const std::shared_ptr<platform::UIViewController>&) {
            // Looked up when the action runs, since the peeked viewer may no longer be on screen
            // to present anything.
            auto top = zm::topViewController();
            if (!top) return;
            top->presentViewController(ItemShareSheet::sheetForItems({item}, top), true);
        }));
    // The title is fixed when the list is built, while the handler flips the flag as it stands at
    // the tap. It repeats the steps of toggleFavorite() because that one needs a live viewer.
    actions.push_back(UIPreviewAction::actionWithTitle(
        NSLocalizedString(item->isFavorite() ? "Remove from Favorites" : "Add to Favorites"),
        UIPreviewActionStyle::Default, [item](UIPreviewAction&, const std::shared_ptr<platform::UIViewController>&) {
            item->setFavorite(!item->isFavorite());
            platform::Error error;
            if (!item->commitChangesWithChangeNotification(true, &error))
                ErrorManagement::displayCriticalError(error, "save DB");
        }));
    // A provider may return null for an item, in which case no group is added.
    if (peekMoreActionsProvider())
        if (auto group = peekMoreActionsProvider()(item)) actions.push_back(std::move(group));
    return actions;
}

bool CustomQuickLookController::canOpenInSafari(const std::string& url) {
    const auto colon = url.find(':');
    if (colon == std::string::npos) return false;
    std::string scheme = url.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return (scheme == "http" || scheme == "https") && url.compare(colon, 3, "://") == 0 && url.size() > colon + 3;
}

}  // namespace kestrin
