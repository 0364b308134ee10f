/*
 * Encodes a bitmap in memory, as PNG through libpng's simplified interface or as JPEG through
 * libjpeg. The PNG path first repacks the pixels into a tight byte array, while the JPEG path
 * hands over the bitmap's own rows one by one. A fatal libjpeg error must not return to the
 * library, so jpegWriteFail jumps back into jpegCompress, which then reports false. The function
 * jpeg sets up the library state before that call and tears it down afterwards.
 */
#include "platform/graphics/ImageEncoder.h"

#include <png.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

// libjpeg's header needs the standard I/O declarations first.
#include <jpeglib.h>

namespace platform {

namespace {

const uint32_t* row(const CGImage& image, size_t y) {
    return reinterpret_cast<const uint32_t*>(image.data() + y * image.bytesPerRow());
}

// The base must stay the first member: libjpeg holds only a pointer to it, which jpegWriteFail
// casts back to the whole struct to reach the jump.
struct JpegWriteErrors {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void jpegWriteFail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegWriteErrors*>(info->err)->jump, 1); }
void jpegWriteQuiet(j_common_ptr, int) {}

// The encoder's state lives outside the frame that calls setjmp.
struct JpegEncode {
    jpeg_compress_struct info{};
    JpegWriteErrors errors{};
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
};

bool jpegCompress(JpegEncode& e, const CGImage& image, int quality) {
    if (setjmp(e.errors.jump)) return false;
    jpeg_mem_dest(&e.info, &e.buffer, &e.size);
    e.info.image_width = JDIMENSION(image.width());
    e.info.image_height = JDIMENSION(image.height());
    e.info.input_components = 4;
    // The bitmap's words read as B, G, R, X bytes on little-endian machines.
    e.info.in_color_space = std::endian::native == std::endian::little ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    // The defaults depend on the input colour space, so that is set before; they also reset the
    // quality, so it is set after.
    jpeg_set_defaults(&e.info);
    jpeg_set_quality(&e.info, quality, TRUE);
    jpeg_start_compress(&e.info, TRUE);
    // jpeg_write_scanlines advances next_scanline itself, which is what ends this loop.
    while (e.info.next_scanline < e.info.image_height) {
        JSAMPROW line = const_cast<JSAMPROW>(reinterpret_cast<const JSAMPLE*>(row(image, e.info.next_scanline)));
        jpeg_write_scanlines(&e.info, &line, 1);
    }
    jpeg_finish_compress(&e.info);
    return true;
}

}  // namespace

std::optional<Bytes> ImageEncoder::png(const CGImage& image) {
    const size_t w = image.width(), h = image.height();
    const bool gray = image.colorSpace() == CGColorSpaceModel::Gray || image.isMask();
    const bool alpha = image.hasAlpha();
    const size_t channels = gray ? 1 : alpha ? 4 : 3;
    std::vector<uint8_t> pixels(w * h * channels);
    for (size_t y = 0; y < h; ++y) {
        uint8_t* out = &pixels[y * w * channels];
        for (size_t x = 0; x < w; ++x) {
            if (alpha) {
                const CGPixel p = image.pixelAt(x, y);
                *out++ = p.red;
                *out++ = p.green;
                *out++ = p.blue;
                *out++ = p.alpha;
                continue;
            }
            // A word 0x00112233 becomes the bytes 11, 22, 33; a grey pixel keeps only the low
            // byte.
            const uint32_t v = row(image, y)[x];
            if (gray) {
                *out++ = uint8_t(v & 0xFF);
            } else {
                *out++ = uint8_t(v >> 16);
                *out++ = uint8_t(v >> 8);
                *out++ = uint8_t(v);
            }
        }
    }
    png_image info{};
    info.version = PNG_IMAGE_VERSION;
    info.width = png_uint_32(w);
    info.height = png_uint_32(h);
    info.format = gray ? PNG_FORMAT_GRAY : alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    // One pass into a buffer of the largest size the encoder can produce:
    // asking for the size first would compress the picture twice.
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(info);
    Bytes out(size);
    // The size goes in as the buffer's capacity and comes back as the bytes written, hence the
    // trim below. A row stride of 0 means tightly packed rows, as filled above.
    if (!png_image_write_to_memory(&info, out.data(), &size, 0, pixels.data(), 0, nullptr)) return std::nullopt;
    out.resize(size);
    return out;
}

std::optional<Bytes> ImageEncoder::jpeg(const CGImage& image, double quality) {
    // 0.756 gives 76, 0 is raised to 1, and NaN or an infinity counts as 1.0, so 100.
    const int q = std::clamp(int(std::lround((std::isfinite(quality) ? quality : 1.0) * 100)), 1, 100);
    JpegEncode e;
    e.info.err = jpeg_std_error(&e.errors.base);
    e.errors.base.error_exit = jpegWriteFail;
    e.errors.base.emit_message = jpegWriteQuiet;
    jpeg_create_compress(&e.info);
    const bool ok = jpegCompress(e, image, q);
    jpeg_destroy_compress(&e.info);
    std::optional<Bytes> out;
    // The bytes are copied out because the library's output buffer is malloc memory that
    // jpeg_destroy_compress leaves to the caller.
    if (ok && e.buffer) out = Bytes(e.buffer, e.buffer + e.size);
    std::free(e.buffer);
    return out;
}

}  // namespace platform
