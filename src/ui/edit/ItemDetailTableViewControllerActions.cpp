// The action rows of the item detail and what each does with the item as a
// whole: the browser, the other side, the viewer, "Open in...", the
// background, sharing, the favourite flag, and the copy, move and delete flows.
// The screen only asks the item model; every change goes through the item's
// controller or the chosen category's.

#include <algorithm>

#include "common/DeviceUtil.h"
#include "common/NSString+util.h"
#include "items/CategoryInteractionController.h"
#include "items/ContextManagement+InteractionControllers.h"
#include "items/CurrentCategoryManager.h"
#include "items/DocumentType.h"
#include "items/ItemInterationController.h"
#include "store/ContextObject+FileChanges.h"
#include "ui/viewer/CustomQuickLookController.h"
#include "platform/foundation/NSBundle.h"
#include "platform/graphics/UIColor.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UIActivityViewController.h"
#include "ui/common/ItemShareSheet.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIDocumentInteractionController.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIPopoverPresentationController.h"
#include "platform/uikit/UIPreviewActionGroup.h"
#include "platform/uikit/UIProgressHUD.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UITableView.h"
#include "settings/PasteBaordManager.h"
#include "settings/UIFont+kestrin.h"
#include "store/ContextManagement.h"
#include "store/ErrorManagement.h"
#include "store/ITEM.h"
#include "ui/common/AppearanceManager.h"
#include "ui/common/UIViewController+util.h"
#include "ui/common/UIWindow+Utils.h"
#include "ui/edit/BackgroundSelector.h"
#include "ui/edit/CategoryPickerTableViewController.h"
#include "ui/edit/ItemCategoryTransfer.h"
#include "ui/edit/ItemPeekMoreActions.h"
#include "ui/edit/ItemDetailTableViewController.h"
#include "ui/edit/ItemReadModeAction.h"
#include "ui/edit/PrivateBrowserScreen.h"

