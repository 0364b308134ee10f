/*
 * Plays the user's part in peek and pop by calling the delegate directly. A peek returns the
 * delegate's controller, which the caller keeps and passes on to the pop or to a quick action;
 * nothing is remembered between the calls.
 */
#include "platform/uikit/UIViewControllerPreviewing.h"

#include "platform/uikit/UIPreviewActionGroup.h"
#include "platform/uikit/UIViewController.h"

namespace platform {

// The delegate is held weakly, so one that has been destroyed gives nullptr, the same answer as a
// delegate with nothing to show.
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
    const auto actions = peeked->previewActionItems();
    auto run = [&](const std::shared_ptr<UIPreviewAction>& action) {
        // An action without a handler still counts as found, so the result is true.
        if (action->handler()) action->handler()(*action, peeked);
        return true;
    };
    // Top-level titles are tried before those inside groups, and the first match wins.
    for (const auto& action : actions)
        if (action && action->title() == title) return run(action);
    // An action of a group: the group is opened, then the action chosen in it.
    for (const auto& action : actions)
        if (auto group = std::dynamic_pointer_cast<UIPreviewActionGroup>(action))
            for (const auto& inner : group->actions())
                if (inner && inner->title() == title) return run(inner);
    return false;
}

}  // namespace platform
