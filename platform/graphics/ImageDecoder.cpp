/*
 * Recognises PNG, JPEG and GIF data by its first bytes and decodes it into bitmaps of 32-bit
 * premultiplied words. decodeWithin first has readHeader take the format and size straight from
 * the bytes, so an oversized picture is refused before any pixel memory is requested, and then
 * hands the data to the decoder for that format. Each decoder checks the size again as its library
 * reports it, fills a cairo surface directly and passes it to CGImage::adopt. A JPEG may be
 * decoded at reduced size to meet a pixel bound; PNG and GIF are decoded at full size or refused.
 * The Exif orientation is only reported in the header, not applied to the pixels.
 */
#include "platform/graphics/ImageDecoder.h"

#include <cairo.h>
#include <gif_lib.h>
#include <libexif/exif-data.h>
#include <png.h>

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

// libjpeg's header needs the standard I/O declarations first.
#include <jpeglib.h>

#include "platform/graphics/BitmapSurface.h"

namespace platform {

namespace {

// Builds an error in the decoder's domain and passes it to fail. The callers here ignore the
// result and return their own nullptr or nullopt.
bool refuse(Error* error, ImageDecoderError code, const std::string& text) {
    return fail(error, Error::withDescription(ImageDecoderErrorDomain, long(code), text));
}

// Reads a big-endian number, as PNG stores them. The caller must have checked that i + 3 is inside
// the data.
uint32_t be32(const Bytes& b, size_t i) {
    return (uint32_t(b[i]) << 24) | (uint32_t(b[i + 1]) << 16) | (uint32_t(b[i + 2]) << 8) | b[i + 3];
}

bool isPng(const Bytes& b) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return b.size() >= 8 && std::equal(signature, signature + 8, b.begin());
}
bool isGif(const Bytes& b) { return b.size() >= 6 && b[0] == 'G' && b[1] == 'I' && b[2] == 'F'; }
bool isJpeg(const Bytes& b) { return b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF; }

// The frame size of a JPEG from its first start-of-frame segment.
bool jpegSize(const Bytes& b, size_t& width, size_t& height) {
    // Starts behind the two bytes of the start-of-image marker, which isJpeg has already checked.
    // The loop condition keeps the marker and its two length bytes inside the data.
    size_t i = 2;
    while (i + 3 < b.size()) {
        if (b[i] != 0xFF) return false;
        const uint8_t marker = b[i + 1];
        if (marker == 0xFF) {  // fill byte
            ++i;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // markers without a length
            i += 2;
            continue;
        }
        const size_t length = (size_t(b[i + 2]) << 8) | b[i + 3];
        if (length < 2) return false;
        // The frame headers lie between 0xC0 and 0xCF, but three codes in that range mean
        // something else: 0xC4 is a Huffman table, 0xC8 is reserved and 0xCC sets arithmetic
        // coding conditions.
        const bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (sof) {
            // The segment holds two length bytes, one precision byte, then height before width, so
            // the last byte needed is at i + 8.
            if (i + 8 >= b.size()) return false;
            height = (size_t(b[i + 5]) << 8) | b[i + 6];
            width = (size_t(b[i + 7]) << 8) | b[i + 8];
            return true;
        }
        if (marker == 0xDA || marker == 0xD9) return false;  // image data before any frame header
        // The length counts its own two bytes but not the marker: a segment at 2 with length 16
        // puts the next marker at 20. A length below 2 was refused above.
        i += 2 + length;
    }
    return false;
}

// Gives the Exif orientation, 1 to 8. Missing Exif data, a missing tag, an entry of another type
// or a value out of range all give 1, the upright orientation.
int exifOrientationOf(const Bytes& data) {
    ExifData* exif = exif_data_new_from_data(data.data(), static_cast<unsigned int>(std::min<size_t>(data.size(), 0xFFFFFFFFu)));
    if (!exif) return 1;
    int orientation = 1;
    if (ExifEntry* entry = exif_content_get_entry(exif->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION)) {
        if (entry->format == EXIF_FORMAT_SHORT && entry->components >= 1 && entry->size >= 2) {
            // The number is stored in the byte order the Exif block declares, which need not be
            // the machine's.
            const int value = exif_get_short(entry->data, exif_data_get_byte_order(exif));
            if (value >= 1 && value <= 8) orientation = value;
        }
    }
    exif_data_unref(exif);
    return orientation;
}

// Makes a surface whose pixels can be written directly, or nullptr when cairo fails. The sides are
// cast to int, so callers check them against the size limits first.
CGImage::Surface newSurface(bool alpha, size_t width, size_t height) {
    CGImage::Surface s(BitmapSurface::create(alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, int(width), int(height)));
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    cairo_surface_flush(s.get());
    return s;
}

// Rows are found by the surface's stride, not by width * 4, because cairo may pad them. Both
// formats used here hold one 32-bit word per pixel.
uint32_t* surfaceRow(cairo_surface_t* s, size_t y) {
    return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) + y * size_t(cairo_image_surface_get_stride(s)));
}

