#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Bytes.h"
#include "platform/foundation/CGGeometry.h"
#include "platform/graphics/UIGeometry.h"

namespace platform {

class NSBundle;
class CGImage;
class CGContext;
struct UIColor;
enum class CGBlendMode;

enum class UIImageOrientation { Up, Down, Left, Right, UpMirrored, DownMirrored, LeftMirrored, RightMirrored };
enum class UIImageRenderingMode { Automatic, AlwaysOriginal, AlwaysTemplate };
// The encodings an image may carry ready-made (see imageWithPreparedEncoding).
enum class UIImageEncoding { PNG, JPEG };

// An image: its size in points, its scale, its orientation and its pixels.
// Images made from PNG, JPEG or GIF bytes read the size (and a JPEG's EXIF
// orientation) from the header at once and decode the pixels on first use;
// bytes that then fail to decode leave an image without pixels, which draws
// nothing and encodes to nothing. Images are shared and never change.
class UIImage {
public:
    // The image of that name in the bundle's resources (main bundle when null),
    // then in their "images" folder, trying the "@3x" and "@2x" variants and
    // the extensions png, jpg, jpeg and gif; nullptr when there is none. Equal
    // names answer the same object.
    static std::shared_ptr<UIImage> imageNamed(const std::string& name, const NSBundle* bundle = nullptr);
    // An image of PNG, JPEG or GIF bytes; nullptr when the bytes are none of
    // these or declare a picture over the bitmap limits (see CGImage.h).
    static std::shared_ptr<UIImage> imageWithData(const Bytes& data, double scale = 1.0);
    // imageWithData whose pixels are decoded with at most `maxPixelCount` of
    // them (a large JPEG at a reduced size, see ImageDecoder::decodeWithin):
    // its size in points is the picture's, so it draws the same, from fewer
    // pixels. nullptr also when the picture cannot be decoded within the bound.
    static std::shared_ptr<UIImage> imageWithDataDecodedWithin(const Bytes& data, double scale,
                                                               size_t maxPixelCount);
    // An image file read from disk; nullptr when unreadable or not an image.
    static std::shared_ptr<UIImage> imageWithContentsOfFile(const std::string& path);
    // A blank, transparent image of a size (drawing results, tests).
    static std::shared_ptr<UIImage> imageWithSize(CGSize size, double scale = 1.0);
    // An image of pixels; its size is the pixel size over the scale, sides
    // swapped for the Left and Right orientations. nullptr without pixels.
    static std::shared_ptr<UIImage> imageWithCGImage(std::shared_ptr<CGImage> image, double scale = 1.0,
                                                     UIImageOrientation orientation = UIImageOrientation::Up);
    // The same image (pixels shared) carrying its own encoding, made ahead on
    // another thread: UIImagePNGRepresentation, or UIImageJPEGRepresentation
    // at that very quality, answers those bytes instead of encoding again.
    // `encoded` must be what that representation answers for the image.
    static std::shared_ptr<UIImage> imageWithPreparedEncoding(const std::shared_ptr<UIImage>& image,
                                                              UIImageEncoding encoding, double quality,
                                                              Bytes encoded);
    // The same picture kept as its prepared encoding alone: its pixels are
    // let go and decoded again from those bytes on first use (as for
    // imageWithData, so the pixels are those a reader of the encoded file
    // gets), and that encoding is still answered as prepared. The image
    // itself when it carries no prepared encoding or when the encoded bytes
    // do not answer its size.
    static std::shared_ptr<UIImage> imageKeepingItsPreparedEncoding(const std::shared_ptr<UIImage>& image);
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
    // The pixels as stored (the orientation not applied), decoded on first
    // use; nullptr when there are none. Safe on any thread.
    std::shared_ptr<CGImage> cgImage() const;

    std::shared_ptr<UIImage> imageWithRenderingMode(UIImageRenderingMode mode) const;
    std::shared_ptr<UIImage> resizableImageWithCapInsets(const UIEdgeInsets& insets) const;
    std::shared_ptr<UIImage> stretchableImageWithLeftCapWidth(long leftCap, long topCap) const;

    // Draws the image upright (its orientation applied) stretched over the
    // rectangle of the current UI context (UIGraphics.h); nothing without one.
    // A resizable image keeps its caps and stretches what lies between them.
    void drawInRect(const CGRect& rect) const;
    void drawInRect(const CGRect& rect, CGBlendMode mode, double alpha) const;
    void drawAtPoint(CGPoint point) const;
    // The same into a given context (y downward). With a tint, the image's
    // shape is filled with the tint colour instead (template images). A named
    // image drawn scaled on whole pixels keeps its filtered pixels for the
    // next draws at the same place (a few, any thread): same result, faster.
    void drawInContext(CGContext& context, const CGRect& rect, CGBlendMode mode, double alpha,
                       const UIColor* tint = nullptr) const;
    // The pixels turned upright: the stored pixels for orientation Up, else a
    // new bitmap with the orientation applied; nullptr without pixels.
    std::shared_ptr<CGImage> uprightCGImage() const;
    // The bytes made ahead for that encoding (quality for JPEG only), if any.
    std::optional<Bytes> preparedEncoding(UIImageEncoding encoding, double quality) const;

    UIImage(CGSize size, double scale);

private:
    struct PixelSource;
    struct PreparedEncoding {
        UIImageEncoding encoding;
        double quality;
        Bytes bytes;
    };

    CGSize size_;
    double scale_ = 1;
    UIImageOrientation orientation_ = UIImageOrientation::Up;
    UIImageRenderingMode renderingMode_ = UIImageRenderingMode::Automatic;
    UIEdgeInsets capInsets_;
    std::string name_;
    std::optional<Bytes> data_;
    std::shared_ptr<PixelSource> pixels_;
    std::shared_ptr<const PreparedEncoding> prepared_;
};

// The PNG encoding of an image's pixels, upright; nullopt without pixels.
std::optional<Bytes> UIImagePNGRepresentation(const std::shared_ptr<UIImage>& image);
// The JPEG encoding at a quality from 0 to 1, upright; nullopt without pixels.
std::optional<Bytes> UIImageJPEGRepresentation(const std::shared_ptr<UIImage>& image, double quality);

}  // namespace platform
