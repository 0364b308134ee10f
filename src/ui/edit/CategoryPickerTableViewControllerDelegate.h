#pragma once

#include <memory>
#include <string>
#include <vector>

namespace kestrin {

class CategoryInteractionController;
class CategoryPickerTableViewController;

// Receives the category picker's choice.
class CategoryPickerTableViewControllerDelegate {
public:
    virtual ~CategoryPickerTableViewControllerDelegate() = default;
    // Single selection: the category tapped (once per tap).
    virtual void categoryPickerControllerDidSelectCategory(
        CategoryPickerTableViewController& picker, const std::shared_ptr<CategoryInteractionController>& category) = 0;
    // Multiple selection: the ticked identifiers, each time the picker's view
    // is about to disappear.
    virtual void categoryPickerControllerDidSelectCategories(CategoryPickerTableViewController& picker,
                                                             const std::vector<std::string>& categoryIDs) = 0;
};

}  // namespace kestrin