std::shared_ptr<CGImage> decodePng(const Bytes& data, Error* error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) {
        refuse(error, ImageDecoderError::Corrupt, std::string("unreadable PNG: ") + image.message);
        return nullptr;
    }
    if (!CGImageSizeIsAllowed(image.width, image.height)) {
        png_image_free(&image);
        refuse(error, ImageDecoderError::TooLarge, "the PNG is larger than allowed");
        return nullptr;
    }
    // This must be read before image.format is overwritten below with a format that has alpha. A
    // palette picture counts as having alpha, whatever its palette holds.
    const bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0 || (image.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
    // Pixels arrive as 32-bit words in memory order B, G, R, A on little-endian machines.
    image.format = std::endian::native == std::endian::little ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
    auto surface = newSurface(true, image.width, image.height);
    if (!surface) {
        png_image_free(&image);
        refuse(error, ImageDecoderError::TooLarge, "no memory for the PNG");
        return nullptr;
    }
    const int stride = cairo_image_surface_get_stride(surface.get());
    // The stride parameter counts components, which for these 8-bit formats is the same as bytes,
    // so cairo's stride fits as it is.
    if (!png_image_finish_read(&image, nullptr, cairo_image_surface_get_data(surface.get()), stride, nullptr)) {
        refuse(error, ImageDecoderError::Corrupt, std::string("corrupt PNG: ") + image.message);
        png_image_free(&image);
        return nullptr;
    }
    // The reader gives straight alpha; the bitmap keeps premultiplied colour.
    for (size_t y = 0; y < image.height; ++y) {
        uint32_t* p = surfaceRow(surface.get(), y);
        for (size_t x = 0; x < image.width; ++x) {
            const uint32_t v = p[x], a = v >> 24;
            if (a == 255) continue;
            // Adding 127 rounds to nearest: 200 at alpha 127 gives 25527 / 255 = 100, where plain
            // division would give 99. The result cannot exceed the alpha, as premultiplied colour
            // requires, and alpha 0 clears the whole word.
            const auto pre = [a](uint32_t c) { return (c * a + 127) / 255; };
            p[x] = (a << 24) | (pre((v >> 16) & 0xFF) << 16) | (pre((v >> 8) & 0xFF) << 8) | pre(v & 0xFF);
        }
    }
    cairo_surface_mark_dirty(surface.get());
    if (!alpha) {
        // Same words, read as an opaque bitmap.
        auto opaque = newSurface(false, image.width, image.height);
        // If there is no memory for the opaque copy, the picture is still returned in the bitmap
        // with alpha instead of failing.
        if (!opaque) return CGImage::adopt(std::move(surface));
        for (size_t y = 0; y < image.height; ++y) std::memcpy(surfaceRow(opaque.get(), y), surfaceRow(surface.get(), y), image.width * 4);
        cairo_surface_mark_dirty(opaque.get());
        return CGImage::adopt(std::move(opaque));
    }
    return CGImage::adopt(std::move(surface));
}

