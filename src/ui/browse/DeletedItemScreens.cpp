/*
 * Decides whether any screen in a chain of presented screens shows a deleted item.
 * showsDeletedItem walks the chain and opens up navigation stacks, screenShowsDeletedItem finds
 * the items behind each kind of screen, and isDeleted judges one item. The search stops at the
 * first match and changes nothing.
 */
#include "ui/browse/DeletedItemScreens.h"

#include "items/ItemInterationController.h"
#include "platform/uikit/UINavigationController.h"
#include "ui/edit/ItemDetailTableViewController.h"
#include "ui/edit/ItemEditTableViewController.h"
#include "ui/viewer/CustomQuickLookController.h"

namespace kestrin::DeletedItemScreens {

namespace {

bool isDeleted(const std::shared_ptr<ItemInterationController>& item, const std::optional<std::string>& deletedItemID) {
    // A missing item counts as not deleted, so a screen without one is left alone. Without
    // deletedItemID only the category test below decides.
    if (!item) return false;
    // An item deleted from its store has no category any more.
    return !item->categoryID() || (deletedItemID && item->hasItemID(*deletedItemID));
}

bool screenShowsDeletedItem(const std::shared_ptr<platform::UIViewController>& screen,
                            const std::optional<std::string>& deletedItemID,
                            const std::vector<std::shared_ptr<ItemInterationController>>& viewerPages) {
    if (auto detail = std::dynamic_pointer_cast<ItemDetailTableViewController>(screen))
        return isDeleted(detail->itemIC(), deletedItemID);
    // An editor in creation mode works on an item no store has yet.
    if (auto editor = std::dynamic_pointer_cast<ItemEditTableViewController>(screen))
        return !editor->isCreationMode() && isDeleted(editor->itemIC(), deletedItemID);
    // The viewer itself is not asked for its items: the caller's viewerPages stand for them, so
    // they have to be the pages of the viewer on screen.
    if (std::dynamic_pointer_cast<CustomQuickLookController>(screen)) {
        for (const auto& page : viewerPages)
            if (isDeleted(page, deletedItemID)) return true;
    }
    return false;
}

}  // namespace

bool showsDeletedItem(const std::shared_ptr<platform::UIViewController>& presented,
                      const std::optional<std::string>& deletedItemID,
                      const std::vector<std::shared_ptr<ItemInterationController>>& viewerPages) {
    for (auto screen = presented; screen; screen = screen->presentedViewController()) {
        std::vector<std::shared_ptr<platform::UIViewController>> stack{screen};
        // A navigation controller is replaced by its whole stack, so a detail screen covered by
        // another pushed screen is found too. The outer loop still follows the navigation
        // controller itself to whatever it presents.
        if (auto navigation = std::dynamic_pointer_cast<platform::UINavigationController>(screen))
            stack = navigation->viewControllers();
        for (const auto& controller : stack)
            if (screenShowsDeletedItem(controller, deletedItemID, viewerPages)) return true;
    }
    return false;
}

}  // namespace kestrin::DeletedItemScreens
