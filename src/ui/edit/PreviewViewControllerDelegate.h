#pragma once

#include <memory>

namespace kestrin {

class ItemInterationController;
class PreviewViewController;

// Told of the template chosen in a template list that serves as search
// results (the template-set list), instead of the list opening the editor.
class PreviewViewControllerDelegate {
public:
    virtual ~PreviewViewControllerDelegate() = default;
    virtual void PreviewViewControllerDidSelectItemIC(PreviewViewController& controller,
                                                      const std::shared_ptr<ItemInterationController>& templateIC) = 0;
};

}  // namespace kestrin
