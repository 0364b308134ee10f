#pragma once

#include <string>

#include "ui/edit/CreateNewItemFieldTableViewControllerDelegate.h"

namespace kestrin {

// What the field choice reports: a field of the template chosen by name. The
// same delegate receives the custom field made from the list's "New field".
class ItemNewFieldChoiceTableViewControllerDelegate : public CreateNewItemFieldTableViewControllerDelegate {
public:
    virtual void itemNewFieldChoiceControllerDidSelectFieldName(const std::string& fieldName) = 0;
};

}  // namespace kestrin
