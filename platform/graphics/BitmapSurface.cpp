#include "platform/graphics/BitmapSurface.h"

#include <cairo.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

namespace platform {

namespace {

const cairo_user_data_key_t kPagesKey{};

// The mapping's first page holds its length; the pixels start on the next.
std::size_t headerLength() { return std::size_t(::sysconf(_SC_PAGESIZE)); }

void unmapPages(void* base) {
    std::size_t length = 0;
    std::memcpy(&length, base, sizeof length);
    ::munmap(base, length);
}

}  // namespace

cairo_surface_t* BitmapSurface::create(int cairoFormat, int width, int height) {
    const auto format = static_cast<cairo_format_t>(cairoFormat);
    const int stride = width > 0 ? cairo_format_stride_for_width(format, width) : -1;
    if (stride <= 0 || height <= 0 || std::size_t(stride) * std::size_t(height) < kOwnPagesFrom)
        return cairo_image_surface_create(format, width, height);
    const std::size_t length = headerLength() + std::size_t(stride) * std::size_t(height);
    void* base = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (base == MAP_FAILED) return cairo_image_surface_create(format, width, height);
    std::memcpy(base, &length, sizeof length);
    // Fresh anonymous pages read as zeros: the pixels start cleared, as
    // cairo's own; they are made at once rather than one fault at a time.
    auto* pixels = static_cast<unsigned char*>(base) + headerLength();
    cairo_surface_t* surface = cairo_image_surface_create_for_data(pixels, format, width, height, stride);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(surface, &kPagesKey, base, unmapPages) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        unmapPages(base);
        return cairo_image_surface_create(format, width, height);
    }
    return surface;
}

}  // namespace platform