namespace kestrin {

namespace {

using platform::NSLocalizedString;
using platform::UIAlertAction;
using platform::UIAlertActionStyle;

// Side names handed to setCardSide. showOtherSide writes the one opposite to the side the item is
// showing, and that choice is saved with the item.
constexpr const char* kFrontSide = "frontSide";
constexpr const char* kBackSide = "backSide";
constexpr double kFlipDuration = 0.4;
// The platform's flip from the right, beside the flip from the left it names.
constexpr platform::UIViewAnimationOptions kFlipFromRight = 2 << 20;
// Domain and code of the fallback error that proceedToItemDeletion builds when a deletion fails
// without a description of its own.
constexpr const char* kActionsErrorDomain = "ItemDetailActions";
constexpr long kActionsImportFailed = 1;
constexpr const char* kActionsSaveContext = "save DB";
// Shared on purpose: itemActions titles the row with it and fillActionCell recognises the row by
// the same localized text. With two separate literals, a change to one would leave the menu
// without its origin view.
constexpr const char* kOpenInTitle = "Open in...";

// Points a controller's popover at a view. Without an anchor, or when the controller has no
// popover, it changes nothing, so callers may pass the null that an off-screen cell gives.
void anchorOn(platform::UIViewController& controller, const std::shared_ptr<platform::UIView>& anchor) {
    if (!anchor) return;
    auto popover = controller.popoverPresentationController();
    if (!popover) return;
    popover->setSourceView(anchor);
    // The source rect is measured in the source view's own coordinates, hence bounds and not
    // frame.
    popover->setSourceRect(anchor->bounds());
}

}  // namespace

// ---- The rows ----

std::shared_ptr<ItemReadModeAction> ItemDetailTableViewController::makeAction(
    const std::string& title, std::function<void(ItemDetailTableViewController&, const platform::NSIndexPath&)> tap) {
    // The rows are kept in contentData_, which belongs to the screen. A strong reference in the
    // tap closure would form a cycle, screen to row to screen, and the screen would never be
    // freed.
    std::weak_ptr<ItemDetailTableViewController> weak = self();
    return std::make_shared<ItemReadModeAction>(
        NSLocalizedString(title),
        [weak, tap](const std::shared_ptr<ItemInterationController>&, const platform::NSIndexPath& path) {
            // A row that outlives its screen does nothing.
            if (auto me = weak.lock()) tap(*me, path);
        });
}

// Builds the rows from the item's state at the time of the call. An item with no address, document
// or second side gets four: Edit Background, Share, the favourite row and More action. One with a
// single-sided document, not reached from the full-screen view, gets Open, "Open in...", Share,
// the favourite row and More action.
std::vector<std::shared_ptr<ItemReadModeAction>> ItemDetailTableViewController::itemActions() {
    std::vector<std::shared_ptr<ItemReadModeAction>> actions;
    if (!itemIC_) return actions;
    auto& item = *itemIC_;
    // Finds the cell at the moment of the tap instead of keeping one, since a table hands its
    // cells on to other rows while scrolling. The result is null without a table or when the row
    // is not visible.
    auto cellAt = [](ItemDetailTableViewController& me, const platform::NSIndexPath& path) {
        return me.tableView_ ? std::static_pointer_cast<platform::UIView>(me.tableView_->cellForRowAtIndexPath(path))
                             : nullptr;
    };
    const auto url = item.mainURL();
    // A web address needs a browser to show it: without one in this build
    // the row would do nothing, so it is not offered.
    if (url && !url->empty() && PrivateBrowserScreen::isAvailable())
        actions.push_back(makeAction("Safari", [](auto& me, auto&) { me.openInSafari(); }));
    if (item.hasFileDocument2())
        actions.push_back(makeAction("Show the other side", [](auto& me, auto&) { me.showOtherSide(); }));
    const bool document = item.hasFileDocument();
    // Left out when the screen was itself reached from the full-screen view, so that a second
    // viewer is not stacked on the first.
    if (document && !openedFromFullscreenView_)
        actions.push_back(makeAction("Open", [](auto& me, auto&) { me.openItem(); }));
    if (document) actions.push_back(makeAction(kOpenInTitle, [](auto& me, auto&) { me.openIn(); }));
    // The background can be changed only on an item without a document; this row and the two
    // document rows above exclude each other.
    if (!document) {
        actions.push_back(makeAction("Edit Background", [cellAt](auto& me, const platform::NSIndexPath& path) {
            me.editBackground(cellAt(me, path));
        }));
    }
    actions.push_back(makeAction("Share", [cellAt](auto& me, const platform::NSIndexPath& path) {
        me.shareItem(cellAt(me, path));
    }));
    // The title is fixed when the list is built, while the tap reads the flag again and inverts
    // it. The rows must therefore be rebuilt after a change for the title to match.
    actions.push_back(makeAction(item.isFavorite() ? "Remove from Favorites" : "Add to Favorites",
                                 [](auto& me, auto&) { me.toggleFavorite(); }));
    actions.push_back(makeAction("More action...", [](auto& me, auto&) { me.showMoreActions(); }));
    return actions;
}

// Gives null both for a path outside the table's content and for a row that holds something other
// than an action, so one null test is enough for the caller.
std::shared_ptr<ItemReadModeAction> ItemDetailTableViewController::actionAt(const platform::NSIndexPath& path) const {
    // The sign is tested before the cast: a section of -1 would otherwise turn into the largest
    // size_t value.
    if (path.section < 0 || static_cast<size_t>(path.section) >= contentData_.size()) return nullptr;
    const auto& rows = contentData_[static_cast<size_t>(path.section)];
    if (path.row < 0 || static_cast<size_t>(path.row) >= rows.size()) return nullptr;
    // get_if yields null when the row holds another alternative, where std::get would throw.
    const auto* action = std::get_if<std::shared_ptr<ItemReadModeAction>>(&rows[static_cast<size_t>(path.row)]);
    return action ? *action : nullptr;
}

void ItemDetailTableViewController::fillActionCell(platform::UITableViewCell& cell, const ItemReadModeAction& action) {
    auto label = cell.textLabel();
    label->setText(action.actionName());
    label->setFont(customBody());
    label->setTextColor(AppearanceManager::sharedInstance()->mainTintColor());
    // A reused cell may still carry the accessory of the row it showed before, so both kinds are
    // cleared.
    cell.setAccessoryType(platform::UITableViewCellAccessoryType::None);
    cell.setAccessoryView(nullptr);
    cell.setBackgroundColor(platform::UIColor::colorWithWhite(1, 0.9));
    // The platform's "Open in" menu points at this row.
    if (action.actionName() == NSLocalizedString(kOpenInTitle)) documentInteractionControllerOriginView_ = cell.contentView();
}

// Saves the pending change on the item and asks for the change notification. On failure it shows
// the error itself and returns false, so callers add no message of their own. It does not undo the
// value already set on the item, and itemIC_ must not be null here.
bool ItemDetailTableViewController::commitWithNotification() {
    platform::Error error;
    if (itemIC_->commitChangesWithChangeNotification(true, &error)) return true;
    ErrorManagement::displayCriticalError(error, kActionsSaveContext);
    return false;
}

// Called just before the screen closes for an import, a deletion or an item already gone. Both
// lists are emptied together so that a closing screen does not react to the changes that follow.
void ItemDetailTableViewController::stopObserving() {
    observers_.clear();
    visibleObservers_.clear();
}

// ---- Safari, other side, favourite ----

void ItemDetailTableViewController::openInSafari() {
    const auto url = itemIC_ ? itemIC_->mainURL() : std::nullopt;
    if (!url || url->empty()) return;
    // The check and the browser get the same rewritten string; testing the stored form instead
    // could approve something other than what is opened.
    const std::string usable = util::makeUsableUrl(*url);
    // A stored address is outside input: only a web link leaves for the browser.
    if (!CustomQuickLookController::canOpenInSafari(usable)) {
        util::displayInformationMessage(presenter(), NSLocalizedString("This address cannot be opened in the browser."));
        return;
    }
    platform::UIApplication::sharedApplication()->openURL(usable);
}

// The side is saved first and the flip is only decoration: if the commit fails, nothing turns. The
// peek menu passes false for animated and gets the change without the flip.
void ItemDetailTableViewController::showOtherSide(bool animated) {
    if (!itemIC_ || !itemIC_->hasFileDocument2()) return;
    // Read before setCardSide, because afterwards the answer would be reversed. From the front,
    // toBack is true, the back side is stored and the flip comes from the right; the next call
    // goes back with the flip from the left.
    const bool toBack = itemIC_->isFrontCardSide();
    itemIC_->setCardSide(toBack ? kBackSide : kFrontSide);
    if (!commitWithNotification()) return;
    if (animated && xibPlaceHolder_) {
        // The block is empty: this code changes no view itself, it only asks for the turn of the
        // placeholder.
        platform::UIView::transitionWithView(xibPlaceHolder_, kFlipDuration,
                                             toBack ? kFlipFromRight
                                                    : platform::UIViewAnimationOptionTransitionFlipFromLeft,
                                             [] {});
    }
}

void ItemDetailTableViewController::toggleFavorite() {
    if (!itemIC_) return;
    itemIC_->setFavorite(!itemIC_->isFavorite());
    // The result can be ignored, as nothing follows and a failure has already been shown.
    commitWithNotification();
}

// ---- The viewer ----

void ItemDetailTableViewController::openItem() {
    if (!itemIC_) return;
    // A video may open without a preview URL; every other type needs one, and without it the tap
    // does nothing.
    if (itemIC_->docType() != DocumentType::kVideo && !itemIC_->previewItemURL()) return;
    auto board = platform::UIStoryboard::storyboardWithName(CustomQuickLookController::kStoryboardName);
    // Each step of the lookup passes null on, so a missing storyboard, a different first
    // controller or a different top controller all end in the single test of viewer below.
    auto navigation =
        board ? std::dynamic_pointer_cast<platform::UINavigationController>(board->instantiateInitialViewController())
              : nullptr;
    auto viewer =
        navigation ? std::dynamic_pointer_cast<CustomQuickLookController>(navigation->topViewController()) : nullptr;
    if (!viewer) {
        DDLogError("The full-screen viewer is not available");
        // With no viewer on screen there will be no later moment to tidy up, so any decrypted file
        // is cleared here.
        itemIC_->clearFileNotEncryptedOnDiskIfNecessary();
        return;
    }
    // The viewer does not close itself: it reports through this delegate, and
    // CustomQuickLookControllerDismissOnItemIC then dismisses it.
    viewer->setDelegate(std::static_pointer_cast<CustomQuickLookControllerDelegate>(self()));
    viewer->setCatIC(itemIC_->categoryIC());
    viewer->setCurrentPageIndex(0);
    navigation->setModalPresentationStyle(platform::UIModalPresentationStyle::FullScreen);
    presenter().presentViewController(navigation, true);
}

// The presenter that put the viewer up takes it down, together with the navigation controller
// around it. The item on which the viewer ended is not used.
void ItemDetailTableViewController::CustomQuickLookControllerDismissOnItemIC(
    CustomQuickLookController&, const std::shared_ptr<ItemInterationController>&) {
    presenter().dismissViewControllerAnimated(true);
}

// ---- Open in ----

void ItemDetailTableViewController::openIn() {
    // Other apps cannot read the encrypted file, so a decrypted copy is put on disk for them. It
    // must be cleared on each way out: when no menu appears, and when the menu is dismissed. A
    // missing item ends in the same message as a failed decryption.
    auto copy = itemIC_ ? itemIC_->fileNotEncryptedOnDisk(false) : std::nullopt;
    if (!copy) {
        util::displayInformationMessage(
            presenter(), NSLocalizedString("This document could not be decrypted, so it cannot be opened in another app."));
        return;
    }
    // Held in a member because the platform does not keep this controller alive while its menu is
    // showing; a local one would be gone when this method returns.
    documentInteractionController_ = platform::UIDocumentInteractionController::interactionControllerWithURL(*copy);
    documentInteractionController_->setDelegate(
        std::static_pointer_cast<platform::UIDocumentInteractionControllerDelegate>(self()));
    auto origin = documentInteractionControllerOriginView();
    // Falls back to the whole screen when the "Open in..." row has not supplied a view.
    if (!origin) origin = view();
    if (!documentInteractionController_->presentOptionsMenuFromRect(origin->bounds(), origin, true)) {
        // No menu came up: nothing holds the copy any more.
        itemIC_->clearFileNotEncryptedOnDiskIfNecessary();
        documentInteractionController_.reset();
    }
}

// The platform reports the two kinds of menu separately; both lead to the same cleanup.
void ItemDetailTableViewController::documentInteractionControllerDidDismissOpenInMenu(
    platform::UIDocumentInteractionController& menu) {
    documentInteractionControllerDidDismissOptionsMenu(menu);
}

void ItemDetailTableViewController::documentInteractionControllerDidDismissOptionsMenu(
    platform::UIDocumentInteractionController&) {
    // The other app has its own copy by now: ours goes.
    if (itemIC_) itemIC_->clearFileNotEncryptedOnDiskIfNecessary();
    // The parameter may refer to this very object, so nothing may use it after the reset.
    documentInteractionController_.reset();
}

// ---- Background ----

void ItemDetailTableViewController::editBackground(const std::shared_ptr<platform::UIView>& anchor) {
    // Only opens the selector. The choice comes back through one of the three BackgroundSelector
    // methods below, and each of them closes it. An item without a record opens the selector with
    // no current image.
    if (!itemIC_) return;
    auto record = itemIC_->dbItem();
    auto navigation = BackgroundSelector::navController(
        std::static_pointer_cast<BackgroundSelectorDelegate>(self()), record ? record->BackgroundImage() : std::nullopt);
    navigation->setModalTransitionStyle(platform::UIModalTransitionStyle::CoverVertical);
    if (DeviceUtil::isCurrentDeviceiPad()) {
        navigation->setModalPresentationStyle(platform::UIModalPresentationStyle::FormSheet);
        anchorOn(*navigation, anchor);
    }
    presenter().presentViewController(navigation, true);
}

// The selector closes whether or not the save succeeds, since commitWithNotification reports a
// failure by itself.
void ItemDetailTableViewController::BackgroundSelectorImageFile(BackgroundSelector&, const std::string& fileName) {
    if (itemIC_) {
        itemIC_->setCustomBackgoundImageFile(fileName);
        commitWithNotification();
    }
    presenter().dismissViewControllerAnimated(true);
}

void ItemDetailTableViewController::BackgroundSelectorReset(BackgroundSelector&) {
    if (itemIC_) {
        itemIC_->resetCustomBackground();
        commitWithNotification();
    }
    presenter().dismissViewControllerAnimated(true);
}

// Leaving without a choice: the item is not touched and nothing is committed.
void ItemDetailTableViewController::BackgroundSelectorDismiss(BackgroundSelector&) {
    presenter().dismissViewControllerAnimated(true);
}

// ---- Share ----

void ItemDetailTableViewController::shareItem(const std::shared_ptr<platform::UIView>& anchor) {
    if (!itemIC_) return;
    auto sheet = ItemShareSheet::sheetForItems({itemIC_}, sharedAs<ItemDetailTableViewController>());
    // On an iPad the platform shows a share sheet as a popover, which needs a view to point at; on
    // a phone it slides up and needs none.
    if (DeviceUtil::isCurrentDeviceiPad()) anchorOn(*sheet, anchor);
    presenter().presentViewController(sheet, true);
}

// ---- More: move, copy, delete ----

void ItemDetailTableViewController::showMoreActions() {
    // An action sheet on an iPad would be a popover needing an anchor, and this row passes none.
    // The alert style is centred and does without.
    const auto style = DeviceUtil::isCurrentDeviceiPad() ? platform::UIAlertControllerStyle::Alert
                                                         : platform::UIAlertControllerStyle::ActionSheet;
    auto sheet = platform::UIAlertController::alertControllerWithTitle(
        NSLocalizedString("Select the action you want to perform"), std::nullopt, style);
    std::weak_ptr<ItemDetailTableViewController> weak = self();
    // The helper itself runs only inside this method and may capture by reference. The handler it
    // creates runs later, so it holds its own copies of weak and f. Cancel passes a null f, which
    // the handler tests.
    auto add = [&](const char* title, UIAlertActionStyle actionStyle,
                   std::function<void(ItemDetailTableViewController&)> f) {
        sheet->addAction(UIAlertAction::actionWithTitle(NSLocalizedString(title), actionStyle, [weak, f](UIAlertAction&) {
            auto me = weak.lock();
            if (me && f) f(*me);
        }));
    };
    add("Cancel", UIAlertActionStyle::Cancel, nullptr);
    add("Move", UIAlertActionStyle::Default, [](auto& me) { me.presentCategoryPickerForCopy(false); });
    add("Copy", UIAlertActionStyle::Default, [](auto& me) { me.presentCategoryPickerForCopy(true); });
    add("Delete the item", UIAlertActionStyle::Destructive, [](auto& me) { me.confirmItemDeletion(); });
    presenter().presentViewController(sheet, true);
}

// Serves both Move and Copy. The steps are strictly ordered: choose a category, close the picker,
// close this screen, then import.
void ItemDetailTableViewController::presentCategoryPickerForCopy(bool copy) {
    if (!itemIC_) return;
    auto picker = CategoryPickerTableViewController::pickerController();
    picker->setCategoryPickerTitle(NSLocalizedString(copy ? "Copy to" : "Move to"));
    picker->setCurrentCatIC(itemIC_->categoryIC());
    std::weak_ptr<ItemDetailTableViewController> weak = self();
    picker->setSelectedBlock([weak, copy](CategoryPickerTableViewController& chosen,
                                          const std::shared_ptr<CategoryInteractionController>& destination) {
        auto me = weak.lock();
        if (!me || !destination) return;
        auto pickerNavigation = chosen.navigationController();
        // The picker sits inside a navigation controller, so the screen that can dismiss it is the
        // one that presented that navigation controller.
        std::shared_ptr<platform::UIViewController> owner =
            pickerNavigation ? pickerNavigation->presentingViewController() : nullptr;
        auto source = me->itemIC_ ? me->itemIC_->categoryIC() : nullptr;
        // The picker offers every category: a move into the item's own one changes nothing.
        if (!copy && source && source->catID() == destination->catID()) {
            if (owner) owner->dismissViewControllerAnimated(true);
            return;
        }
        CurrentCategoryManager::sharedInstance()->setCurrentCategoryIC(destination);
        // Runs once the picker has gone, because importIntoCategory dismisses this screen and the
        // platform does not handle two overlapping dismissals well. The screen is locked afresh,
        // as it may have disappeared during the animation.
        auto next = [weak, destination, copy] {
            if (auto again = weak.lock()) again->importIntoCategory(destination, copy);
        };
        if (owner) owner->dismissViewControllerAnimated(true, next);
        else next();
    });
    auto navigation = std::make_shared<platform::UINavigationController>(picker);
    navigation->setModalPresentationStyle(platform::UIModalPresentationStyle::FormSheet);
    presenter().presentViewController(navigation, true);
}

void ItemDetailTableViewController::importIntoCategory(const std::shared_ptr<CategoryInteractionController>& destination,
                                                       bool copy) {
    // The completion below owns the item and the destination but not the screen, so the import can
    // run after the screen has been freed.
    auto item = itemIC_;
    if (!item) return;
    // The screen closes before the import starts; the lists reload at its end.
    stopObserving();
    // Keeps the screen alive until this method returns, in case the dismissal drops the last other
    // reference to it.
    auto keep = self();
    dismissViewControllerAnimated(true, [item, destination, copy] { ItemCategoryTransfer::importItem(item, destination, copy); });
}

// Nothing is deleted until the Delete button is tapped; Cancel has no handler and leaves the item
// as it is.
void ItemDetailTableViewController::confirmItemDeletion() {
    auto alert = platform::UIAlertController::alertControllerWithTitle(
        NSLocalizedString("Confirmation"), NSLocalizedString("Do you want to delete this item?"),
        platform::UIAlertControllerStyle::Alert);
    std::weak_ptr<ItemDetailTableViewController> weak = self();
    alert->addAction(UIAlertAction::actionWithTitle(NSLocalizedString("Cancel"), UIAlertActionStyle::Cancel, nullptr));
    alert->addAction(UIAlertAction::actionWithTitle(NSLocalizedString("Delete"), UIAlertActionStyle::Destructive,
                                                    [weak](UIAlertAction&) {
                                                        if (auto me = weak.lock()) me->proceedToItemDeletion();
                                                    }));
    presenter().presentViewController(alert, true);
}

// Deletes without asking; a confirmation has to come before this call. The pop is not animated, so
// it is over before proceedToItemDeletion starts to dismiss the screen.
void ItemDetailTableViewController::deleteItemFromEditScreen() {
    // The editor sits on this screen's stack: it goes first.
    if (auto navigation = navigationController()) navigation->popToRootViewControllerAnimated(false);
    proceedToItemDeletion();
}

// Has three outcomes. An item already gone closes the screen, a failure shows an error and leaves
// it open with its observers, and a success closes it and then posts the change.
void ItemDetailTableViewController::proceedToItemDeletion() {
    if (!itemIC_) return;
    const auto id = itemIDDisplayed();
    if (!id || !InteractionControllers::itemICWithItemID(*ContextManagement::sharedInstance(), *id)) {
        // Deleted already (by another screen of the same item): only close.
        stopObserving();
        dismissViewControllerAnimated(true);
        return;
    }
    // Collected before the deletion, while the item can still describe itself; the notification
    // sent at the end needs it.
    const auto info = itemIC_->notifChangeInfo();
    platform::Error error;
    // If deleteItem fails, the commit is skipped and error stays empty, which is why a text is
    // supplied below. The commit gets false, so the notification is left to the completion at the
    // end of this method.
    if (!itemIC_->deleteItem() || !itemIC_->commitChangesWithChangeNotification(false, &error)) {
        if (error.localizedDescription().empty())
            error = platform::Error::withDescription(kActionsErrorDomain, kActionsImportFailed,
                                                     NSLocalizedString("The item could not be deleted."));
        ErrorManagement::displayCriticalError(error, kActionsSaveContext);
        return;
    }
    // Done only after a successful commit: a screen that stays open after a failure still needs
    // its observers.
    stopObserving();
    auto keep = self();
    // The lists hear of the deletion only once this screen is gone.
    dismissViewControllerAnimated(true, [info] {
        platform::NSNotificationCenter::defaultCenter().postNotificationName(FileChanges::kChangeOnItem, nullptr, info);
    });
}

// ---- Peek ----

std::vector<std::shared_ptr<platform::UIPreviewAction>> ItemDetailTableViewController::previewActionItems() {
    // Like the rows of the full screen, these entries reflect the item at the time of the call,
    // and their handlers hold the screen weakly.
    std::vector<std::shared_ptr<platform::UIPreviewAction>> actions;
    if (!itemIC_) return actions;
    using platform::UIPreviewAction;
    using platform::UIPreviewActionStyle;
    std::weak_ptr<ItemDetailTableViewController> weak = self();
    auto add = [&](const char* title, UIPreviewActionStyle style, std::function<void(ItemDetailTableViewController&)> f) {
        actions.push_back(UIPreviewAction::actionWithTitle(
            NSLocalizedString(title), style, [weak, f](UIPreviewAction&, const std::shared_ptr<platform::UIViewController>&) {
                if (auto me = weak.lock()) f(*me);
            }));
    };
    if (itemIC_->mainPassword()) {
        // The password is read again at the tap instead of being captured, so the menu entry keeps
        // no copy of it and a later change is respected.
        add("Copy password", UIPreviewActionStyle::Default, [](ItemDetailTableViewController& me) {
            if (auto password = me.itemIC_->mainPassword())
                PasteBaordManager::sharedInstance()->setContentIntoPasteBoard(*password);
        });
    }
    if (itemIC_->hasFileDocument2())
        add("Show the other side", UIPreviewActionStyle::Default, [](auto& me) { me.showOtherSide(false); });
    add("Share", UIPreviewActionStyle::Default, [](ItemDetailTableViewController& me) {
        // A peeked screen is only a preview and cannot present anything once the peek ends, so the
        // sheet goes on whichever controller is on top at the tap.
        auto top = Utils::topViewController();
        if (!top || !me.itemIC_) return;
        top->presentViewController(ItemShareSheet::sheetForItems({me.itemIC_}, top), true);
    });
    add(itemIC_->isFavorite() ? "Remove from Favorites" : "Add to Favorites", UIPreviewActionStyle::Default,
        [](auto& me) { me.toggleFavorite(); });
    actions.push_back(ItemPeekMoreActions::groupForItem(itemIC_));
    return actions;
}

}  // namespace kestrin
