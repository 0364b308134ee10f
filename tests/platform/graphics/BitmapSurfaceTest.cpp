#include <gtest/gtest.h>

#include <cairo.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "platform/graphics/BitmapSurface.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/graphics/ImageEncoder.h"

namespace {

using namespace platform;

// Whether any page of the range is mapped in this process.
bool mapped(const unsigned char* address, std::size_t length) {
    const auto page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    const auto first = std::uintptr_t(address) & ~(page - 1);
    const auto last = std::uintptr_t(address) + length;
    std::vector<unsigned char> resident((last - first + page - 1) / page);
    for (auto at = first; at < last; at += page)
        if (::mincore(reinterpret_cast<void*>(at), page, resident.data()) == 0 || errno != ENOMEM) return true;
    return false;
}

// Two photos decoded and let go in turn on this thread, then a third.
template <class Decode>
void decodeInTurn(const Decode& decode) {
    auto pixelsOf = [](const std::shared_ptr<CGImage>& image) {
        return static_cast<const unsigned char*>(cairo_image_surface_get_data(image->surface()));
    };
    auto first = decode(), second = decode();
    ASSERT_TRUE(first && second);
    const std::size_t length = std::size_t(cairo_image_surface_get_stride(first->surface())) * first->height();
    ASSERT_GE(length, BitmapSurface::kOwnPagesFrom);
    const auto* firstPixels = pixelsOf(first);
    const auto* secondPixels = pixelsOf(second);
    EXPECT_EQ(second->pixelAt(512, 384).red, 0x80);
    first.reset();
    second.reset();
    EXPECT_TRUE(mapped(firstPixels, length)) << "kept for this thread's next bitmap";
    EXPECT_FALSE(mapped(secondPixels, length)) << "any other is given back";
    auto third = decode();
    ASSERT_TRUE(third);
    EXPECT_EQ(pixelsOf(third), firstPixels) << "the kept pages are used again";
    EXPECT_EQ(third->pixelAt(512, 384).red, 0x80);
    EXPECT_EQ(third->pixelAt(0, 0).red, 0x80);
}

// The pixels of a decoded photo have pages of their own, whatever the
// allocator does with large blocks freed before (kept in its heap, they
// would stay with the thread that decoded them): a thread keeps the pages of
// one bitmap it let go for its next one, and gives back any other.
TEST(BitmapSurfaceTest, ADecodedPhotosPixelsGoBackToTheSystemOnceLetGo) {
    {
        // A large block freed first.
        void* block = std::malloc(8u << 20);
        ASSERT_TRUE(block);
        static_cast<volatile unsigned char*>(block)[0] = 1;
        std::free(block);
    }
    std::vector<uint8_t> rgba(1024 * 768 * 4, 0x80);
    auto photo = ImageEncoder::jpeg(*CGImage::createWithRGBA(1024, 768, rgba.data(), false), 0.9);
    ASSERT_TRUE(photo);
    auto decode = [&] { return ImageDecoder::decodeWithin(*photo, 40u * 1000 * 1000); };
    // On a thread of its own, which has kept nothing yet.
    std::thread([&] { decodeInTurn(decode); }).join();
}

// Large and small surfaces alike start cleared and hold what is drawn, also
// when they reuse the pages of one drawn before.
TEST(BitmapSurfaceTest, SurfacesOfAnySizeStartClearedAndDraw) {
    struct Case {
        int width, height;
    };
    for (const auto& c : {Case{4, 3}, Case{1024, 768}, Case{2000, 1500}}) {
        SCOPED_TRACE(c.width);
        cairo_surface_t* surface = BitmapSurface::create(CAIRO_FORMAT_ARGB32, c.width, c.height);
        ASSERT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS);
        EXPECT_EQ(cairo_image_surface_get_width(surface), c.width);
        EXPECT_EQ(cairo_image_surface_get_height(surface), c.height);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        EXPECT_EQ(data[0], 0);
        EXPECT_EQ(data[std::size_t(stride) * std::size_t(c.height - 1) + std::size_t(c.width) * 4 - 1], 0);
        cairo_t* draw = cairo_create(surface);
        cairo_set_source_rgba(draw, 1, 1, 1, 1);
        cairo_paint(draw);
        cairo_destroy(draw);
        cairo_surface_flush(surface);
        EXPECT_EQ(data[std::size_t(stride) * std::size_t(c.height - 1)], 0xFF);
        cairo_surface_destroy(surface);
        cairo_surface_t* again = BitmapSurface::create(CAIRO_FORMAT_ARGB32, c.width, c.height);
        ASSERT_EQ(cairo_surface_status(again), CAIRO_STATUS_SUCCESS);
        const unsigned char* reused = cairo_image_surface_get_data(again);
        EXPECT_EQ(reused[std::size_t(stride) * std::size_t(c.height - 1)], 0) << "cleared again";
        EXPECT_EQ(reused[0], 0);
        cairo_surface_destroy(again);
    }
    cairo_surface_t* refused = BitmapSurface::create(CAIRO_FORMAT_ARGB32, -1, 10);
    EXPECT_NE(cairo_surface_status(refused), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(refused);
}

}  // namespace
