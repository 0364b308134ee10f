#pragma once

#include <optional>

#include "platform/foundation/Bytes.h"
#include "platform/graphics/CGImage.h"

namespace platform {

// Writes pixels as PNG or JPEG bytes. Safe on any thread.
class ImageEncoder {
public:
    // PNG with alpha when the image has alpha, grey for grey images and
    // masks, RGB otherwise; nullopt only when the encoder fails.
    static std::optional<Bytes> png(const CGImage& image);
    // Baseline JPEG at a quality from 0 (smallest) to 1 (best), clamped; JPEG
    // has no alpha, so transparent parts come out black.
    static std::optional<Bytes> jpeg(const CGImage& image, double quality);
};

}  // namespace platform
