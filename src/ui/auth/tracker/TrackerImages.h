#pragma once

#include <memory>

#include "platform/graphics/UIColor.h"

namespace platform {
class UIImage;
}

namespace kestrin {

// The pictures of the tracker screens, drawn at the screen's scale: the
// watch's body, its round dial (drawn in one colour so a view can tint it),
// the scanning ring and the check mark of a paired watch. Main thread.
class TrackerImages {
public:
    static std::shared_ptr<platform::UIImage> watchBody(double side);
    static std::shared_ptr<platform::UIImage> watchScreen(double side, const platform::UIColor& color);
    static std::shared_ptr<platform::UIImage> scanningRing(double side, const platform::UIColor& color);
    static std::shared_ptr<platform::UIImage> checkMark(double side, const platform::UIColor& color);
};

}  // namespace kestrin
