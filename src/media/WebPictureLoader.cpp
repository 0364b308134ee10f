/*
 * Fetches a picture over the network and decodes it, checking at each stage before the costlier
 * next one. load refuses the main thread and non-web addresses, runs the transfer under a byte and
 * time limit, requires a 2xx status and hands the body to decode. decode reads the header first
 * and builds the bitmap only if the declared size fits. Failures from either come back as nullptr
 * with an error in the one picture domain.
 */
#include "media/WebPictureLoader.h"

#include <atomic>

#include "media/WebAddress.h"
#include "platform/dispatch/MainRunLoop.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/graphics/UIImage.h"
#include "platform/log/DDLog.h"
#include "platform/net/CurlTransfer.h"
#include "platform/net/NSURLError.h"

namespace kestrin {

namespace {

platform::Error pictureError(long code, const std::string& description) {
    return platform::Error::withDescription(kWebPictureErrorDomain, code, description);
}

}  // namespace

std::shared_ptr<platform::UIImage> WebPictureLoader::decode(const platform::Bytes& data, double scale,
                                                           platform::Error* error) {
    // Kept apart from the caller's error, which receives a picture code translated from this one
    // rather than the decoder's own.
    platform::Error headerError;
    const auto header = platform::ImageDecoder::readHeader(data, &headerError);
    if (!header) {
        const bool tooLarge = headerError.code == long(platform::ImageDecoderError::TooLarge);
        platform::fail(error, tooLarge ? pictureError(kWebPictureTooLarge, "The picture is too large.")
                                       : pictureError(kWebPictureNotAPicture, "The answer is not a picture."));
        return nullptr;
    }
    // The sides are tested first, so the product is formed only for sides up to 8192 and stays
    // within 67,108,864. Both tests matter: 8192 by 2048 is exactly the pixel limit and passes,
    // while 5000 by 5000 has allowed sides but 25,000,000 pixels and is refused.
    if (header->width > kMaxSide || header->height > kMaxSide || header->width * header->height > kMaxPixels) {
        platform::fail(error, pictureError(kWebPictureTooLarge, "The picture is too large."));
        return nullptr;
    }
    // A valid header does not prove the pixel data is whole, so the result is checked again.
    auto image = platform::UIImage::imageWithData(data, scale);
    if (!image || !image->cgImage()) {
        platform::fail(error, pictureError(kWebPictureNotAPicture, "The picture does not decode."));
        return nullptr;
    }
    return image;
}

std::shared_ptr<platform::UIImage> WebPictureLoader::load(const std::string& url, double scale, platform::Error* error) {
    if (platform::MainRunLoop::isMainThread()) {
        DDLogError("A web picture was asked for on the main thread; not fetched.");
        platform::fail(error, pictureError(kWebPictureNotLoaded, "Pictures are not fetched on the main thread."));
        return nullptr;
    }
    if (!WebAddress::isWeb(url)) {
        platform::fail(error, pictureError(kWebPictureRefusedAddress, "Only web addresses are fetched."));
        return nullptr;
    }
    platform::NSURLRequest request(url, platform::NSURLRequestCachePolicy::UseProtocolCachePolicy, kTimeoutSeconds);
    request.maxBodyBytes = kMaxBytes;
    // Stays false for the whole call, so nothing here cancels a transfer once it has begun.
    const std::atomic<bool> never{false};
    platform::NSHTTPURLResponse response;
    platform::Bytes body;
    platform::Error transferError;
    if (!platform::CurlTransfer::perform(request, never, &response, &body, &transferError)) {
        // A body over maxBodyBytes is reported as too large, like an oversized bitmap; other
        // transfer failures become not loaded.
        const bool tooLarge = transferError.code == platform::NSURLErrorDataLengthExceedsMaximum;
        platform::fail(error, pictureError(tooLarge ? kWebPictureTooLarge : kWebPictureNotLoaded,
                                           transferError.localizedDescription()));
        return nullptr;
    }
    // A completed transfer can still carry an error page, so a 404 ends here instead of being
    // decoded.
    if (response.statusCode < 200 || response.statusCode >= 300) {
        platform::fail(error, pictureError(kWebPictureNotLoaded, "The server answered " +
                                                                     std::to_string(response.statusCode) + "."));
        return nullptr;
    }
    return decode(body, scale, error);
}

}  // namespace kestrin
