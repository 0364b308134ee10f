#pragma once

#include <cstddef>

typedef struct _cairo_surface cairo_surface_t;

namespace platform {

// Image surfaces of cleared pixels. A large bitmap (a decoded photo) gets
// pages of its own, given back to the system when the surface is destroyed:
// the allocator would otherwise keep the freed pixels of every thread that
// decoded one, split by the small allocations that follow, so that a pool of
// threads decoding photo after photo grew by a few bitmaps each. Each thread
// keeps the last pages it let go for its next large bitmap (cleared again),
// so that decoding photo after photo does not have the system clear new
// pages each time: at most one such mapping per thread, unmapped when the
// thread ends. Small surfaces come from the heap as usual.
class BitmapSurface {
public:
    // Bitmaps of at least this many bytes get pages of their own.
    static constexpr std::size_t kOwnPagesFrom = 1u << 20;

    // As cairo_image_surface_create of that cairo_format_t (the caller owns
    // the reference): a surface in error state when it cannot be made.
    static cairo_surface_t* create(int cairoFormat, int width, int height);
};

}  // namespace platform
