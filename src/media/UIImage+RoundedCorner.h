#pragma once

#include <memory>

#include "platform/foundation/CGGeometry.h"

namespace platform {
class UIImage;
class CGContext;
}  // namespace platform

// Rounded corners of pictures. Stateless; any thread.
namespace RoundedCorner {

// The picture (with alpha) clipped to the rectangle inset by `borderSize`
// whose corners are quarter circles of `cornerSize`; same pixel size, at the
// main screen's scale, orientation Up. Null for no picture or no pixels.
std::shared_ptr<platform::UIImage> roundedCornerImage(const std::shared_ptr<platform::UIImage>& image, long cornerSize,
                                                      long borderSize);
// Adds to the context's path the rectangle with corners of quarter ellipses
// `ovalWidth` wide and `ovalHeight` high; a plain rectangle when either is 0.
// The context's graphics state is left as it was.
void addRoundedRectToPath(const platform::CGRect& rect, platform::CGContext& context, double ovalWidth,
                          double ovalHeight);

}  // namespace RoundedCorner
