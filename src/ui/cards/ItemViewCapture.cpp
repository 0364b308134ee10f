#include "ui/cards/ItemViewCapture.h"

#include "platform/dispatch/MainQueueCheck.h"
#include "platform/uikit/UIView.h"
#include "ui/common/UIImage+Extras.h"

namespace kestrin::ItemViewCapture {

std::shared_ptr<platform::UIImage> captureView(const std::shared_ptr<platform::UIView>& view) {
    platform::assertMainQueue();
    if (!view) return nullptr;
    // Views built off screen have never been laid out: cards place their
    // parts in layoutSubviews.
    view->layoutIfNeeded();
    return Extras::captureView(view);
}

}  // namespace kestrin::ItemViewCapture
