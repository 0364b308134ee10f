#include "ui/edit/EditScreens.h"

#include "platform/uikit/UIStoryboard.h"
#include "ui/edit/CreateNewCardViewController.h"
#include "ui/edit/IconChooser.h"
#include "ui/edit/ItemDetailTableViewController.h"
#include "ui/edit/ItemEditTableViewController.h"

namespace kestrin {

void EditScreens::registerScreens() {
    CreateNewCardViewController::registerStoryboard();
    ItemDetailTableViewController::registerStoryboard();
    ItemEditTableViewController::registerStoryboard();
    // The icon list is a scene of the item storyboard that nothing opens yet.
    platform::UIStoryboard::registerScene(ItemDetailTableViewController::kStoryboardName, IconChooser::kStoryboardIdentifier,
                                          [](platform::UIStoryboard&) { return std::make_shared<IconChooser>(); });
}

}  // namespace kestrin
