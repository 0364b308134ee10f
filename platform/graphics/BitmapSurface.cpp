#include "platform/graphics/BitmapSurface.h"

#include <cairo.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <utility>

namespace platform {

namespace {

const cairo_user_data_key_t kPagesKey{};

// The mapping's first page holds its length; the pixels start on the next.
std::size_t headerLength() { return std::size_t(::sysconf(_SC_PAGESIZE)); }

std::size_t lengthOf(void* base) {
    std::size_t length = 0;
    std::memcpy(&length, base, sizeof length);
    return length;
}

// The last mapping this thread let go, kept for its next bitmap: a thread
// that decodes photo after photo reuses its pages instead of having new
// ones cleared by the system each time. Unmapped when the thread ends.
struct KeptPages {
    void* base = nullptr;
    ~KeptPages() {
        if (base) ::munmap(base, lengthOf(base));
        base = nullptr;
    }
};
thread_local KeptPages kept;

void letGo(void* base) {
    if (!kept.base) {
        kept.base = base;
        return;
    }
    ::munmap(base, lengthOf(base));
}

// Pages for `length` bytes, the first page holding the mapping's length: the
// ones this thread kept when they are large enough (the `length` bytes
// cleared again), else new ones.
void* pagesFor(std::size_t length) {
    if (kept.base) {
        void* base = std::exchange(kept.base, nullptr);
        if (lengthOf(base) >= length) {
            // Only the pixels asked for are cleared; the rest stays unread.
            std::memset(static_cast<unsigned char*>(base) + headerLength(), 0, length - headerLength());
            return base;
        }
        ::munmap(base, lengthOf(base));
    }
    void* base = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) return nullptr;
    std::memcpy(base, &length, sizeof length);
    return base;
}

}  // namespace

cairo_surface_t* BitmapSurface::create(int cairoFormat, int width, int height) {
    const auto format = static_cast<cairo_format_t>(cairoFormat);
    const int stride = width > 0 ? cairo_format_stride_for_width(format, width) : -1;
    if (stride <= 0 || height <= 0 || std::size_t(stride) * std::size_t(height) < kOwnPagesFrom)
        return cairo_image_surface_create(format, width, height);
    void* base = pagesFor(headerLength() + std::size_t(stride) * std::size_t(height));
    if (!base) return cairo_image_surface_create(format, width, height);
    // The pixels start cleared, as cairo's own: fresh pages read as zeros,
    // kept ones are cleared above.
    auto* pixels = static_cast<unsigned char*>(base) + headerLength();
    cairo_surface_t* surface = cairo_image_surface_create_for_data(pixels, format, width, height, stride);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(surface, &kPagesKey, base, letGo) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        letGo(base);
        return cairo_image_surface_create(format, width, height);
    }
    return surface;
}

}  // namespace platform
