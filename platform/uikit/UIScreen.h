#pragma once

#include <memory>

#include "platform/graphics/UIGeometry.h"

namespace platform {

// The device's screen, from the device profile: bounds in points (portrait,
// swapped in landscape) and the scale.
class UIScreen {
public:
    static std::shared_ptr<UIScreen> mainScreen();

    // Follows the interface orientation of the application.
    CGRect bounds() const;
    double scale() const;
    double nativeScale() const { return scale(); }
    // The bounds less the status bar (20 points) when it shows.
    CGRect applicationFrame() const;
};

}  // namespace platform
