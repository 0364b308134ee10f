/*
 * Makes images from encoded bytes, files, bundle resources, bitmaps or a bare size, and draws and
 * encodes them. An image holds its size in points, a scale and an orientation; its pixels come
 * from a shared PixelSource that cgImage() fills on first use, so making an image from bytes reads
 * just the header. Drawing goes through drawInContext, which applies the orientation, cap insets
 * and tint; encoding takes prepared bytes or uprightCGImage. Two process-wide caches sit behind
 * mutexes: images by name, and the filtered pixels of recent draws of named images. Variants such
 * as resizable images are copies.
 */
#include "platform/graphics/UIImage.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/log/DDLog.h"
#include "platform/graphics/BoxFilterScaler.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/graphics/ImageEncoder.h"
#include "platform/graphics/ImageSampling.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGraphics.h"

namespace platform {

// Where the pixels come from: decoded from the image's bytes, a blank bitmap,
// or given. Resolved once, on first use; shared by the copies of an image.
struct UIImage::PixelSource {
    // Held throughout the decoding, so threads that ask at the same time wait for one result
    // instead of decoding twice.
    std::mutex mutex;
    // Set before the decoding is tried: a failure leaves image null and is not tried again.
    bool resolved = false;
    std::shared_ptr<CGImage> image;
    size_t blankWidth = 0;
    size_t blankHeight = 0;
    // The most pixels the encoded bytes are decoded to.
    size_t maxPixelCount = kCGImageMaxPixelCount;
};

namespace {

bool isTransposed(UIImageOrientation o) {
    return o == UIImageOrientation::Left || o == UIImageOrientation::Right || o == UIImageOrientation::LeftMirrored ||
           o == UIImageOrientation::RightMirrored;
}

// Value 1 and numbers outside 2 to 8 give Up, so a picture with a bad tag is still shown.
UIImageOrientation orientationFromExif(int value) {
    switch (value) {
        case 2: return UIImageOrientation::UpMirrored;
        case 3: return UIImageOrientation::Down;
        case 4: return UIImageOrientation::DownMirrored;
        case 5: return UIImageOrientation::LeftMirrored;
        case 6: return UIImageOrientation::Right;
        case 7: return UIImageOrientation::RightMirrored;
        case 8: return UIImageOrientation::Left;
        default: return UIImageOrientation::Up;
    }
}

// The transform from stored pixels (w x h) to the upright picture.
cairo_matrix_t orientationMatrix(UIImageOrientation o, double w, double h) {
    // The numbers are in cairo's order xx, yx, xy, yy, x0, y0. For Right, x' = h - y and y' = x:
    // with 4 x 3 stored pixels the stored corner (0, 0) moves to (3, 0), the top right of a
    // picture 3 wide and 4 high. The offsets bring the turned picture back to start at 0.
    cairo_matrix_t m;
    switch (o) {
        case UIImageOrientation::Up: cairo_matrix_init(&m, 1, 0, 0, 1, 0, 0); break;
        case UIImageOrientation::Down: cairo_matrix_init(&m, -1, 0, 0, -1, w, h); break;
        case UIImageOrientation::Left: cairo_matrix_init(&m, 0, -1, 1, 0, 0, w); break;
        case UIImageOrientation::Right: cairo_matrix_init(&m, 0, 1, -1, 0, h, 0); break;
        case UIImageOrientation::UpMirrored: cairo_matrix_init(&m, -1, 0, 0, 1, w, 0); break;
        case UIImageOrientation::DownMirrored: cairo_matrix_init(&m, 1, 0, 0, -1, 0, h); break;
        case UIImageOrientation::LeftMirrored: cairo_matrix_init(&m, 0, 1, 1, 0, 0, 0); break;
        case UIImageOrientation::RightMirrored: cairo_matrix_init(&m, 0, -1, -1, 0, h, w); break;
    }
    return m;
}

struct NamedCache {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<UIImage>> images;
};

NamedCache& namedCache() {
    static NamedCache cache;
    return cache;
}

// Named artwork (card backgrounds, masks) is drawn again and again at the
// same size and place, and its finer filtering dominates a card's drawing.
// The filtered pixels of the last few such draws are kept: a hit paints
// them 1:1, which gives exactly the pixels the filtered draw gives (same
// bitmap, same transform, same sampling). Safe on any thread; bounded.
struct ScaledArtwork {
    // Weak, so that the cache does not keep a bitmap alive; an expired entry is dropped at the
    // next insertion.
    std::weak_ptr<const CGImage> bitmap;
    // For a quick comparison and never followed: a later bitmap may get the same address, so a hit
    // also needs the weak pointer to give the same object.
    const CGImage* identity = nullptr;
    cairo_matrix_t matrix{};
    CGInterpolationQuality quality = CGInterpolationQuality::Default;
    // The far corner of the draw in device pixels, which is also the size of the kept surface.
    int x1 = 0, y1 = 0;
    std::shared_ptr<cairo_surface_t> pixels;
};

struct ScaledArtworkCache {
    static constexpr size_t kEntries = 4;
    // Entries cover the device from its origin to the draw's far corner;
    // larger draws are not kept (at most 6 MB an entry).
    static constexpr double kMaxPixels = 1536.0 * 1024.0;
    std::mutex mutex;
    std::vector<ScaledArtwork> entries;  // most recently used last
};

ScaledArtworkCache& scaledArtworkCache() {
    static ScaledArtworkCache cache;
    return cache;
}

bool sameMatrix(const cairo_matrix_t& a, const cairo_matrix_t& b) {
    return a.xx == b.xx && a.yx == b.yx && a.xy == b.xy && a.yy == b.yy && a.x0 == b.x0 && a.y0 == b.y0;
}

// The rectangle in whole device pixels, when its corners lie on pixel edges.
std::optional<std::array<int, 4>> wholeDeviceRect(cairo_t* cr, const CGRect& rect) {
    double x0 = rect.origin.x, y0 = rect.origin.y;
    double x1 = rect.origin.x + rect.size.width, y1 = rect.origin.y + rect.size.height;
    cairo_user_to_device(cr, &x0, &y0);
    cairo_user_to_device(cr, &x1, &y1);
    std::array<double, 4> edges{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
    std::array<int, 4> whole{};
    for (size_t i = 0; i < 4; ++i) {
        const double r = std::round(edges[i]);
        // The first test also refuses values that are not numbers; the limit of 1e7 keeps the
        // conversion to int in range.
        if (!(std::abs(edges[i] - r) < 1e-9) || std::abs(r) > 1e7) return std::nullopt;
        whole[i] = int(r);
    }
    return whole;
}

// The bitmap as the current transform and quality filter it, over the device
// from its origin to the clip rectangle's far corner; null when the draw is
// not one that is worth keeping or cannot be kept exactly.
std::shared_ptr<cairo_surface_t> scaledArtwork(cairo_t* cr, const std::shared_ptr<CGImage>& bitmap,
                                               CGInterpolationQuality quality, const std::array<int, 4>& clip) {
    if (quality == CGInterpolationQuality::None || quality == CGInterpolationQuality::Low) return nullptr;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    // Only scaling (no rotation, no flip) of a picture that is not drawn 1:1.
    if (m.xy != 0 || m.yx != 0 || !(m.xx > 0) || !(m.yy > 0) || (m.xx == 1 && m.yy == 1)) return nullptr;
    // The kept surface starts at the device origin, so a draw that begins at a negative place
    // cannot be held in it.
    if (clip[0] < 0 || clip[1] < 0 || clip[2] <= clip[0] || clip[3] <= clip[1]) return nullptr;
    // Inside a group (alpha, layer masks) the target is shifted: its sampling
    // could round apart from the kept pixels', so such draws are not kept.
    double offsetX = 0, offsetY = 0;
    cairo_surface_get_device_offset(cairo_get_group_target(cr), &offsetX, &offsetY);
    if (offsetX != 0 || offsetY != 0) return nullptr;
    // The whole area from the origin counts: a draw of 100 x 100 ending at (2100, 1600) needs
    // 3,360,000 pixels and is not kept. The product is taken in double because two large int
    // values could overflow.
    if (double(clip[2]) * double(clip[3]) > ScaledArtworkCache::kMaxPixels) return nullptr;
    auto& cache = scaledArtworkCache();
    {
        // Held for the search alone; the filtering below runs unlocked and does not hold up other
        // threads. Two threads that miss at once both filter and both add an entry.
        std::lock_guard lock(cache.mutex);
        for (auto it = cache.entries.begin(); it != cache.entries.end(); ++it) {
            // The near corner is not compared: without rotation or flip the matrix puts the
            // bitmap's corner there, so equal matrices imply it.
            if (it->identity != bitmap.get() || it->bitmap.lock() != bitmap || it->quality != quality ||
                it->x1 != clip[2] || it->y1 != clip[3] || !sameMatrix(it->matrix, m))
                continue;
            // Moving the entry to the back marks it as the latest used.
            auto hit = std::move(*it);
            cache.entries.erase(it);
            cache.entries.push_back(std::move(hit));
            return cache.entries.back().pixels;
        }
    }
    // Starting at the device origin lets the caller's matrix be used unchanged, so the sampling
    // positions are those of a direct draw.
    cairo_surface_t* raw = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, clip[2], clip[3]);
    std::shared_ptr<cairo_surface_t> surface(raw, cairo_surface_destroy);
    if (cairo_surface_status(raw) != CAIRO_STATUS_SUCCESS) return nullptr;
    cairo_t* draw = cairo_create(raw);
    // Clipped before the matrix is set, because clip is already in device pixels.
    cairo_rectangle(draw, clip[0], clip[1], clip[2] - clip[0], clip[3] - clip[1]);
    cairo_clip(draw);
    cairo_set_matrix(draw, &m);
    {
        const ImageSampling sampling(draw, *bitmap, quality);
        // The box filter's draw is made directly when it can be made exactly.
        if (!sampling.boxFiltersSource() || !BoxFilterScaler::paint(bitmap->surface(), m, clip, raw)) {
            cairo_set_source(draw, sampling.pattern());
            cairo_paint(draw);
        }
    }
    const bool ok = cairo_status(draw) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(draw);
    if (!ok) return nullptr;
    cairo_surface_flush(raw);
    std::lock_guard lock(cache.mutex);
    // Expired pictures free their place first.
    std::erase_if(cache.entries, [](const ScaledArtwork& e) { return e.bitmap.expired(); });
    // The front entry is the one unused for longest.
    if (cache.entries.size() >= ScaledArtworkCache::kEntries) cache.entries.erase(cache.entries.begin());
    cache.entries.push_back(ScaledArtwork{bitmap, bitmap.get(), m, quality, clip[2], clip[3], surface});
    return surface;
}

}  // namespace

UIImage::UIImage(CGSize size, double scale)
    : size_(size), scale_(scale > 0 ? scale : 1), pixels_(std::make_shared<PixelSource>()) {
    // Part pixels round up: 10.2 points at scale 2 give 21 pixels. The 1e-9 keeps rounding noise
    // from adding one, so 100.0000000001 stays 100.
    const double w = std::ceil(size.width * scale_ - 1e-9), h = std::ceil(size.height * scale_ - 1e-9);
    if (w >= 1 && h >= 1 && w <= double(kCGImageMaxSide) && h <= double(kCGImageMaxSide)) {
        pixels_->blankWidth = size_t(w);
        pixels_->blankHeight = size_t(h);
    }
}

// Null tells that the header could not be read; the pixels are decoded later, so cgImage() of a
// made image may still answer null.
std::shared_ptr<UIImage> UIImage::imageWithData(const Bytes& data, double scale) {
    const auto header = ImageDecoder::readHeader(data);
    if (!header) return nullptr;
    if (!(scale > 0)) scale = 1;
    const UIImageOrientation orientation = orientationFromExif(header->exifOrientation);
    double w = double(header->width), h = double(header->height);
    // The size is that of the upright picture: 4032 x 3024 stored pixels with EXIF value 6 at
    // scale 2 give 1512 x 2016 points.
    if (isTransposed(orientation)) std::swap(w, h);
    auto image = std::make_shared<UIImage>(CGSize{w / scale, h / scale}, scale);
    image->orientation_ = orientation;
    image->data_ = data;
    image->pixels_ = std::make_shared<PixelSource>();
    return image;
}

std::shared_ptr<UIImage> UIImage::imageWithDataDecodedWithin(const Bytes& data, double scale, size_t maxPixelCount) {
    Error error;
    const auto header = ImageDecoder::readHeader(data, &error);
    if (!header) return nullptr;
    if (!ImageDecoder::fitsWithin(*header, maxPixelCount)) {
        DDLogError("picture of {} x {} pixels refused: over {} pixels", header->width, header->height, maxPixelCount);
        return nullptr;
    }
    auto image = imageWithData(data, scale);
    // Set before anyone else can hold the image, so the mutex is not needed; cgImage() passes the
    // limit on when it decodes.
    if (image) image->pixels_->maxPixelCount = maxPixelCount;
    return image;
}

std::shared_ptr<UIImage> UIImage::imageWithCGImage(std::shared_ptr<CGImage> cg, double scale,
                                                   UIImageOrientation orientation) {
    if (!cg) return nullptr;
    if (!(scale > 0)) scale = 1;
    double w = double(cg->width()), h = double(cg->height());
    if (isTransposed(orientation)) std::swap(w, h);
    auto image = std::make_shared<UIImage>(CGSize{w / scale, h / scale}, scale);
    image->orientation_ = orientation;
    image->pixels_ = std::make_shared<PixelSource>();
    image->pixels_->resolved = true;
    image->pixels_->image = std::move(cg);
    return image;
}

std::shared_ptr<CGImage> UIImage::cgImage() const {
    std::lock_guard lock(pixels_->mutex);
    if (!pixels_->resolved) {
        pixels_->resolved = true;
        if (data_) {
            pixels_->image = ImageDecoder::decodeWithin(*data_, pixels_->maxPixelCount);
        } else if (pixels_->blankWidth > 0) {
            pixels_->image = CGImage::create(pixels_->blankWidth, pixels_->blankHeight);
        }
    }
    return pixels_->image;
}

// Sets up the graphics state, then paints the picture as one stretched piece or, with cap insets,
// as up to nine. The tint, when given, replaces the picture's colours and keeps its alpha.
void UIImage::drawInContext(CGContext& context, const CGRect& rect, CGBlendMode mode, double alpha,
                            const UIColor* tint) const {
    const auto pixels = cgImage();
    if (!pixels || rect.size.width == 0 || rect.size.height == 0) return;
    double w = double(pixels->width()), h = double(pixels->height());
    const double shownW = isTransposed(orientation_) ? h : w, shownH = isTransposed(orientation_) ? w : h;
    const CGInterpolationQuality quality = context.interpolationQuality();
    context.saveGState();
    context.setBlendMode(mode);
    context.setAlpha(context.alpha() * std::clamp(alpha, 0.0, 1.0));
    context.paintNative([&](cairo_t* cr) {
        // Draws `bitmap` (upright when `oriented`) stretched over `dest`.
        // `shared` is the bitmap when it is the named image's own pixels.
        const auto piece = [&](const CGRect& dest, const CGImage& bitmap, bool oriented,
                               const std::shared_ptr<CGImage>& shared) {
            if (dest.size.width <= 0 || dest.size.height <= 0) return;
            const CGRect source{{0, 0}, {oriented ? shownW : double(bitmap.width()), oriented ? shownH : double(bitmap.height())}};
            cairo_save(cr);
            // Worked out before the transforms below, while dest is still in the caller's
            // coordinates. A tinted draw is left out, since the kept pixels hold the picture's own
            // colours.
            const auto clip = shared && !tint ? wholeDeviceRect(cr, dest) : std::nullopt;
            cairo_rectangle(cr, dest.origin.x, dest.origin.y, dest.size.width, dest.size.height);
            cairo_clip(cr);
            cairo_translate(cr, dest.origin.x, dest.origin.y);
            // cairo applies the newest transform first: a stored pixel is turned upright, then
            // scaled to dest, then moved into place.
            cairo_scale(cr, dest.size.width / source.size.width, dest.size.height / source.size.height);
            cairo_translate(cr, -source.origin.x, -source.origin.y);
            if (oriented) {
                const cairo_matrix_t orient = orientationMatrix(orientation_, w, h);
                cairo_transform(cr, &orient);
            }
            if (clip) {
                if (auto scaled = scaledArtwork(cr, shared, quality, *clip)) {
                    // The kept pixels are already in device coordinates. The clip set above stays
                    // in force when the matrix is reset, so only dest is painted.
                    cairo_identity_matrix(cr);
                    cairo_set_source_surface(cr, scaled.get(), 0, 0);
                    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
                    cairo_paint(cr);
                    cairo_restore(cr);
                    return;
                }
            }
            const ImageSampling sampling(cr, bitmap, quality);
            if (tint) {
                cairo_set_source_rgba(cr, tint->red, tint->green, tint->blue, tint->alpha);
                cairo_mask(cr, sampling.pattern());
            } else {
                cairo_set_source(cr, sampling.pattern());
                cairo_paint(cr);
            }
            cairo_restore(cr);
        };
        const UIEdgeInsets& caps = capInsets_;
        const bool capped = caps.top > 0 || caps.left > 0 || caps.bottom > 0 || caps.right > 0;
        // Cap insets count only for upright pixels; a picture of another orientation is stretched
        // whole.
        if (!capped || orientation_ != UIImageOrientation::Up) {
            // Only a named image passes its bitmap on for caching; the cut parts below are new
            // bitmaps on each draw and would not be found again.
            piece(rect, *pixels, true, name_.empty() ? nullptr : pixels);
        } else {
            // A resizable picture: the corners keep their size, the edges and
            // the middle stretch; caps wider than the rectangle shrink alike.
            // Each part is cut out first, so that filtering never reaches
            // into its neighbours.
            const auto cuts = [&](double low, double high, double pixels, double start, double length, double out[4],
                                  double in[4]) {
                // Caps of 10 and 30 on a length of 20 shrink by 0.5 to 5 and 15.
                const double k = low + high > length ? length / (low + high) : 1;
                out[0] = start;
                out[1] = start + low * k;
                out[2] = start + length - high * k;
                out[3] = start + length;
                in[0] = 0;
                // Caps are in points and the bitmap is in pixels: 40 pixels at scale 2 with caps
                // of 8 are cut at 16 and 24. The limits keep the cuts in order when the caps
                // exceed the bitmap.
                in[1] = std::min(low * scale_, pixels);
                in[2] = std::max(in[1], pixels - high * scale_);
                in[3] = pixels;
            };
            double dx[4], sx[4], dy[4], sy[4];
            cuts(caps.left, caps.right, w, rect.origin.x, rect.size.width, dx, sx);
            cuts(caps.top, caps.bottom, h, rect.origin.y, rect.size.height, dy, sy);
            for (int i = 0; i < 3; ++i) {
                for (int j = 0; j < 3; ++j) {
                    auto part = CGImage::createWithImageInRect(pixels, {{sx[i], sy[j]}, {sx[i + 1] - sx[i], sy[j + 1] - sy[j]}});
                    if (part) piece({{dx[i], dy[j]}, {dx[i + 1] - dx[i], dy[j + 1] - dy[j]}}, *part, false, nullptr);
                }
            }
        }
        cairo_new_path(cr);
    });
    context.restoreGState();
}

void UIImage::drawInRect(const CGRect& rect, CGBlendMode mode, double alpha) const {
    if (auto context = UIGraphicsGetCurrentContext()) drawInContext(*context, rect, mode, alpha);
}

void UIImage::drawInRect(const CGRect& rect) const { drawInRect(rect, CGBlendMode::Normal, 1); }

void UIImage::drawAtPoint(CGPoint point) const { drawInRect({point, size_}); }

// Redraws the stored pixels one to one, at scale 1, so points are pixels here. Since the
// orientation is not Up, drawInContext ignores cap insets and the whole picture is turned.
std::shared_ptr<CGImage> UIImage::uprightCGImage() const {
    auto pixels = cgImage();
    if (!pixels || orientation_ == UIImageOrientation::Up) return pixels;
    double w = double(pixels->width()), h = double(pixels->height());
    if (isTransposed(orientation_)) std::swap(w, h);
    auto context = CGContext::createImageContext({w, h}, !pixels->hasAlpha(), 1);
    if (!context) return nullptr;
    context->setInterpolationQuality(CGInterpolationQuality::None);
    drawInContext(*context, {{0, 0}, {w, h}}, CGBlendMode::Copy, 1);
    auto upright = context->makeImage();
    if (upright && pixels->colorSpace() == CGColorSpaceModel::Gray) return CGImage::createGrayCopy(upright);
    return upright;
}

std::shared_ptr<UIImage> UIImage::imageWithContentsOfFile(const std::string& path) {
    auto bytes = NSFileManager::contentsAtPath(path);
    if (!bytes) return nullptr;
    double scale = 1;
    if (path.find("@3x.") != std::string::npos) scale = 3;
    else if (path.find("@2x.") != std::string::npos) scale = 2;
    return imageWithData(*bytes, scale);
}

std::shared_ptr<UIImage> UIImage::imageWithSize(CGSize size, double scale) {
    return std::make_shared<UIImage>(size, scale);
}

// Answers the same object for the same name and bundle until the cache is cleared. A name that is
// not found is not remembered, so it is searched for again each time.
std::shared_ptr<UIImage> UIImage::imageNamed(const std::string& name, const NSBundle* bundle) {
    if (name.empty()) return nullptr;
    const NSBundle& b = bundle ? *bundle : NSBundle::mainBundle();
    const std::string key = b.resourcePath().string() + "|" + name;
    auto& cache = namedCache();
    {
        std::lock_guard lock(cache.mutex);
        auto it = cache.images.find(key);
        if (it != cache.images.end()) return it->second;
    }
    std::string base = name;
    std::string givenExtension;
    const auto dot = name.rfind('.');
    // "icon.png" splits into icon and png; in "v1.2/icon" the dot belongs to a folder and the name
    // stays whole, as does one ending in a dot.
    if (dot != std::string::npos && dot + 1 < name.size() && name.find('/', dot) == std::string::npos) {
        base = name.substr(0, dot);
        givenExtension = name.substr(dot + 1);
    }
    std::vector<std::string> extensions = givenExtension.empty()
                                              ? std::vector<std::string>{"png", "jpg", "jpeg", "gif"}
                                              : std::vector<std::string>{givenExtension};
    std::shared_ptr<UIImage> found;
    // The scale is the outer loop, so a 3x JPEG is preferred to a 2x PNG.
    for (const char* suffix : {"@3x", "@2x", ""}) {
        for (const auto& ext : extensions) {
            auto path = b.pathForResource(base + suffix, ext);
            // Artwork lives in the resources' "images" folder; the folder's
            // root is searched first. A name never leaves that folder.
            if (!path && base.find('/') == std::string::npos && base.find("..") == std::string::npos &&
                ext.find('/') == std::string::npos) {
                const auto inImages = b.resourcePath() / "images" / (base + suffix + "." + ext);
                std::error_code ec;
                if (std::filesystem::is_regular_file(inImages, ec)) path = inImages;
            }
            if (!path) continue;
            found = imageWithContentsOfFile(path->string());
            if (found) break;
        }
        if (found) break;
    }
    if (!found) return nullptr;
    // Set before the image is shared; the name also turns on the keeping of filtered draws.
    found->name_ = name;
    std::lock_guard lock(cache.mutex);
    // Loading ran unlocked, so another thread may have stored the name meanwhile; emplace then
    // keeps the first image and both callers get it.
    return cache.images.emplace(key, found).first->second;
}

void UIImage::clearNamedImageCache() {
    auto& cache = namedCache();
    std::lock_guard lock(cache.mutex);
    cache.images.clear();
}

std::shared_ptr<UIImage> UIImage::imageWithPreparedEncoding(const std::shared_ptr<UIImage>& image,
                                                            UIImageEncoding encoding, double quality, Bytes encoded) {
    if (!image) return nullptr;
    auto copy = std::make_shared<UIImage>(*image);
    // Quality is kept for JPEG alone. The bytes are taken as given and not compared with the
    // image.
    copy->prepared_ = std::make_shared<const PreparedEncoding>(
        PreparedEncoding{encoding, encoding == UIImageEncoding::JPEG ? quality : 0.0, std::move(encoded)});
    return copy;
}

std::shared_ptr<UIImage> UIImage::imageKeepingItsPreparedEncoding(const std::shared_ptr<UIImage>& image) {
    if (!image || !image->prepared_) return image;
    // The new image gets its pixels from the prepared bytes, so it does not hold on to the
    // original's pixels or data.
    auto lean = imageWithData(image->prepared_->bytes, image->scale_);
    // The size can differ: 10.2 points at scale 2 become 21 pixels, which read back as 10.5
    // points. The original is then kept.
    if (!lean || lean->size_.width != image->size_.width || lean->size_.height != image->size_.height) return image;
    lean->renderingMode_ = image->renderingMode_;
    lean->capInsets_ = image->capInsets_;
    lean->prepared_ = image->prepared_;
    return lean;
}

std::optional<Bytes> UIImage::preparedEncoding(UIImageEncoding encoding, double quality) const {
    if (!prepared_ || prepared_->encoding != encoding) return std::nullopt;
    // Quality is compared exactly: bytes made at 0.8 do not serve a request for 0.9.
    if (encoding == UIImageEncoding::JPEG && prepared_->quality != quality) return std::nullopt;
    return prepared_->bytes;
}

std::shared_ptr<UIImage> UIImage::imageWithRenderingMode(UIImageRenderingMode mode) const {
    // Works on a copy, because this image may be the one the name cache shares; the pixel source
    // stays common to both.
    auto copy = std::make_shared<UIImage>(*this);
    copy->renderingMode_ = mode;
    return copy;
}

std::shared_ptr<UIImage> UIImage::resizableImageWithCapInsets(const UIEdgeInsets& insets) const {
    auto copy = std::make_shared<UIImage>(*this);
    copy->capInsets_ = insets;
    return copy;
}

std::shared_ptr<UIImage> UIImage::stretchableImageWithLeftCapWidth(long leftCap, long topCap) const {
    // The platform stretches the one column (row) after the cap; the right and
    // bottom caps are what remains.
    UIEdgeInsets insets{double(topCap), double(leftCap), 0, 0};
    // For a width of 21 and a left cap of 10 the right cap is 10, leaving one point to stretch. A
    // cap of 0 sets no inset on that axis.
    if (leftCap > 0) insets.right = std::max(0.0, size_.width - leftCap - 1);
    if (topCap > 0) insets.bottom = std::max(0.0, size_.height - topCap - 1);
    return resizableImageWithCapInsets(insets);
}

std::optional<Bytes> UIImagePNGRepresentation(const std::shared_ptr<UIImage>& image) {
    if (image)
        if (auto prepared = image->preparedEncoding(UIImageEncoding::PNG, 0)) return prepared;
    // The encoder gets bare pixels, so the orientation is worked into them first.
    const auto pixels = image ? image->uprightCGImage() : nullptr;
    if (!pixels) return std::nullopt;
    return ImageEncoder::png(*pixels);
}

std::optional<Bytes> UIImageJPEGRepresentation(const std::shared_ptr<UIImage>& image, double quality) {
    if (image)
        if (auto prepared = image->preparedEncoding(UIImageEncoding::JPEG, quality)) return prepared;
    const auto pixels = image ? image->uprightCGImage() : nullptr;
    if (!pixels) return std::nullopt;
    return ImageEncoder::jpeg(*pixels, quality);
}

}  // namespace platform
