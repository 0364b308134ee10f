#pragma once

#include <memory>

#include "platform/graphics/UIGeometry.h"

namespace platform {

class CALayer;
class CGContext;
class UIImage;
class UIView;

// Draws views into pixels, as the platform's layer rendering does: for each
// visible view, in its bounds coordinates, its background colour (inside
// its rounded corners), its layer's contents, its own look (a label's text,
// an image view's image by content mode, a control's face; see
// ControlRenderer.h), its drawRect, its layer's sublayers, then its
// subviews in order (cut to its bounds when it clips), its border on top,
// with its alpha and its layer's mask applied to the whole. Main thread only.
class ViewRenderer {
public:
    // Draws the view and its subviews into the context, the view's bounds
    // origin at the context's origin.
    static void renderView(UIView& view, CGContext& context);
    // Draws a layer that is not a view's own, in its own coordinates.
    static void renderLayer(const CALayer& layer, CGContext& context);
    // The view drawn into a new image of its bounds size at `scale` (0: the
    // main screen's), over an opaque white ground when `opaque`; nullptr for
    // a view of empty size or one too large to draw.
    static std::shared_ptr<UIImage> imageOfView(UIView& view, double scale, bool opaque);
};

}  // namespace platform
