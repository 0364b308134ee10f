#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/foundation/Error.h"

namespace platform {
class UIImage;
}

namespace kestrin {

inline constexpr const char* kWebPictureErrorDomain = "WebPictureErrorDomain";
enum WebPictureErrorCode : long {
    kWebPictureRefusedAddress = 1,
    kWebPictureNotLoaded = 2,
    kWebPictureTooLarge = 3,
    kWebPictureNotAPicture = 4,
};

// Pictures named by search results, fetched through the URL session: web
// addresses only (WebAddress), at most kMaxBytes of them, and decoded only
// when the picture's header declares at most kMaxSide pixels a side and
// kMaxPixels in all, so a small file cannot claim a huge bitmap. Blocks the
// calling thread: never call it on the main thread (it refuses to).
class WebPictureLoader {
public:
    static constexpr std::size_t kMaxBytes = 8 * 1024 * 1024;
    static constexpr std::size_t kMaxSide = 8192;
    static constexpr std::size_t kMaxPixels = 4096 * 4096;
    static constexpr double kTimeoutSeconds = 30.0;

    // The picture at the address at `scale`, or nullptr with the reason.
    static std::shared_ptr<platform::UIImage> load(const std::string& url, double scale, platform::Error* error);
    // The picture of fetched bytes within the bounds above (the decoding step alone).
    static std::shared_ptr<platform::UIImage> decode(const platform::Bytes& data, double scale, platform::Error* error);
};

}  // namespace kestrin