struct JpegErrorManager {
    // Must stay the first member: libjpeg knows only this part, and jpegFail casts its address
    // back to the whole struct.
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg requires that its error handler does not return. The message is formatted first, for the
// caller to report, and then control jumps to the latest setjmp. The helpers below each set their
// own jump point, because jumping into a function that has already returned is undefined.
void jpegFail(j_common_ptr info) {
    auto* manager = reinterpret_cast<JpegErrorManager*>(info->err);
    (*info->err->format_message)(info, manager->message);
    std::longjmp(manager->jump, 1);
}

// Drops warnings and trace messages that libjpeg would otherwise print. Data it can recover from
// is therefore still decoded, and only fatal errors reach jpegFail.
void jpegQuiet(j_common_ptr, int) {}

// The decoder state lives outside the frame that calls setjmp, so that a
// longjmp back into it leaves nothing indeterminate.
struct JpegDecode {
    jpeg_decompress_struct info{};
    JpegErrorManager errors{};
    CGImage::Surface surface;
    std::vector<uint8_t> cmykRow;
    bool cmyk = false;
};

bool jpegReadHeader(JpegDecode& d, const Bytes& data) {
    if (setjmp(d.errors.jump)) return false;
    jpeg_mem_src(&d.info, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&d.info, TRUE);
    // libjpeg can turn YCCK into CMYK but neither of them into RGB, so both are requested as CMYK
    // and converted in jpegReadPixels. Other pictures are delivered in the byte order that makes a
    // 0xAARRGGBB word on this machine. The choice must follow jpeg_read_header, which sets its own
    // default.
    d.cmyk = d.info.jpeg_color_space == JCS_CMYK || d.info.jpeg_color_space == JCS_YCCK;
    d.info.out_color_space = d.cmyk ? JCS_CMYK : (std::endian::native == std::endian::little ? JCS_EXT_BGRA : JCS_EXT_ARGB);
    return true;
}

// Needs the scale set and a surface of the resulting output size. Returns false when libjpeg
// reports a fatal error, with the message left in d.errors.
bool jpegReadPixels(JpegDecode& d) {
    if (setjmp(d.errors.jump)) return false;
    jpeg_start_decompress(&d.info);
    const size_t width = d.info.output_width;
    if (d.cmyk) d.cmykRow.resize(width * 4);
    while (d.info.output_scanline < d.info.output_height) {
        const size_t y = d.info.output_scanline;
        // Keeps a row from being written past the end of the surface.
        if (y >= size_t(cairo_image_surface_get_height(d.surface.get()))) break;
        uint32_t* out = surfaceRow(d.surface.get(), y);
        // Ordinary pictures are decoded straight into the surface row; CMYK goes through a row
        // buffer because its four bytes are not yet a pixel.
        JSAMPROW target = d.cmyk ? d.cmykRow.data() : reinterpret_cast<JSAMPROW>(out);
        jpeg_read_scanlines(&d.info, &target, 1);
        if (d.cmyk) {
            // Files with an Adobe marker store CMYK inverted, which all such files in practice have.
            for (size_t x = 0; x < width; ++x) {
                const uint8_t* p = &d.cmykRow[x * 4];
                const uint32_t k = p[3];
                const auto channel = [&](uint8_t v) {
                    // Inverted values are amounts of light, so they multiply directly: 200 with k
                    // 128 gives 25600 / 255 = 100. Without the marker they are amounts of ink and
                    // are inverted first: 55 with k 127 gives the same 100.
                    return d.info.saw_Adobe_marker ? uint32_t(v) * k / 255 : (255 - uint32_t(v)) * (255 - k) / 255;
                };
                out[x] = 0xFF000000u | (channel(p[0]) << 16) | (channel(p[1]) << 8) | channel(p[2]);
            }
        }
    }
    jpeg_finish_decompress(&d.info);
    return true;
}

// The JPEG scale denominators libjpeg decodes at.
constexpr unsigned kJpegScales[] = {1, 2, 4, 8};

// Rounds up as libjpeg does, so the size tested matches the size decoded: 1001 at one eighth is
// 126, not 125.
size_t scaledSide(size_t side, unsigned denominator) { return (side + denominator - 1) / denominator; }

// The smallest reduction that brings the picture within the bound; 0 for none.
unsigned jpegScaleWithin(size_t width, size_t height, size_t maxPixelCount) {
    // Denominators are tried in rising order, so the first fit keeps the most detail. With a bound
    // of 10 million, 8000 x 6000 fails at 1, fails at 2 with 12 million and passes at 4 with 3
    // million.
    for (unsigned denominator : kJpegScales)
        if (scaledSide(width, denominator) * scaledSide(height, denominator) <= maxPixelCount) return denominator;
    return 0;
}

// Must run after the header is read and before decompression starts. Calculating the dimensions
// here lets decodeJpeg create the surface before any row is decoded.
bool jpegSetScale(JpegDecode& d, unsigned denominator) {
    if (setjmp(d.errors.jump)) return false;
    d.info.scale_num = 1;
    d.info.scale_denom = denominator;
    jpeg_calc_output_dimensions(&d.info);
    return true;
}

std::shared_ptr<CGImage> decodeJpeg(const Bytes& data, size_t maxPixelCount, Error* error) {
    auto d = std::make_unique<JpegDecode>();
    d->info.err = jpeg_std_error(&d->errors.base);
    d->errors.base.error_exit = jpegFail;
    d->errors.base.emit_message = jpegQuiet;
    jpeg_create_decompress(&d->info);
    // Frees libjpeg's state on each return below. It is declared after d, so it runs before the
    // memory it points into is released.
    struct Destroy {
        jpeg_decompress_struct* info;
        ~Destroy() { jpeg_destroy_decompress(info); }
    } destroy{&d->info};
    if (!jpegReadHeader(*d, data)) {
        refuse(error, ImageDecoderError::Corrupt, std::string("unreadable JPEG: ") + d->errors.message);
        return nullptr;
    }
    // The full size must be within the general limits even when the picture would be decoded
    // smaller.
    if (!CGImageSizeIsAllowed(d->info.image_width, d->info.image_height)) {
        refuse(error, ImageDecoderError::TooLarge, "the JPEG is larger than allowed");
        return nullptr;
    }
    const unsigned denominator = jpegScaleWithin(d->info.image_width, d->info.image_height, maxPixelCount);
    if (denominator == 0) {
        refuse(error, ImageDecoderError::TooLarge, "the JPEG is larger than allowed here");
        return nullptr;
    }
    if (!jpegSetScale(*d, denominator)) {
        refuse(error, ImageDecoderError::Corrupt, std::string("unreadable JPEG: ") + d->errors.message);
        return nullptr;
    }
    d->surface = newSurface(false, d->info.output_width, d->info.output_height);
    if (!d->surface) {
        refuse(error, ImageDecoderError::TooLarge, "no memory for the JPEG");
        return nullptr;
    }
    if (!jpegReadPixels(*d)) {
        refuse(error, ImageDecoderError::Corrupt, std::string("corrupt JPEG: ") + d->errors.message);
        return nullptr;
    }
    cairo_surface_mark_dirty(d->surface.get());
    return CGImage::adopt(std::move(d->surface));
}

struct GifReader {
    const Bytes* data;
    size_t position = 0;
};

// Feeds giflib from memory. Near the end it hands over fewer bytes than asked for, which giflib
// treats as a read error; the position never passes the end of the data.
int gifRead(GifFileType* gif, GifByteType* buffer, int length) {
    auto* reader = static_cast<GifReader*>(gif->UserData);
    const size_t n = std::min<size_t>(size_t(std::max(length, 0)), reader->data->size() - reader->position);
    std::memcpy(buffer, reader->data->data() + reader->position, n);
    reader->position += n;
    return int(n);
}

std::shared_ptr<CGImage> decodeGif(const Bytes& data, Error* error) {
    GifReader reader{&data};
    int status = 0;
    GifFileType* gif = DGifOpen(&reader, gifRead, &status);
    if (!gif) {
        refuse(error, ImageDecoderError::Corrupt, "unreadable GIF");
        return nullptr;
    }
    struct Close {
        GifFileType* gif;
        ~Close() {
            int ignored = 0;
            DGifCloseFile(gif, &ignored);
        }
    } close{gif};
    // giflib gives signed sizes. A negative one becomes 0, and an empty screen is reported as
    // corrupt, not as too large.
    const size_t width = size_t(std::max(gif->SWidth, 0)), height = size_t(std::max(gif->SHeight, 0));
    if (!CGImageSizeIsAllowed(width, height)) {
        refuse(error, width && height ? ImageDecoderError::TooLarge : ImageDecoderError::Corrupt,
               "the GIF's size is not allowed");
        return nullptr;
    }
    auto canvas = newSurface(true, width, height);
    if (!canvas) {
        refuse(error, ImageDecoderError::TooLarge, "no memory for the GIF");
        return nullptr;
    }
    // -1 matches no pixel, since indices run from 0 to 255. A graphics control extension read
    // before the picture may replace it.
    int transparent = -1;
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) break;
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* extension = nullptr;
            if (DGifGetExtension(gif, &code, &extension) == GIF_ERROR) break;
            // The first byte of an extension block is its length, and the control data behind it
            // takes four bytes.
            if (code == GRAPHICS_EXT_FUNC_CODE && extension && extension[0] >= 4) {
                GraphicsControlBlock control;
                if (DGifExtensionToGCB(extension[0], extension + 1, &control) == GIF_OK) transparent = control.TransparentColor;
            }
            // The remaining blocks must be read even when they are of no use, because the next
            // record starts only after them. giflib sets the pointer to null at the last one.
            while (extension) {
                if (DGifGetExtensionNext(gif, &extension) == GIF_ERROR) {
                    refuse(error, ImageDecoderError::Corrupt, "corrupt GIF extension");
                    return nullptr;
                }
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) break;
        if (DGifGetImageDesc(gif) == GIF_ERROR) break;
        const GifImageDesc& desc = gif->Image;
        // A picture's own colour table takes precedence over the one shared by the whole file;
        // with neither, there are no colours to draw with.
        const ColorMapObject* colors = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        const size_t w = size_t(std::max(desc.Width, 0)), h = size_t(std::max(desc.Height, 0));
        if (!colors || !CGImageSizeIsAllowed(w, h)) break;
        std::vector<GifPixelType> line(w);
        std::vector<size_t> order;
        if (desc.Interlace) {
            // An interlaced picture stores its rows in four passes. With 10 rows the order is 0,
            // 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
            const size_t starts[4] = {0, 4, 2, 1}, steps[4] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass) {
                for (size_t y = starts[pass]; y < h; y += steps[pass]) order.push_back(y);
            }
        } else {
            for (size_t y = 0; y < h; ++y) order.push_back(y);
        }
        for (size_t y : order) {
            if (DGifGetLine(gif, line.data(), int(w)) == GIF_ERROR) {
                refuse(error, ImageDecoderError::Corrupt, "corrupt GIF image data");
                return nullptr;
            }
            const long cy = long(desc.Top) + long(y);
            // The picture may reach beyond the screen. Rows outside are skipped only after being
            // read, because the compressed lines can only be taken in sequence.
            if (cy < 0 || cy >= long(height)) continue;
            uint32_t* out = surfaceRow(canvas.get(), size_t(cy));
            for (size_t x = 0; x < w; ++x) {
                const long cx = long(desc.Left) + long(x);
                const int index = line[x];
                // Leaves the canvas untouched for pixels beside the screen, for the transparent
                // index and for indices the colour table does not have.
                if (cx < 0 || cx >= long(width) || index == transparent || index >= colors->ColorCount) continue;
                const GifColorType& c = colors->Colors[index];
                out[cx] = 0xFF000000u | (uint32_t(c.Red) << 16) | (uint32_t(c.Green) << 8) | c.Blue;
            }
        }
        cairo_surface_mark_dirty(canvas.get());
        // Only the first picture of an animation is shown.
        return CGImage::adopt(std::move(canvas));
    }
    refuse(error, ImageDecoderError::Corrupt, "the GIF holds no picture");
    return nullptr;
}

}  // namespace

