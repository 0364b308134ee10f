#pragma once

#include <memory>

namespace kestrin {

class CategoryInteractionController;
class CreateCategoryViewController;

// Told once when the category editor's work is done; the opener closes it.
class CreateCategoryViewControllerDelegate {
public:
    virtual ~CreateCategoryViewControllerDelegate() = default;
    virtual void CreateCategoryViewControllerDidCreateCategory(
        CreateCategoryViewController& editor, const std::shared_ptr<CategoryInteractionController>& category) = 0;
    virtual void CreateCategoryViewControllerDidUpdateCategory(
        CreateCategoryViewController& editor, const std::shared_ptr<CategoryInteractionController>& category) = 0;
    virtual void CreateCategoryViewControllerDidDismiss(CreateCategoryViewController& editor) = 0;
};

}  // namespace kestrin
