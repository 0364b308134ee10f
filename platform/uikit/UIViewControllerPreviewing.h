#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/UIGeometry.h"
#include "platform/uikit/UIPreviewAction.h"
#include "platform/uikit/UIViewControllerPreviewingDelegate.h"

namespace platform {

class UIView;
class UIViewController;
class UIViewControllerPreviewing;

// A registration of a source view for peek and pop. A press on the source view
// is simulated by the test or terminal: peek asks the delegate for a screen,
// pop commits it, and a quick action runs its handler.
class UIViewControllerPreviewing {
public:
    UIViewControllerPreviewing(std::weak_ptr<UIViewControllerPreviewingDelegate> delegate,
                               std::weak_ptr<UIView> sourceView)
        : delegate_(std::move(delegate)), sourceView_(std::move(sourceView)) {}

    std::shared_ptr<UIViewControllerPreviewingDelegate> delegate() const { return delegate_.lock(); }
    std::shared_ptr<UIView> sourceView() const { return sourceView_.lock(); }
    CGRect sourceRect;

    std::shared_ptr<UIViewController> simulateUserPeek(CGPoint location);
    void simulateUserPop(const std::shared_ptr<UIViewController>& peeked);
    // Runs the peeked screen's quick action of that title, also one inside a
    // group of actions (a group's own title only opens it); false when it has none.
    static bool simulateUserPreviewAction(const std::shared_ptr<UIViewController>& peeked, const std::string& title);

private:
    std::weak_ptr<UIViewControllerPreviewingDelegate> delegate_;
    std::weak_ptr<UIView> sourceView_;
};

}  // namespace platform
