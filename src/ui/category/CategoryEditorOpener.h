#pragma once

#include <memory>

#include "ui/category/CreateCategoryViewControllerDelegate.h"

namespace platform {
class UIViewController;
}

namespace kestrin {

class CategoryInteractionController;

// What the category list does with the editor it opened: sets the editor up
// for a new category (no category) or for the given one, and closes the
// editor's presentation when the editor is done. The editor keeps it alive.
class CategoryEditorOpener : public CreateCategoryViewControllerDelegate {
public:
    // Sets up the editor when `scene` is one; answers whether it was.
    static bool prepare(const std::shared_ptr<platform::UIViewController>& scene,
                        const std::shared_ptr<CategoryInteractionController>& category);

    void CreateCategoryViewControllerDidCreateCategory(CreateCategoryViewController& editor,
                                                       const std::shared_ptr<CategoryInteractionController>&) override {
        close(editor);
    }
    void CreateCategoryViewControllerDidUpdateCategory(CreateCategoryViewController& editor,
                                                       const std::shared_ptr<CategoryInteractionController>&) override {
        close(editor);
    }
    void CreateCategoryViewControllerDidDismiss(CreateCategoryViewController& editor) override { close(editor); }

private:
    static void close(CreateCategoryViewController& editor);
};

}  // namespace kestrin
