#pragma once

#include <cstddef>
#include <memory>

namespace kestrin {

class CustomQuickLookController;
class ItemInterationController;

// Supplies the pages of the full-screen viewer and hears its requests: a
// page's item to authenticate, and the end of the viewer on an item.
class CustomQuickLookControllerDelegate {
public:
    virtual ~CustomQuickLookControllerDelegate() = default;
    virtual std::shared_ptr<ItemInterationController> CustomQuickLookControllerItemICAtIndex(
        CustomQuickLookController& viewer, size_t index) = 0;
    virtual size_t CustomQuickLookControllerTotalNumberOfPage(CustomQuickLookController& viewer) = 0;
    virtual void CustomQuickLookControllerNeedAuthenticationForItemIC(
        CustomQuickLookController& viewer, const std::shared_ptr<ItemInterationController>& item) = 0;
    virtual void CustomQuickLookControllerDismissOnItemIC(CustomQuickLookController& viewer,
                                                          const std::shared_ptr<ItemInterationController>& item) = 0;
};

}  // namespace kestrin
