#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Bytes.h"
#include "platform/graphics/UIGeometry.h"

namespace platform {
class UIImage;
}  // namespace platform

// The app's picture facade: named pictures of the app's resources, pictures
// of bytes at the screen scale, picture bytes, combining and resizing. Views
// are captured by the screen components (Extras::captureView), not here.
// Stateless (the named lookup is cached by the platform); safe on any thread.
class iOSMacImage {
public:
    // The app's picture of that name: first among the bundle's resources (the
    // platform's named lookup, with its "@2x"/"@3x" variants and extensions),
    // then in their "images" folder; nullptr when there is none or the name
    // is empty or would leave the resources.
    static std::shared_ptr<platform::UIImage> imageNamed(const std::string& name);
    // A picture decoded from PNG, JPEG or GIF bytes with the main screen's
    // scale; nullptr for bytes that are no picture or over the bitmap limits.
    static std::shared_ptr<platform::UIImage> imageRetinaDisplayWithData(const platform::Bytes& data);
    // A picture decoded from PNG, JPEG or GIF bytes at scale 1; nullptr for
    // bytes that are no picture or over the bitmap limits.
    static std::shared_ptr<platform::UIImage> imageWithData(const platform::Bytes& data);
    // The bytes at the address read synchronously, then decoded; nullptr when
    // either step fails. Files (a "file://" URL or a path) are read up to
    // kMaxURLBytes; web addresses go through WebPictureLoader with its own
    // bounds and transport rules, never on the main thread (nullptr, logged).
    static std::shared_ptr<platform::UIImage> imageWithURL(const std::string& url);
    static constexpr size_t kMaxURLBytes = 32 * 1024 * 1024;
    // The second picture stretched over the first, at the first's size and the
    // main screen's scale: nullptr without a first picture or for one of an
    // empty size, the first itself without a second.
    static std::shared_ptr<platform::UIImage> combineImage(const std::shared_ptr<platform::UIImage>& first,
                                                           const std::shared_ptr<platform::UIImage>& second);
    // The picture's PNG bytes, upright; nullopt for no picture or no pixels.
    static std::optional<platform::Bytes> imagePNGRepresentation(const std::shared_ptr<platform::UIImage>& image);
    // The picture's JPEG bytes at a quality from 0 to 1; nullopt as above.
    static std::optional<platform::Bytes> imageJPGRepresentation(const std::shared_ptr<platform::UIImage>& image,
                                                                 double compression);
    // The picture stretched (aspect not kept) over `size` times its own scale
    // in pixels, its orientation applied, as an upright picture of the main
    // screen's scale (so `size` points when the scales agree); nullptr for no
    // picture, an empty size or one over the bitmap limits.
    static std::shared_ptr<platform::UIImage> resizeImage(const std::shared_ptr<platform::UIImage>& image,
                                                          platform::CGSize size);
};
