#pragma once

#include <memory>

#include "platform/graphics/UIColor.h"

namespace platform {
class UIImage;
}

namespace kestrin {

// The padlock pictures of the unlock screens ("Closed-LockIcon",
// "Open-LockIcon"), drawn in one colour at a given size in points, at the
// screen's scale. Main thread.
class LockIconImages {
public:
    static std::shared_ptr<platform::UIImage> lockImage(bool open, const platform::UIColor& color, double side);
};

}  // namespace kestrin
