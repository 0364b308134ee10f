/*
 * Prepares a scene as a category editor and later closes it. A null category selects creation
 * mode, and the editor's reports lead back to close().
 */
#include "ui/category/CategoryEditorOpener.h"

#include "platform/uikit/UINavigationController.h"
#include "ui/category/CreateCategoryViewController.h"

namespace kestrin {

bool CategoryEditorOpener::prepare(const std::shared_ptr<platform::UIViewController>& scene,
                                   const std::shared_ptr<CategoryInteractionController>& category) {
    auto editor = std::dynamic_pointer_cast<CreateCategoryViewController>(scene);
    if (!editor) return false;
    auto opener = std::make_shared<CategoryEditorOpener>();
    editor->setCreationMode(category == nullptr);
    editor->setCatIC(category);
    editor->setDelegate(opener);
    // The editor locks its delegate through a weak reference, so this second link keeps the opener
    // alive after prepare() returns.
    editor->setDelegateOwner(opener);
    return true;
}

void CategoryEditorOpener::close(CreateCategoryViewController& editor) {
    auto navigation = editor.navigationController();
    // A presented navigation controller is dismissed as a whole, with the editor inside it.
    if (navigation && navigation->presentingViewController()) {
        navigation->dismissViewControllerAnimated(true);
    } else if (editor.presentingViewController()) {
        editor.dismissViewControllerAnimated(true);
    }
}

}  // namespace kestrin
