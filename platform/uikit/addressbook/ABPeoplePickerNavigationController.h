#pragma once

#include <memory>
#include <vector>

#include "platform/uikit/UINavigationController.h"

namespace platform {

class ABPeoplePickerListController;
class ABPeoplePickerNavigationControllerDelegate;

// The system's people picker: a navigation controller over the list of the
// address book's people and their values of the displayed properties (only
// e-mail addresses exist here), one row per value. A tap reports the person
// and the value's index; "Cancel" reports a cancel. Main thread only.
class ABPeoplePickerNavigationController : public UINavigationController {
public:
    ABPeoplePickerNavigationController();

    void setPeoplePickerDelegate(const std::weak_ptr<ABPeoplePickerNavigationControllerDelegate>& delegate);
    std::shared_ptr<ABPeoplePickerNavigationControllerDelegate> peoplePickerDelegate() const {
        return delegate_.lock();
    }
    // The properties shown; e-mail addresses when empty.
    void setDisplayedProperties(std::vector<int> properties) { displayedProperties_ = std::move(properties); }
    const std::vector<int>& displayedProperties() const { return displayedProperties_; }
    const std::shared_ptr<ABPeoplePickerListController>& list() const { return list_; }

private:
    explicit ABPeoplePickerNavigationController(std::shared_ptr<ABPeoplePickerListController> list);

    std::weak_ptr<ABPeoplePickerNavigationControllerDelegate> delegate_;
    std::vector<int> displayedProperties_;
    std::shared_ptr<ABPeoplePickerListController> list_;
};

}  // namespace platform
