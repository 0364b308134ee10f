#include "auth/BreakInThumbnail.h"

#include <algorithm>

#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/graphics/ImageEncoder.h"

namespace kestrin {

std::optional<platform::Bytes> BreakInThumbnail::pngThumbnailOfPhoto(const platform::Bytes& photo) {
    auto image = platform::ImageDecoder::decodeWithin(photo, kMaxPhotoPixels);
    if (!image || image->width() == 0 || image->height() == 0) return std::nullopt;
    auto context = platform::CGContext::createImageContext({kSize, kSize}, false, 1.0);
    if (!context) return std::nullopt;
    const double inner = kSize - 2 * kBorder;
    const double w = static_cast<double>(image->width());
    const double h = static_cast<double>(image->height());
    // Aspect fill: the shorter side fills the square, the longer is cropped.
    const double scale = std::max(inner / w, inner / h);
    const platform::CGRect square = platform::CGRectMake(kBorder, kBorder, inner, inner);
    const platform::CGRect drawn =
        platform::CGRectMake(kBorder + (inner - w * scale) / 2, kBorder + (inner - h * scale) / 2, w * scale, h * scale);
    context->setInterpolationQuality(platform::CGInterpolationQuality::High);
    context->beginPath();
    context->addRoundedRect(square, kCornerRadius);
    context->clip();
    context->drawImage(drawn, *image);
    auto thumbnail = context->makeImage();
    if (!thumbnail) return std::nullopt;
    return platform::ImageEncoder::png(*thumbnail);
}

}  // namespace kestrin
