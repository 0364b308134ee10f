#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Bytes.h"
#include "platform/foundation/CGGeometry.h"
#include "platform/uikit/UIGeometry.h"

namespace platform {

class NSBundle;

enum class UIImageOrientation { Up, Down, Left, Right, UpMirrored, DownMirrored, LeftMirrored, RightMirrored };
enum class UIImageRenderingMode { Automatic, AlwaysOriginal, AlwaysTemplate };

// An image: its size in points, its scale, and the encoded bytes it came from
// when it came from a file or data. Pixels are not decoded here; the size is
// read from the PNG or JPEG header. Images are shared and never change.
class UIImage {
public:
    // The image of that name in the bundle's resources (main bundle when null),
    // trying the "@3x" and "@2x" variants and the extensions png, jpg, jpeg and
    // gif; nullptr when there is none. Equal names answer the same object.
    static std::shared_ptr<UIImage> imageNamed(const std::string& name, const NSBundle* bundle = nullptr);
    // An image of PNG or JPEG bytes; nullptr when the bytes are neither.
    static std::shared_ptr<UIImage> imageWithData(const Bytes& data, double scale = 1.0);
    // An image file read from disk; nullptr when unreadable or not an image.
    static std::shared_ptr<UIImage> imageWithContentsOfFile(const std::string& path);
    // A blank image of a size (drawing results, tests).
    static std::shared_ptr<UIImage> imageWithSize(CGSize size, double scale = 1.0);
    // Forgets the named-image cache (tests that change the resources).
    static void clearNamedImageCache();

    CGSize size() const { return size_; }
    double scale() const { return scale_; }
    UIImageOrientation imageOrientation() const { return orientation_; }
    UIImageRenderingMode renderingMode() const { return renderingMode_; }
    UIEdgeInsets capInsets() const { return capInsets_; }
    // The name the image was found under, empty for images made otherwise.
    const std::string& name() const { return name_; }
    // The encoded bytes the image was made from, when there are any.
    const std::optional<Bytes>& data() const { return data_; }

    std::shared_ptr<UIImage> imageWithRenderingMode(UIImageRenderingMode mode) const;
    std::shared_ptr<UIImage> resizableImageWithCapInsets(const UIEdgeInsets& insets) const;
    std::shared_ptr<UIImage> stretchableImageWithLeftCapWidth(long leftCap, long topCap) const;

    UIImage(CGSize size, double scale);

private:
    CGSize size_;
    double scale_ = 1;
    UIImageOrientation orientation_ = UIImageOrientation::Up;
    UIImageRenderingMode renderingMode_ = UIImageRenderingMode::Automatic;
    UIEdgeInsets capInsets_;
    std::string name_;
    std::optional<Bytes> data_;
};

// The PNG encoding of an image: the bytes it was made from when they are PNG;
// nullopt otherwise (pixels are not kept).
std::optional<Bytes> UIImagePNGRepresentation(const std::shared_ptr<UIImage>& image);
// The JPEG encoding: the bytes the image was made from when they are JPEG.
std::optional<Bytes> UIImageJPEGRepresentation(const std::shared_ptr<UIImage>& image, double quality);

}  // namespace platform
