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
    // The opacity of a closed padlock, still plain against the screen behind
    // it (white over the dark keypad, black over the light one).
    static constexpr double kClosedAlphaOnDark = 0.6;
    static constexpr double kClosedAlphaOnLight = 0.5;

    // The same picture for the same arguments and screen scale.
    static std::shared_ptr<platform::UIImage> lockImage(bool open, const platform::UIColor& color, double side);

private:
    static std::shared_ptr<platform::UIImage> draw(bool open, const platform::UIColor& color, double side,
                                                   double scale);
};

}  // namespace kestrin
