#include "platform/graphics/ImageSampling.h"

#include <cairo.h>

#include <cmath>

namespace platform {

ImageSampling::ImageSampling(cairo_t* cr, const CGImage& image, CGInterpolationQuality quality) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    // Device pixels per image pixel along each side of the image.
    const double sx = std::hypot(m.xx, m.yx), sy = std::hypot(m.xy, m.yy);
    const bool fast = quality == CGInterpolationQuality::None || quality == CGInterpolationQuality::Low;
    if (!fast && (sx < 0.5 || sy < 0.5)) {
        reduced_ = CGImage::createReduced(image, double(image.width()) * sx, double(image.height()) * sy);
    }
    const CGImage& source = reduced_ ? *reduced_ : image;
    pattern_ = cairo_pattern_create_for_surface(source.surface());
    cairo_pattern_set_extend(pattern_, CAIRO_EXTEND_PAD);
    cairo_filter_t filter = CAIRO_FILTER_BILINEAR;
    if (quality == CGInterpolationQuality::None) filter = CAIRO_FILTER_NEAREST;
    if (quality == CGInterpolationQuality::High) filter = CAIRO_FILTER_BEST;
    if (quality == CGInterpolationQuality::Default || quality == CGInterpolationQuality::Medium) {
        // Once reduced, what is left is at most a halving: bilinear suffices.
        filter = reduced_ || (sx >= 0.75 && sy >= 0.75) ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_GOOD;
    }
    cairo_pattern_set_filter(pattern_, filter);
    goodFilter_ = filter == CAIRO_FILTER_GOOD;
    if (reduced_) {
        // The pattern's pixels stand for blocks of the original's.
        cairo_matrix_t scale;
        cairo_matrix_init_scale(&scale, double(reduced_->width()) / double(image.width()),
                                double(reduced_->height()) / double(image.height()));
        cairo_pattern_set_matrix(pattern_, &scale);
    }
}

ImageSampling::~ImageSampling() { cairo_pattern_destroy(pattern_); }

}  // namespace platform
