#pragma once

#include <memory>

#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGImage.h"

typedef struct _cairo_pattern cairo_pattern_t;

namespace platform {

// How the drawing code samples a bitmap under the current transform of a
// cairo context whose user space is the bitmap's pixel grid: the fast
// qualities (None, Low) read the pixels directly; the others first shrink a
// picture drawn at less than half its size by block means (CGImage::
// createReduced), then filter the rest (bilinear, or a finer filter for High).
class ImageSampling {
public:
    // A pattern for the image, ready to be the source or mask at the current
    // transform (edges extended); owns what it needs until destroyed.
    ImageSampling(cairo_t* cr, const CGImage& image, CGInterpolationQuality quality);
    ~ImageSampling();
    ImageSampling(const ImageSampling&) = delete;
    ImageSampling& operator=(const ImageSampling&) = delete;

    cairo_pattern_t* pattern() const { return pattern_; }
    // Whether the pattern is the image itself under the toolkit's good
    // (box) filter, neither reduced first nor filtered otherwise.
    bool boxFiltersSource() const { return !reduced_ && goodFilter_; }

private:
    std::shared_ptr<CGImage> reduced_;
    cairo_pattern_t* pattern_ = nullptr;
    bool goodFilter_ = false;
};

}  // namespace platform
