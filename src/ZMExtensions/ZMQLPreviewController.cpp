/*
 * Adds one white subview behind the preview's content, after the base class has done its own
 * loading.
 */
#include "ZMExtensions/ZMQLPreviewController.h"

#include <memory>

#include "platform/graphics/UIColor.h"
#include "platform/uikit/UIView.h"

namespace zm {

void ZMQLPreviewController::viewDidLoad() {
    platform::QLPreviewController::viewDidLoad();
    auto backdrop = std::make_shared<platform::UIView>(view()->bounds());
    backdrop->setBackgroundColor(platform::UIColor::whiteColor());
    // Index 0 is the rearmost place among the subviews.
    view()->insertSubviewAtIndex(backdrop, 0);
}

}  // namespace zm
