/*
 * Builds the picker around its own list controller and holds the delegate weakly.
 */
#include "platform/uikit/addressbook/ABPeoplePickerNavigationController.h"

#include "platform/uikit/addressbook/ABPeoplePickerListController.h"

namespace platform {

ABPeoplePickerNavigationController::ABPeoplePickerNavigationController()
    : ABPeoplePickerNavigationController(std::make_shared<ABPeoplePickerListController>()) {}

// The base class is initialised before list_, so it copies the pointer before the move empties it.
ABPeoplePickerNavigationController::ABPeoplePickerNavigationController(std::shared_ptr<ABPeoplePickerListController> list)
    : UINavigationController(list), list_(std::move(list)) {}

void ABPeoplePickerNavigationController::setPeoplePickerDelegate(
    const std::weak_ptr<ABPeoplePickerNavigationControllerDelegate>& delegate) {
    delegate_ = delegate;
}

}  // namespace platform
