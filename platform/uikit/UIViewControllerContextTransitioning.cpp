/*
 * Holds the state one transition hands to its animator and answers lookups from it by key or by
 * controller. Unknown keys give null and controllers with no frame set give CGRectZero, so lookups
 * have no error path. The completion runs through completeTransition, which lets it fire once.
 */
#include "platform/uikit/UIViewControllerContextTransitioning.h"

#include "platform/uikit/UIView.h"
#include "platform/uikit/UIViewController.h"

namespace platform {

UIViewControllerContextTransitioning::UIViewControllerContextTransitioning(std::shared_ptr<UIView> container,
                                                                           std::shared_ptr<UIViewController> from,
                                                                           std::shared_ptr<UIViewController> to,
                                                                           bool animated,
                                                                           UIModalPresentationStyle style)
    : container_(std::move(container)), from_(std::move(from)), to_(std::move(to)), animated_(animated),
      style_(style) {}

// Keys are compared by their text, not by pointer. A view key passed here matches neither test and
// gives nullptr.
std::shared_ptr<UIViewController> UIViewControllerContextTransitioning::viewControllerForKey(
    const std::string& key) const {
    if (key == UITransitionContextFromViewControllerKey) return from_;
    if (key == UITransitionContextToViewControllerKey) return to_;
    return nullptr;
}

std::shared_ptr<UIView> UIViewControllerContextTransitioning::viewForKey(const std::string& key) const {
    if (key == UITransitionContextFromViewKey) return from_ ? from_->view() : nullptr;
    if (key == UITransitionContextToViewKey) return to_ ? to_->view() : nullptr;
    return nullptr;
}

CGRect UIViewControllerContextTransitioning::initialFrameForViewController(
    const std::shared_ptr<UIViewController>& controller) const {
    // The map is searched with find rather than operator[], so asking about an unknown controller
    // adds no entry.
    auto it = initial_.find(controller.get());
    return it == initial_.end() ? CGRectZero : it->second;
}

CGRect UIViewControllerContextTransitioning::finalFrameForViewController(
    const std::shared_ptr<UIViewController>& controller) const {
    auto it = final_.find(controller.get());
    return it == final_.end() ? CGRectZero : it->second;
}

void UIViewControllerContextTransitioning::completeTransition(bool didComplete) {
    if (completed_) return;
    completed_ = true;
    // The completion is moved to a local and completed_ is already set, so a nested
    // completeTransition returns at once. Whatever the completion captured is released when this
    // call ends, not when the context dies.
    auto completion = std::move(completion_);
    completion_ = nullptr;
    if (completion) completion(didComplete);
}

}  // namespace platform
