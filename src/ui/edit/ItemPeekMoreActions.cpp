/*
 * Builds the secondary actions of an item's preview and runs the flows behind them. Copy and move
 * share one path: a category picker is presented, its choice becomes the current category, and the
 * transfer runs once the picker is dismissed. Deletion goes through an alert to a commit, and then
 * to a change notification or an error message. There is no state between calls: the closures
 * carry the item by shared pointer, which keeps it alive until the user has chosen.
 */
#include "ui/edit/ItemPeekMoreActions.h"

#include <functional>
#include <string>
#include <vector>

#include "items/CategoryInteractionController.h"
#include "items/CurrentCategoryManager.h"
#include "items/ItemInterationController.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIPreviewActionGroup.h"
#include "store/ContextObject+FileChanges.h"
#include "store/ErrorManagement.h"
#include "ui/common/UIWindow+Utils.h"
#include "ui/edit/CategoryPickerTableViewController.h"
#include "ui/edit/ItemCategoryTransfer.h"
#include "ui/edit/ItemDetailTableViewController.h"

namespace kestrin {

namespace {

using platform::NSLocalizedString;
using platform::UIPreviewAction;
using platform::UIPreviewActionStyle;

constexpr const char* kErrorDomain = "ItemPeekActions";
constexpr long kDeleteFailed = 1;
constexpr const char* kSaveContext = "save DB";

}  // namespace

std::shared_ptr<platform::UIPreviewActionGroup> ItemPeekMoreActions::groupForItem(
    const std::shared_ptr<ItemInterationController>& item) {
    std::vector<std::shared_ptr<UIPreviewAction>> actions;
    // Wraps a plain closure as a preview action and localises its title, so callers pass the
    // untranslated key. An empty closure is allowed and makes an action that does nothing, as
    // "Cancel" needs.
    auto add = [&](const char* title, UIPreviewActionStyle style, std::function<void()> f) {
        actions.push_back(UIPreviewAction::actionWithTitle(
            NSLocalizedString(title), style, [f](UIPreviewAction&, const std::shared_ptr<platform::UIViewController>&) {
                if (f) f();
            }));
    };
    add("Copy", UIPreviewActionStyle::Default, [item] { presentCategoryPicker(item, true); });
    add("Move", UIPreviewActionStyle::Default, [item] { presentCategoryPicker(item, false); });
    add("Delete the item", UIPreviewActionStyle::Destructive, [item] { confirmDeletion(item); });
    add("Cancel", UIPreviewActionStyle::Default, nullptr);
    return platform::UIPreviewActionGroup::actionGroupWithTitle(NSLocalizedString("More action..."),
                                                                UIPreviewActionStyle::Default, std::move(actions));
}

void ItemPeekMoreActions::presentCategoryPicker(const std::shared_ptr<ItemInterationController>& item, bool copy) {
    auto top = Utils::topViewController();
    if (!item || !top) return;
    auto picker = CategoryPickerTableViewController::pickerController();
    picker->setCategoryPickerTitle(NSLocalizedString(copy ? "Copy to" : "Move to"));
    picker->setCurrentCatIC(item->categoryIC());
    // The picker reaches the block as a parameter and is not captured, so the block does not keep
    // its own picker alive.
    picker->setSelectedBlock([item, copy](CategoryPickerTableViewController& chosen,
                                          const std::shared_ptr<CategoryInteractionController>& destination) {
        if (!destination) return;
        auto pickerNavigation = chosen.navigationController();
        // The presenter is looked up before the dismissal, as it is the one that has to close the
        // picker.
        std::shared_ptr<platform::UIViewController> owner =
            pickerNavigation ? pickerNavigation->presentingViewController() : nullptr;
        auto source = item->categoryIC();
        // The picker offers every category: a move into the item's own one changes nothing.
        const bool nothingToDo = !copy && source && source->catID() == destination->catID();
        // Example: from category A, "Move" to A skips both this switch and the transfer, while
        // "Copy" to A does both. An item without a category is always transferred.
        if (!nothingToDo) CurrentCategoryManager::sharedInstance()->setCurrentCategoryIC(destination);
        auto next = [item, destination, copy, nothingToDo] {
            if (!nothingToDo) ItemCategoryTransfer::importItem(item, destination, copy);
        };
        // The transfer waits for the end of the dismissal, so anything it presents does not meet a
        // picker still closing. Without a presenter there is nothing to close and it runs at once.
        if (owner) owner->dismissViewControllerAnimated(true, next);
        else next();
    });
    auto navigation = std::make_shared<platform::UINavigationController>(picker);
    navigation->setModalPresentationStyle(platform::UIModalPresentationStyle::FormSheet);
    top->presentViewController(navigation, true);
}

void ItemPeekMoreActions::confirmDeletion(const std::shared_ptr<ItemInterationController>& item) {
    auto top = Utils::topViewController();
    if (!item || !top) return;
    auto alert = platform::UIAlertController::alertControllerWithTitle(
        NSLocalizedString("Confirmation"), NSLocalizedString("Do you want to delete this item?"),
        platform::UIAlertControllerStyle::Alert);
    using platform::UIAlertAction;
    using platform::UIAlertActionStyle;
    alert->addAction(UIAlertAction::actionWithTitle(NSLocalizedString("Cancel"), UIAlertActionStyle::Cancel, nullptr));
    alert->addAction(UIAlertAction::actionWithTitle(NSLocalizedString("Delete"), UIAlertActionStyle::Destructive,
                                                    [item](UIAlertAction&) { deleteItem(*item); }));
    top->presentViewController(alert, true);
}

bool ItemPeekMoreActions::deleteItem(ItemInterationController& item) {
    // Read before the deletion, while the item can still describe itself; the notification below
    // needs it afterwards.
    const auto info = item.notifChangeInfo();
    platform::Error error;
    // The commit runs only if the deletion was accepted. It is told not to notify, because the
    // notification is posted by hand below.
    if (!item.deleteItem() || !item.commitChangesWithChangeNotification(false, &error)) {
        // A refused deletion never reaches the commit, so the error is still empty here; the
        // general message makes sure the user reads something.
        if (error.localizedDescription().empty())
            error = platform::Error::withDescription(kErrorDomain, kDeleteFailed,
                                                     NSLocalizedString("The item could not be deleted."));
        ErrorManagement::displayCriticalError(error, kSaveContext);
        return false;
    }
    platform::NSNotificationCenter::defaultCenter().postNotificationName(
        FileChanges::kChangeOnItem, nullptr, info);
    return true;
}

}  // namespace kestrin
