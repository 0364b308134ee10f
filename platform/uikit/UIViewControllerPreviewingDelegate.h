#pragma once

#include <memory>

#include "platform/graphics/UIGeometry.h"

namespace platform {

class UIViewController;
class UIViewControllerPreviewing;

// Supplies the screen to peek at a point of the source view, and shows it
// when the user presses on (pop).
class UIViewControllerPreviewingDelegate {
public:
    virtual ~UIViewControllerPreviewingDelegate() = default;
    virtual std::shared_ptr<UIViewController> previewingContextViewControllerForLocation(UIViewControllerPreviewing&,
                                                                                         CGPoint) = 0;
    virtual void previewingContextCommitViewController(UIViewControllerPreviewing&,
                                                       const std::shared_ptr<UIViewController>&) = 0;
};

}  // namespace platform
