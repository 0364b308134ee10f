/*
 * Loads, combines, resizes and encodes pictures on top of the platform's image type. imageWithURL
 * picks a source by the address prefix: local files pass through readFile and are decoded here at
 * the default scale, while web addresses go to WebPictureLoader, which does its own decoding.
 * combineImage and resizeImage both draw into a fresh bitmap context and wrap the result as a new
 * picture, leaving their inputs as they were. Failures come back as nullptr or nullopt, without a
 * reason.
 */
#include "media/iOSMacImage.h"

#include <cmath>
#include <fstream>
#include <system_error>

#include "platform/foundation/DeviceProfile.h"

#include "media/WebPictureLoader.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIImage.h"

using platform::UIImage;

std::shared_ptr<UIImage> iOSMacImage::imageNamed(const std::string& name) {
    // The platform lookup covers the resources and their "images" folder.
    return UIImage::imageNamed(name);
}

std::shared_ptr<UIImage> iOSMacImage::imageRetinaDisplayWithData(const platform::Bytes& data) {
    return UIImage::imageWithData(data, platform::DeviceProfile::current().scale);
}

std::shared_ptr<UIImage> iOSMacImage::imageWithData(const platform::Bytes& data) { return UIImage::imageWithData(data); }

namespace {

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The file's bytes when it is a regular file of at most `limit` bytes.
std::optional<platform::Bytes> readFile(const std::filesystem::path& path, size_t limit) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    const auto size = std::filesystem::file_size(path, error);
    // The limit is tested before the buffer is allocated, so an oversized file costs no memory. A
    // file of exactly the limit is accepted.
    if (error || size > limit) return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    platform::Bytes bytes(static_cast<size_t>(size));
    // A file that shrank after it was measured gives a short read and counts as a failure; one
    // that grew is cut at the measured size. An empty file skips the read and yields empty bytes,
    // not nullopt.
    if (size > 0 && !file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

std::shared_ptr<UIImage> iOSMacImage::imageWithURL(const std::string& url) {
    std::optional<platform::Bytes> bytes;
    if (startsWith(url, "file://")) {
        bytes = readFile(url.substr(7), kMaxURLBytes);
    } else if (startsWith(url, "/")) {
        bytes = readFile(url, kMaxURLBytes);
    } else if (startsWith(url, "http://") || startsWith(url, "https://")) {
        // Web pictures come through the app's bounded loader, never on the main thread.
        return kestrin::WebPictureLoader::load(url, 1.0, nullptr);
    }
    if (!bytes) return nullptr;
    return UIImage::imageWithData(*bytes);
}

std::shared_ptr<UIImage> iOSMacImage::combineImage(const std::shared_ptr<UIImage>& first,
                                                   const std::shared_ptr<UIImage>& second) {
    if (!first) return nullptr;
    if (!second) return first;
    const platform::CGSize size = first->size();
    // NaN compares false with everything, so the tests against 0 would let it through without
    // isfinite.
    if (!std::isfinite(size.width) || !std::isfinite(size.height) || size.width <= 0 || size.height <= 0)
        return nullptr;
    const double scale = platform::DeviceProfile::current().scale;
    auto context = platform::CGContext::createImageContext(size, false, scale);
    if (!context) return nullptr;
    first->drawInContext(*context, {{0, 0}, size}, platform::CGBlendMode::Normal, 1);
    // Drawn last so that it lies on top, and into the first picture's rectangle: a 200 by 200
    // picture over one of 100 by 50 is squeezed to 100 by 50.
    second->drawInContext(*context, {{0, 0}, size}, platform::CGBlendMode::Normal, 1);
    return UIImage::imageWithCGImage(context->makeImage(), scale);
}

std::optional<platform::Bytes> iOSMacImage::imagePNGRepresentation(const std::shared_ptr<UIImage>& image) {
    if (!image) return std::nullopt;
    return platform::UIImagePNGRepresentation(image);
}

std::optional<platform::Bytes> iOSMacImage::imageJPGRepresentation(const std::shared_ptr<UIImage>& image,
                                                                   double compression) {
    if (!image) return std::nullopt;
    return platform::UIImageJPEGRepresentation(image, compression);
}

std::shared_ptr<UIImage> iOSMacImage::resizeImage(const std::shared_ptr<UIImage>& image, platform::CGSize size) {
    if (!image || !std::isfinite(size.width) || !std::isfinite(size.height) || size.width <= 0 || size.height <= 0)
        return nullptr;
    // The bitmap uses the picture's own scale: a size of 100 by 50 at scale 2 makes 200 by 100
    // pixels.
    auto context = platform::CGContext::createImageContext(size, false, image->scale());
    if (!context) return nullptr;
    image->drawInContext(*context, {{0, 0}, size}, platform::CGBlendMode::Normal, 1);
    // The same pixels are labelled with the screen's scale, so those 200 by 100 pixels measure 100
    // by 50 points on a scale 2 screen but about 67 by 33 on a scale 3 one.
    return UIImage::imageWithCGImage(context->makeImage(), platform::DeviceProfile::current().scale);
}
