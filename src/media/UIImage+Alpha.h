#pragma once

#include <memory>

#include "platform/foundation/CGGeometry.h"

namespace platform {
class UIImage;
class CGImage;
}  // namespace platform

// Alpha operations on pictures. One point is one pixel of the receiver (the
// app passes camera photos of scale 1). Stateless; any thread. Each answers
// null for no picture or one without pixels.
namespace Alpha {

// YES when the picture's pixels keep alpha.
bool hasAlpha(const std::shared_ptr<platform::UIImage>& image);
// The picture itself when it has alpha; else a copy with alpha, same pixel
// size, the picture's scale, orientation Up.
std::shared_ptr<platform::UIImage> imageWithAlpha(const std::shared_ptr<platform::UIImage>& image);
// The picture inside a fully transparent frame of `border` pixels on every
// side, with its scale and orientation.
std::shared_ptr<platform::UIImage> transparentBorderImage(const std::shared_ptr<platform::UIImage>& image,
                                                          long border);
// A grey mask of the size: black, white inside the rectangle inset by `border`.
std::shared_ptr<platform::CGImage> newBorderMask(long border, platform::CGSize size);
// The picture drawn at opacity `alpha` into a transparent picture of its
// size at the main screen's scale.
std::shared_ptr<platform::UIImage> imageByApplyingAlpha(const std::shared_ptr<platform::UIImage>& image, double alpha);

}  // namespace Alpha