std::optional<ImageHeader> ImageDecoder::readHeader(const Bytes& b, Error* error) {
    ImageHeader header;
    if (isPng(b)) {
        // The header chunk must come first: after 8 signature bytes and 4 length bytes its type is
        // at 12, the width at 16 and the height at 20, which makes 24 bytes.
        if (b.size() < 24 || std::memcmp(&b[12], "IHDR", 4) != 0) {
            refuse(error, ImageDecoderError::UnknownFormat, "a PNG without its header chunk");
            return std::nullopt;
        }
        header.format = ImageFormat::Png;
        header.width = be32(b, 16);
        header.height = be32(b, 20);
    } else if (isGif(b)) {
        if (b.size() < 10) {
            refuse(error, ImageDecoderError::UnknownFormat, "a GIF cut short");
            return std::nullopt;
        }
        header.format = ImageFormat::Gif;
        // GIF stores its sizes low byte first: 0x40 0x01 is 64 + 256 = 320.
        header.width = b[6] | (size_t(b[7]) << 8);
        header.height = b[8] | (size_t(b[9]) << 8);
    } else if (isJpeg(b)) {
        header.format = ImageFormat::Jpeg;
        if (!jpegSize(b, header.width, header.height)) {
            refuse(error, ImageDecoderError::UnknownFormat, "a JPEG without a frame header");
            return std::nullopt;
        }
        header.exifOrientation = exifOrientationOf(b);
    } else {
        refuse(error, ImageDecoderError::UnknownFormat, "not a PNG, JPEG or GIF picture");
        return std::nullopt;
    }
    if (!CGImageSizeIsAllowed(header.width, header.height)) {
        const bool empty = header.width == 0 || header.height == 0;
        refuse(error, empty ? ImageDecoderError::Corrupt : ImageDecoderError::TooLarge,
               empty ? "a picture without pixels" : "the picture is larger than allowed");
        return std::nullopt;
    }
    return header;
}

