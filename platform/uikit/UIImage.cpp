/*
 * Makes images that know their size and keep their encoded bytes, without decoding pixels. Data
 * passes through readPixelSize, which recognizes the format and finds the dimensions; unrecognized
 * data makes no image. imageNamed looks for a bundle file by scale and extension and shares the
 * result through a cache guarded by a mutex. The variants are copies, and the PNG and JPEG
 * representations return the stored bytes only when they already have that format.
 */
#include "platform/uikit/UIImage.h"

#include <map>
#include <mutex>

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSFileManager.h"

namespace platform {

namespace {

enum class Format { None, Png, Jpeg, Gif };

uint32_t be32(const Bytes& b, size_t i) {
    // Most significant byte first: 00 00 01 2C gives 300. The caller must make sure that b reaches
    // index i + 3.
    return (uint32_t(b[i]) << 24) | (uint32_t(b[i + 1]) << 16) | (uint32_t(b[i + 2]) << 8) | b[i + 3];
}

// The pixel size from the header of an encoded image.
Format readPixelSize(const Bytes& b, double& width, double& height) {
    // Width and height are written only when a format is returned; on None they stay as they were.
    static const uint8_t png[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (b.size() >= 24 && std::equal(png, png + 8, b.begin())) {
        width = be32(b, 16);
        height = be32(b, 20);
        return Format::Png;
    }
    if (b.size() >= 10 && b[0] == 'G' && b[1] == 'I' && b[2] == 'F') {
        // GIF stores the low byte first: 2C 01 gives 300.
        width = b[6] | (b[7] << 8);
        height = b[8] | (b[9] << 8);
        return Format::Gif;
    }
    if (b.size() >= 4 && b[0] == 0xFF && b[1] == 0xD8) {
        // Walk the segments up to a start-of-frame marker.
        size_t i = 2;
        while (i + 9 < b.size()) {
            if (b[i] != 0xFF) return Format::None;
            const uint8_t marker = b[i + 1];
            const size_t length = (size_t(b[i + 2]) << 8) | b[i + 3];
            // 0xC4, 0xC8 and 0xCC lie in the range but start no frame.
            const bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
            if (sof) {
                height = (b[i + 5] << 8) | b[i + 6];
                width = (b[i + 7] << 8) | b[i + 8];
                return Format::Jpeg;
            }
            if (length < 2) return Format::None;
            // The length counts its own two bytes but not the marker's: at i = 2 with length 16,
            // the next segment is at 20.
            i += 2 + length;
        }
    }
    return Format::None;
}

struct NamedCache {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<UIImage>> images;
};

NamedCache& namedCache() {
    static NamedCache cache;
    return cache;
}

}  // namespace

UIImage::UIImage(CGSize size, double scale) : size_(size), scale_(scale > 0 ? scale : 1) {}

std::shared_ptr<UIImage> UIImage::imageWithData(const Bytes& data, double scale) {
    double w = 0, h = 0;
    if (readPixelSize(data, w, h) == Format::None) return nullptr;
    if (scale <= 0) scale = 1;
    // The header gives pixels; 300 by 150 at scale 2 becomes 150 by 75 points.
    auto image = std::make_shared<UIImage>(CGSize{w / scale, h / scale}, scale);
    image->data_ = data;
    return image;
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

std::shared_ptr<UIImage> UIImage::imageNamed(const std::string& name, const NSBundle* bundle) {
    if (name.empty()) return nullptr;
    const NSBundle& b = bundle ? *bundle : NSBundle::mainBundle();
    const std::string key = b.resourcePath().string() + "|" + name;
    auto& cache = namedCache();
    {
        // The lock is released before files are read, so two threads may load the same name;
        // emplace below then keeps the first and both get it.
        std::lock_guard lock(cache.mutex);
        auto it = cache.images.find(key);
        if (it != cache.images.end()) return it->second;
    }
    std::string base = name;
    std::string givenExtension;
    const auto dot = name.rfind('.');
    // A dot with a slash after it belongs to a folder: "icons.v2/star" has no extension,
    // "star.png" has png.
    if (dot != std::string::npos && dot + 1 < name.size() && name.find('/', dot) == std::string::npos) {
        base = name.substr(0, dot);
        givenExtension = name.substr(dot + 1);
    }
    std::vector<std::string> extensions = givenExtension.empty()
                                              ? std::vector<std::string>{"png", "jpg", "jpeg", "gif"}
                                              : std::vector<std::string>{givenExtension};
    std::shared_ptr<UIImage> found;
    for (const char* suffix : {"@3x", "@2x", ""}) {
        for (const auto& ext : extensions) {
            auto path = b.pathForResource(base + suffix, ext);
            if (!path) continue;
            found = imageWithContentsOfFile(path->string());
            if (found) break;
        }
        if (found) break;
    }
    if (!found) return nullptr;
    found->name_ = name;
    std::lock_guard lock(cache.mutex);
    return cache.images.emplace(key, found).first->second;
}

void UIImage::clearNamedImageCache() {
    auto& cache = namedCache();
    std::lock_guard lock(cache.mutex);
    // Images still held elsewhere live on; the next imageNamed loads a new one.
    cache.images.clear();
}

std::shared_ptr<UIImage> UIImage::imageWithRenderingMode(UIImageRenderingMode mode) const {
    // Changing a copy leaves the original, which the named cache may be sharing, as it was.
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
    // Width 21 with leftCap 10 gives right 10, leaving one column to stretch; a cap wider than the
    // image gives 0, not a negative inset.
    if (leftCap > 0) insets.right = std::max(0.0, size_.width - leftCap - 1);
    if (topCap > 0) insets.bottom = std::max(0.0, size_.height - topCap - 1);
    return resizableImageWithCapInsets(insets);
}

std::optional<Bytes> UIImagePNGRepresentation(const std::shared_ptr<UIImage>& image) {
    if (!image || !image->data()) return std::nullopt;
    double w, h;
    if (readPixelSize(*image->data(), w, h) != Format::Png) return std::nullopt;
    return image->data();
}

std::optional<Bytes> UIImageJPEGRepresentation(const std::shared_ptr<UIImage>& image, double) {
    if (!image || !image->data()) return std::nullopt;
    double w, h;
    // There is no conversion: a PNG image answers nullopt here, and JPEG bytes go back unchanged
    // whatever quality is asked for.
    if (readPixelSize(*image->data(), w, h) != Format::Jpeg) return std::nullopt;
    return image->data();
}

}  // namespace platform
