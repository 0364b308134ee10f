#pragma once

#include <functional>
#include <memory>

namespace platform {
class PHAsset;
class UIImage;
}  // namespace platform

namespace kestrin::ImageAsset {

// Asks the photo library for the asset's full picture (current version,
// network access allowed) and calls the completion, on the main queue, with
// the decoded picture, or null when no data came or it does not decode
// (within kMaxPixels).
inline constexpr std::size_t kMaxPixels = 40u * 1000 * 1000;
void getImageAsset(const std::shared_ptr<platform::PHAsset>& asset,
                   std::function<void(std::shared_ptr<platform::UIImage>)> completion);

}  // namespace kestrin::ImageAsset
