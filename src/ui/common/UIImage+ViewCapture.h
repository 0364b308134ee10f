#pragma once

#include <memory>

#include "platform/foundation/CGGeometry.h"
#include "platform/graphics/UIViewContentMode.h"

namespace platform {
class UIImage;
}

// Pictures redrawn by showing them in an image view and capturing it: what
// the view would put on screen. Main thread (the view is drawn as the
// screens are). Each answers null for no picture or an empty target.
namespace ViewCapture {

// The picture as an image view of the size and content mode shows it.
std::shared_ptr<platform::UIImage> resizedImageWithWithContentModeToSize(
    const std::shared_ptr<platform::UIImage>& image, platform::UIViewContentMode contentMode, platform::CGSize size);
// The same, stretched to fill the size.
std::shared_ptr<platform::UIImage> resizedImageWithNoInterpolationToSize(const std::shared_ptr<platform::UIImage>& image,
                                                                         platform::CGSize size);
// An upright, redrawn copy of the picture at its own size.
std::shared_ptr<platform::UIImage> makeImageCompliantAPI(const std::shared_ptr<platform::UIImage>& image);

}  // namespace ViewCapture
