#pragma once

namespace platform {

// How a picture is placed in a box: scaled to fill it, to fit in it or to
// cover it, or kept at its size against an edge or corner.
enum class UIViewContentMode {
    ScaleToFill, ScaleAspectFit, ScaleAspectFill, Redraw, Center, Top, Bottom, Left, Right,
    TopLeft, TopRight, BottomLeft, BottomRight
};

}  // namespace platform
