#pragma once

#include <array>

typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_matrix cairo_matrix_t;

namespace platform {

// A picture shrunk to between half and three quarters of its size (on one
// side at least) with the toolkit's "good" filter: a box filter drawn by the
// image backend, the same integer weights and rounding, pixel for pixel, but
// several times faster (the backend's generic loop dominated drawing a card's
// background). Only the draws it reproduces exactly are taken; the caller
// draws the others through Cairo.
class BoxFilterScaler {
public:
    // Paints `source` (an ARGB32 or RGB24 image surface, extended at its
    // edges) under `userToDevice` (the source's pixel grid to the target's
    // pixels: a scale without rotation or translation) into the rectangle
    // {x0, y0, x1, y1} of whole target pixels of `target` (ARGB32, fully
    // transparent there), as a Cairo paint clipped to that rectangle with the
    // good filter would. False, the target untouched, when that draw is not
    // one it reproduces (another filter, a translation, a scale near a half).
    static bool paint(cairo_surface_t* source, const cairo_matrix_t& userToDevice, const std::array<int, 4>& rect,
                      cairo_surface_t* target);
};

}  // namespace platform
