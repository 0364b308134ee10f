#pragma once

#include "platform/graphics/UIGeometry.h"
#include "platform/uikit/UIView.h"

namespace platform {

class CGContext;

// The looks of the standard views, drawn in a view's bounds coordinates
// between its background and its subviews: a label's text, an image view's
// image placed by its content mode (template images in the tint colour), a
// button's background image, image and title, a text field's text or
// placeholder, the faces of switches, segmented controls, sliders, progress
// bars, page dots and spinners, bar backgrounds and bar item titles, a table
// cell's selection, accessory and separator, and the panel of an alert.
class ControlRenderer {
public:
    static void drawContent(UIView& view, CGContext& context);
    // Whether `parent` draws the subview itself (a button's title label and image view).
    static bool drawsSubview(const UIView& parent, const UIView& subview);
    // Where an image of `imageSize` lands in `bounds` by a content mode.
    static CGRect contentRect(UIViewContentMode mode, const CGRect& bounds, CGSize imageSize);
};

}  // namespace platform
