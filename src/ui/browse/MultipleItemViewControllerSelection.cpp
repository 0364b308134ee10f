// Selection mode and the batch actions on the ticked items: move or copy to
// another category, add to or remove from Favorites, share, delete.

#include <algorithm>
#include <map>

#include "auth/DoubleProtectedAuthenticationManager.h"
#include "common/SystemVersionManager.h"
#include "items/CategoryInteractionController.h"
#include "items/CurrentCategoryManager.h"
#include "items/ItemInterationController.h"
#include "items/TextFormat.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UIActivityViewController.h"
#include "ui/common/ItemShareSheet.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIPopoverPresentationController.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UIView.h"
#include "store/ErrorManagement.h"
#include "ui/browse/MultipleItemViewController.h"
#include "ui/browse/StoryboardNames.h"
#include "ui/common/UIViewController+util.h"
#include "ui/edit/CategoryPickerTableViewController.h"

namespace kestrin {

namespace {

constexpr const char* kSaveContext = "save DB";
constexpr const char* kBrowseErrorDomain = "KestrinBrowse";

// Two references count as the same item when they point to one object or when isEqual says so.
// Comparing pointers alone would lose a tick if a rebuilt model held a new object for the same
// item. A null matches only another null, and isEqual is reached only when both are set.
bool sameItem(const std::shared_ptr<ItemInterationController>& a, const std::shared_ptr<ItemInterationController>& b) {
    return a == b || (a && b && a->isEqual(*b));
}

}  // namespace

// ---- Entering and leaving ----

void MultipleItemViewController::selectButtonPressed(const platform::UISender&) {
    // Pressing again while selecting leaves the mode, so the one action works as a toggle.
    if (isEditing()) {
        endEditing();
        return;
    }
    // A tablet selects in this very screen and becomes its own editing delegate; endEditing
    // recognises that case and finishes in place instead of handing over to another container.
    if (SystemVersionManager::isIpad()) {
        editingDelegate_ = std::static_pointer_cast<MutlipleItemEditingController>(self());
        setEditing(true, true);
        if (catIc_ && catIc_->smartViewType() == kSmartViewSearch) refreshUI();
        else refreshData();
        return;
    }
    // A phone shows a copy of this screen in selection mode, presented in place.
    auto board = platform::UIStoryboard::storyboardWithName(kMainStoryboard);
    auto copy = board ? std::dynamic_pointer_cast<MultipleItemViewController>(
                            board->instantiateViewControllerWithIdentifier(kStoryboardIdentifier))
                      : nullptr;
    if (!copy) return;
    // The copy takes over the search, display, category and result state so that it opens on the
    // same items, and the child's present offset so that it can open at the same place.
    copy->currentSearch_ = currentSearch_;
    copy->overrideDisplay_ = overrideDisplay_;
    copy->currentDisplayMode_ = currentDisplayMode_;
    // The delegate points back to this container: when the copy ends its editing, it calls
    // MutlipleItemEditingControllerDidEnd here, which takes over the copy's category and offset
    // and dismisses it.
    copy->editingDelegate_ = std::static_pointer_cast<MutlipleItemEditingController>(self());
    copy->initialOffset_ = child_ ? child_->currentOffset() : platform::CGPoint{};
    copy->setEditing(true, false);
    copy->doubleProtectedManager_ = doubleProtectedManager_;
    copy->previousCatIcID_ = previousCatIcID_;
    copy->catIc_ = catIc_;
    copy->lastFakeState_ = lastFakeState_;
    copy->fullResult_ = fullResult_;
    copy->smartViewType_ = smartViewType_;
    auto navigation = std::make_shared<platform::UINavigationController>(copy);
    presentViewController(navigation, false);
}

// There are three ways out. When not editing, a phone only redraws and a tablet does nothing. On a
// tablet, or when no other container is left as delegate, the mode ends here and the ticks are
// dropped. Otherwise this is a phone's selection copy: it keeps its mode and ticks and leaves the
// rest to the presenter, which dismisses it whole.
void MultipleItemViewController::endEditing() {
    if (!isEditing()) {
        if (!SystemVersionManager::isIpad()) refreshData();
        return;
    }
    auto delegate = editingDelegate_.lock();
    if (SystemVersionManager::isIpad() || !delegate ||
        delegate.get() == static_cast<MutlipleItemEditingController*>(this)) {
        // The mode and the ticks are cleared before the redraw, because the child reads both from
        // this container while it draws.
        setEditing(false, true);
        selectedItems_.clear();
        editingDelegate_.reset();
        if (catIc_ && catIc_->smartViewType() == kSmartViewSearch) refreshUI();
        else refreshData();
        return;
    }
    delegate->MutlipleItemEditingControllerDidEnd(self());
}

void MultipleItemViewController::MutlipleItemEditingControllerDidEnd(
    const std::shared_ptr<MultipleItemViewController>& copy) {
    if (!copy || copy.get() == this) return;
    // A move may have shown another category in the copy.
    setCatIc(copy->catIc_);
    // The redraw comes before the offset, so the offset is applied to the new content. The
    // dismissal is not animated: the copy vanishes over a screen that already shows the same
    // place.
    refreshData();
    if (child_ && copy->child_) child_->setScrollingOffset(copy->child_->currentOffset());
    dismissViewControllerAnimated(false);
}

// ---- Checks ----

bool MultipleItemViewController::isIndexPathChecked(const IndexPath& path) const {
    // Outside selection mode no row counts as checked, whatever selectedItems_ still holds.
    if (!isEditing() || !dataModel_) return false;
    auto item = dataModel_->itemICatIndexPath(path);
    return std::any_of(selectedItems_.begin(), selectedItems_.end(),
                       [&](const ItemIC& selected) { return sameItem(selected, item); });
}

void MultipleItemViewController::setCheckedAtIndexPath(bool checked, const IndexPath& path) {
    auto item = dataModel_ ? dataModel_->itemICatIndexPath(path) : nullptr;
    if (!item) return;
    // The item is taken out first in both cases, so checking it twice still leaves one entry and
    // unchecking an item without a tick changes nothing. An item checked again moves to the end of
    // the list.
    std::erase_if(selectedItems_, [&](const ItemIC& selected) { return sameItem(selected, item); });
    if (checked) selectedItems_.push_back(item);
}

// The ticks are kept as items, not as positions, and are looked up in the current dataModel on
// each call. The paths follow the order of ticking, not the order of the rows. An item that the
// model no longer holds is skipped, so with 3 ticks and 1 item gone the result has 2 paths.
std::vector<platform::NSIndexPath> MultipleItemViewController::selectedIndexes() const {
    std::vector<IndexPath> paths;
    if (!dataModel_) return paths;
    for (const auto& item : selectedItems_) {
        if (auto path = dataModel_->indexPathForItemIC(item)) paths.push_back(*path);
    }
    return paths;
}

void MultipleItemViewController::selectAllItem() {
    selectedItems_.clear();
    if (dataModel_) {
        const auto manager = doubleProtectedManager_;
        for (const auto& item : dataModel_->allItemICs()) {
            // Only items whose dataAvailability is 0 are ticked; canBeOpen of the protection
            // manager has a say in that value. "Select all" can therefore tick fewer items than
            // the screen shows.
            if (item->dataAvailability([manager](const ItemInterationController& i) { return manager->canBeOpen(i); }) ==
                0) {
                selectedItems_.push_back(item);
            }
        }
    }
    refreshUI();
}

void MultipleItemViewController::selectNoneItem() {
    selectedItems_.clear();
    refreshUI();
}

std::string MultipleItemViewController::titleBarActionWithNItemSelected(size_t count) {
    if (count == 0) return platform::NSLocalizedString("Select Items");
    if (count == 1) return platform::NSLocalizedString("1 item selected");
    // The number replaces the %d wherever a translation puts it: with 5 ticks the English text
    // becomes "5 items selected". The counts 0 and 1 have texts of their own.
    return TextFormat::replaceAll(platform::NSLocalizedString("%d items selected"), "%d", std::to_string(count));
}

// ---- The action sheet ----

bool MultipleItemViewController::mustChangeFavoriteStatus(bool favorite) const {
    // True when at least one ticked item is not yet in the wanted state. With one favorite and one
    // other item ticked, both true and false give true, so the sheet offers adding and removing.
    // With nothing ticked neither is offered.
    return std::any_of(selectedItems_.begin(), selectedItems_.end(),
                       [favorite](const ItemIC& item) { return item->isFavorite() != favorite; });
}

namespace {

// Ties the popover to the control that was pressed. UIKit shows an action sheet as a popover on a
// tablet and needs such an anchor there; a controller without a popover is left alone. The casts
// match the exact stored type, so a sender held as a pointer to a subclass would find no anchor.
void anchorPopover(platform::UIViewController& controller, const platform::UISender& sender) {
    auto popover = controller.popoverPresentationController();
    if (!popover) return;
    if (const auto* item = std::any_cast<std::shared_ptr<platform::UIBarButtonItem>>(&sender)) {
        popover->setBarButtonItem(*item);
    } else if (const auto* view = std::any_cast<std::shared_ptr<platform::UIView>>(&sender)) {
        popover->setSourceView(*view);
        popover->setSourceRect((*view)->bounds());
    }
}

}  // namespace

void MultipleItemViewController::actionOtherPressed(const platform::UISender& sender, ActionCompletion completion) {
    auto sheet = platform::UIAlertController::alertControllerWithTitle(
        std::nullopt, platform::NSLocalizedString("Select the action you want to perform"),
        platform::UIAlertControllerStyle::ActionSheet);
    // The handlers stay with the sheet until a choice is made, so they hold the container weakly;
    // if it is gone by then, the operation is skipped but the completion is still called.
    std::weak_ptr<MultipleItemViewController> weak = self();
    auto add = [&](const char* title, platform::UIAlertActionStyle style, bool cancelled,
                   std::function<void(MultipleItemViewController&)> operation) {
        sheet->addAction(platform::UIAlertAction::actionWithTitle(
            platform::NSLocalizedString(title), style, [weak, completion, cancelled, operation](platform::UIAlertAction&) {
                // The caller hears of the choice before the operation starts, so the completion
                // tells which way the sheet was closed (true for Cancel), not that the operation
                // has finished or succeeded.
                if (completion) completion(cancelled);
                auto me = weak.lock();
                if (me && operation) operation(*me);
            }));
    };
    add("Cancel", platform::UIAlertActionStyle::Cancel, true, nullptr);
    // Moving needs a source category. A smart view is not one, so only Copy remains there.
    if (catIc_ && !catIc_->isSmartView()) {
        add("Move", platform::UIAlertActionStyle::Default, false, [](auto& me) { me.moveItemPressed(); });
    }
    add("Copy", platform::UIAlertActionStyle::Default, false, [](auto& me) { me.copyItemPressed(); });
    if (mustChangeFavoriteStatus(true)) {
        add("Add to Favorites", platform::UIAlertActionStyle::Default, false, [](auto& me) { me.changeFavorite(true); });
    }
    if (mustChangeFavoriteStatus(false)) {
        add("Remove from Favorites", platform::UIAlertActionStyle::Default, false,
            [](auto& me) { me.changeFavorite(false); });
    }
    anchorPopover(*sheet, sender);
    presentViewController(sheet, true);
}

// ---- Move and copy ----

namespace {

// Does the move or copy once the picker is gone. The store records are collected first, before the
// model is refreshed and the import changes anything; an item without a record is left out. The
// caller has put up the busy indicator, and this function takes it down before it shows an error.
// Selection mode ends after a failure too.
void importSelection(const std::shared_ptr<MultipleItemViewController>& container,
                     const std::shared_ptr<CategoryInteractionController>& destination, bool copy) {
    std::vector<std::shared_ptr<ITEM>> records;
    for (const auto& item : container->selectedItems()) {
        if (auto record = item->dbItem()) records.push_back(record);
    }
    container->refreshModelUsingCacheData(false);
    const bool imported = destination->importItemsCopyOption(records, copy);
    container->refreshData();
    util::hideHUDIndicatorOnView(container->view());
    if (!imported) {
        // Some items did not arrive: say so instead of ending as if all went well.
        ErrorManagement::displayCriticalError(
            platform::Error::withDescription(kBrowseErrorDomain, 1,
                                            platform::NSLocalizedString(copy ? "The items could not all be copied."
                                                                             : "The items could not all be moved.")),
            kSaveContext);
    }
    container->endEditing();
}

}  // namespace

void MultipleItemViewController::moveItemPressed() {
    presentCategoryPickerForCopy(false);
}

void MultipleItemViewController::copyItemPressed() {
    presentCategoryPickerForCopy(true);
}

// Shared by Move and Copy, which differ in the title, in the same-category test and in the flag
// that reaches the import. The choice arrives later in the selected block; the container may have
// gone by then, hence the weak reference.
void MultipleItemViewController::presentCategoryPickerForCopy(bool copy) {
    auto picker = CategoryPickerTableViewController::pickerController();
    picker->setCategoryPickerTitle(platform::NSLocalizedString(copy ? "Copy to" : "Move to"));
    picker->setCurrentCatIC(catIc_);
    std::weak_ptr<MultipleItemViewController> weak = self();
    picker->setSelectedBlock([weak, copy](CategoryPickerTableViewController& chosen, const CategoryIC& destination) {
        auto me = weak.lock();
        if (!me || !destination) return;
        // The picker's navigation controller is dismissed by whoever presented it.
        auto pickerNavigation = chosen.navigationController();
        std::shared_ptr<platform::UIViewController> presenter =
            pickerNavigation ? pickerNavigation->presentingViewController() : nullptr;
        // Without a navigation controller or a presenter of its own to ask, the container itself
        // is told to dismiss.
        if (!presenter) presenter = me;
        // The picker offers every category: moving items into the category
        // they are in would only rewrite (and could lose) them.
        if (!copy && me->catIc_ && !me->catIc_->isSmartView() && me->catIc_->catID() == destination->catID()) {
            presenter->dismissViewControllerAnimated(true);
            return;
        }
        // A screen that shows an ordinary category follows the items to the destination, for a
        // copy as well as for a move, and the app's current category changes with it. A smart view
        // stays where it is.
        if (me->catIc_ && !me->catIc_->isSmartView()) {
            me->setCatIc(destination);
            CurrentCategoryManager::sharedInstance()->setCurrentCategoryIC(destination);
        }
        // The import waits for the end of the dismissal, so that the busy indicator and a possible
        // error appear on a screen no longer covered by the picker. The container is locked again
        // because it may disappear during the animation.
        presenter->dismissViewControllerAnimated(true, [weak, destination, copy] {
            auto again = weak.lock();
            if (!again) return;
            util::displayHUDIndicatorOnView(again->view(), std::nullopt);
            importSelection(again, destination, copy);
        });
    });
    presentControllerInNav(picker);
}

void MultipleItemViewController::presentControllerInNav(const std::shared_ptr<platform::UIViewController>& controller) {
    auto navigation = std::make_shared<platform::UINavigationController>(controller);
    navigation->setModalPresentationStyle(platform::UIModalPresentationStyle::FormSheet);
    presentViewController(navigation, true);
}

// ---- Favourites ----

void MultipleItemViewController::changeFavorite(bool favorite) {
    util::displayHUDIndicatorOnView(view(), std::nullopt);
    bool failed = false;
    platform::Error error;
    for (const auto& item : selectedItems_) {
        // Items already in the wanted state are not written again. With 5 ticks of which 2 are
        // favorites, adding to Favorites commits 3 items.
        if (item->isFavorite() == favorite) continue;
        item->setFavorite(favorite);
        // Each item is committed on its own, so a failure does not stop the ones after it. However
        // many fail, one error is shown after the loop. The ticks and the selection mode stay as
        // they are.
        if (!item->commitChangesWithChangeNotification(true, &error)) failed = true;
    }
    util::hideHUDIndicatorOnView(view());
    if (failed) ErrorManagement::displayCriticalError(error, kSaveContext);
}

// ---- Delete ----

bool MultipleItemViewController::itemCanBeDeleted() const {
    // One item that refuses blocks the whole deletion, so a batch is not started when part of it
    // is known to be impossible. An empty selection passes.
    return std::all_of(selectedItems_.begin(), selectedItems_.end(),
                       [](const ItemIC& item) { return item->canItemBeDeleted(); });
}

void MultipleItemViewController::deleteItemPressed() {
    // The test comes before the question, so the user is not asked to confirm something that
    // cannot start now.
    if (!itemCanBeDeleted()) {
        auto alert = platform::UIAlertController::alertControllerWithTitle(
            platform::NSLocalizedString("Warning"),
            platform::NSLocalizedString("This operation cannot be completed because of other action in progress. Try later"),
            platform::UIAlertControllerStyle::Alert);
        alert->addAction(platform::UIAlertAction::actionWithTitle(platform::NSLocalizedString("OK"),
                                                                  platform::UIAlertActionStyle::Cancel, nullptr));
        presentViewController(alert, true);
        return;
    }
    auto alert = platform::UIAlertController::alertControllerWithTitle(
        CategoryInteractionController::shouldDeleteTitleWarningForItemsIC(selectedItems_),
        CategoryInteractionController::shouldDeleteMessageWarningForItemsIC(selectedItems_),
        platform::UIAlertControllerStyle::Alert);
    std::weak_ptr<MultipleItemViewController> weak = self();
    alert->addAction(platform::UIAlertAction::actionWithTitle(platform::NSLocalizedString("Cancel"),
                                                              platform::UIAlertActionStyle::Cancel, nullptr));
    alert->addAction(platform::UIAlertAction::actionWithTitle(
        platform::NSLocalizedString("Delete"), platform::UIAlertActionStyle::Destructive,
        [weak](platform::UIAlertAction&) {
            if (auto me = weak.lock()) me->deleteSelectedItems();
        }));
    presentViewController(alert, true);
}

// Runs after the confirmation. Positions are worked out on the old model, then the items are
// deleted and the model rebuilt, and last the child animates the difference. The order matters:
// after the rebuild the deleted items could no longer be turned into paths.
void MultipleItemViewController::deleteSelectedItems() {
    util::displayHUDIndicatorOnView(view(), std::nullopt);
    const auto paths = selectedIndexes();
    // A section goes when every one of its items goes.
    std::map<long, size_t> perSection;
    for (const auto& path : paths) ++perSection[path.section];
    std::set<size_t> sections;
    for (const auto& [section, count] : perSection) {
        auto found = dataModel_ ? dataModel_->sectionAtIndex(size_t(section)) : nullptr;
        // With 2 of 3 items ticked in section 0 and the only item of section 1 ticked, the set
        // holds just 1: section 0 stays with one row, section 1 goes as a whole. The paths passed
        // on still include the row in section 1.
        if (found && found->itemICs().size() == count) sections.insert(size_t(section));
    }
    bool failed = false;
    platform::Error error;
    for (const auto& item : selectedItems_) {
        item->deleteItem();
        // The commits pass false for the change notification; the category posts its own once, in
        // finish, after all items are done.
        if (!item->commitChangesWithChangeNotification(false, &error)) failed = true;
    }
    refreshModelUsingCacheData(false);
    std::weak_ptr<MultipleItemViewController> weak = self();
    // The closing steps are shared by the direct route and the animated one, where the child calls
    // them after the removal. The flag and the error are copied in, because this method has
    // returned by the time an animation ends.
    auto finish = [weak, failed, error] {
        auto me = weak.lock();
        if (!me) return;
        util::hideHUDIndicatorOnView(me->view());
        if (me->catIc_) me->catIc_->postNofiticationChange();
        if (failed) ErrorManagement::displayCriticalError(error, kSaveContext);
        me->endEditing();
    };
    if (failed || !child_ || (catIc_ && catIc_->smartViewType() == kSmartViewSearch)) {
        // After a failure the rows cannot be trusted: they are redrawn from the store.
        finish();
        return;
    }
    child_->removeItemsAtIndexPathsAndSections(paths, sections, finish);
}

// ---- Share ----

void MultipleItemViewController::openIOSActivityView(const platform::UISender& sender, ActionCompletion completion) {
    auto sheet = ItemShareSheet::sheetForItems(selectedItems_, self());
    std::weak_ptr<MultipleItemViewController> weak = self();
    sheet->completionWithItemsHandler = [weak, completion](const std::optional<std::string>&, bool completed,
                                                           const std::vector<std::any>&,
                                                           const std::optional<platform::Error>&) {
        // The share sheet reports "completed" while the callback expects "cancelled", hence the
        // negation. Selection mode ends in either case.
        if (completion) completion(!completed);
        if (auto me = weak.lock()) me->endEditing();
    };
    // The style is set before anchorPopover asks for the popover, since UIKit provides one only
    // for a controller that is to be shown that way.
    sheet->setModalPresentationStyle(platform::UIModalPresentationStyle::Popover);
    anchorPopover(*sheet, sender);
    presentViewController(sheet, true);
}

}  // namespace kestrin
