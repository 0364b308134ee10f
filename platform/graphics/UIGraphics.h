#pragma once

#include <memory>

#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIGeometry.h"

namespace platform {

class UIImage;

// The UI toolkit's current drawing context, one stack per thread: image
// contexts begun here, and contexts pushed for drawing code that draws into
// "the current context" (a view's drawRect, UIImage::drawInRect, text drawing).

// Begins an image context of `size` points, opaque or not, at `scale` pixels
// per point (0: the main screen's scale), and makes it current. An empty or
// oversized size begins no context (the current context is then none) but
// still needs its End.
void UIGraphicsBeginImageContextWithOptions(CGSize size, bool opaque, double scale);
// The same, not opaque, at scale 1.
void UIGraphicsBeginImageContext(CGSize size);
// The current context, or nullptr.
std::shared_ptr<CGContext> UIGraphicsGetCurrentContext();
// The picture drawn so far in the current image context, at its scale;
// nullptr when the current context is none or was not begun as an image context.
std::shared_ptr<UIImage> UIGraphicsGetImageFromCurrentImageContext();
// Ends the current image context; does nothing when there is none.
void UIGraphicsEndImageContext();
// Makes a context current until the matching pop.
void UIGraphicsPushContext(std::shared_ptr<CGContext> context);
void UIGraphicsPopContext();

}  // namespace platform
