#pragma once

#include <string>

namespace kestrin {

class CreateNewItemFieldTableViewController;

// What the new-field screen asks of the screen that edits the item.
class CreateNewItemFieldTableViewControllerDelegate {
public:
    virtual ~CreateNewItemFieldTableViewControllerDelegate() = default;
    // The user confirmed a name (as typed) and a field type; the delegate adds the field and closes the screen.
    virtual void createNewItemFieldTableViewControllerDidCreateFieldWithName(CreateNewItemFieldTableViewController&,
                                                                             const std::string& name,
                                                                             const std::string& type) = 0;
    // YES forbids the name.
    virtual bool doesAFieldAlreadyExistsForName(const std::string& name) = 0;
};

}  // namespace kestrin
