#pragma once

#include <string>

#include "platform/addressbook/ABRecord.h"

namespace platform {

class ABPeoplePickerNavigationController;

// What the people picker reports. It never closes itself.
class ABPeoplePickerNavigationControllerDelegate {
public:
    virtual ~ABPeoplePickerNavigationControllerDelegate() = default;
    // The user picked the value at `identifier` of the person's property.
    virtual void peoplePickerNavigationControllerDidSelectPerson(ABPeoplePickerNavigationController& picker,
                                                                 const ABRecord& person, int property,
                                                                 long identifier) = 0;
    virtual void peoplePickerNavigationControllerDidCancel(ABPeoplePickerNavigationController& picker) = 0;
};

}  // namespace platform
