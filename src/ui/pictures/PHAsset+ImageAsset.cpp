/*
 * Turns the photo library's data request into one callback with a decoded picture, so callers
 * handle a single null case.
 */
#include "ui/pictures/PHAsset+ImageAsset.h"

#include "platform/graphics/UIImage.h"
#include "platform/media/PHImageManager.h"

namespace kestrin::ImageAsset {

void getImageAsset(const std::shared_ptr<platform::PHAsset>& asset,
                   std::function<void(std::shared_ptr<platform::UIImage>)> completion) {
    platform::PHImageRequestOptions options;
    options.version = 0;
    options.networkAccessAllowed = true;
    platform::PHImageManager::defaultManager()->requestImageDataForAsset(
        asset, options, [completion = std::move(completion)](std::optional<platform::Bytes> data, const platform::Value&) {
            // Stays null when no data comes; the completion still runs, so the caller gets an
            // answer either way.
            std::shared_ptr<platform::UIImage> image;
            if (data) image = platform::UIImage::imageWithDataDecodedWithin(*data, 1.0, kMaxPixels);
            if (completion) completion(image);
        });
}

}  // namespace kestrin::ImageAsset