std::shared_ptr<CGImage> ImageDecoder::decode(const Bytes& data, Error* error) {
    // With the general limit as the bound, a JPEG that passes the header check is decoded at full
    // size.
    return decodeWithin(data, kCGImageMaxPixelCount, error);
}

bool ImageDecoder::fitsWithin(const ImageHeader& header, size_t maxPixelCount) {
    // A JPEG fits if one of its reduced sizes does: 5000 x 4000 passes a bound of 6 million
    // because half size is 2500 x 2000, or 5 million.
    if (header.format == ImageFormat::Jpeg) return jpegScaleWithin(header.width, header.height, maxPixelCount) != 0;
    // The sides are compared singly first, so one huge side is refused before the product is
    // formed.
    return header.width <= maxPixelCount && header.height <= maxPixelCount &&
           header.width * header.height <= maxPixelCount;
}

std::shared_ptr<CGImage> ImageDecoder::decodeWithin(const Bytes& data, size_t maxPixelCount, Error* error) {
    const auto header = readHeader(data, error);
    if (!header) return nullptr;
    if (!fitsWithin(*header, maxPixelCount)) {
        refuse(error, ImageDecoderError::TooLarge, "the picture is larger than allowed here");
        return nullptr;
    }
    switch (header->format) {
        case ImageFormat::Png: return decodePng(data, error);
        // Only the JPEG decoder takes the bound, to choose its reduction; for the other formats
        // fitsWithin has already tested the full size.
        case ImageFormat::Jpeg: return decodeJpeg(data, maxPixelCount, error);
        case ImageFormat::Gif: return decodeGif(data, error);
    }
    return nullptr;
}

}  // namespace platform
