#include "platform/uikit/UIViewControllerPreviewing.h"

#include "platform/uikit/UIViewController.h"

namespace platform {

std::shared_ptr<UIViewController> UIViewControllerPreviewing::simulateUserPeek(CGPoint location) {
    auto d = delegate();
    return d ? d->previewingContextViewControllerForLocation(*this, location) : nullptr;
}

void UIViewControllerPreviewing::simulateUserPop(const std::shared_ptr<UIViewController>& peeked) {
    if (auto d = delegate(); d && peeked) d->previewingContextCommitViewController(*this, peeked);
}

bool UIViewControllerPreviewing::simulateUserPreviewAction(const std::shared_ptr<UIViewController>& peeked,
                                                           const std::string& title) {
    if (!peeked) return false;
    for (const auto& action : peeked->previewActionItems()) {
        if (action && action->title() == title) {
            if (action->handler()) action->handler()(*action, peeked);
            return true;
        }
    }
    return false;
}

}  // namespace platform
