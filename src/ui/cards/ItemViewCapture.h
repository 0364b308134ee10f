#pragma once

#include <memory>

namespace platform {
class UIImage;
class UIView;
}  // namespace platform

namespace kestrin::ItemViewCapture {

// The view laid out, then captured at the main screen's scale (its
// transparency kept); null for no view, an empty one or one too large to
// draw. Main thread.
std::shared_ptr<platform::UIImage> captureView(const std::shared_ptr<platform::UIView>& view);

}  // namespace kestrin::ItemViewCapture
