#include "ui/edit/EditScreens.h"

#include "ui/edit/CreateNewCardViewController.h"
#include "ui/edit/ItemDetailTableViewController.h"
#include "ui/edit/ItemEditTableViewController.h"

namespace kestrin {

void EditScreens::registerScreens() {
    CreateNewCardViewController::registerStoryboard();
    ItemDetailTableViewController::registerStoryboard();
    ItemEditTableViewController::registerStoryboard();
}

}  // namespace kestrin
