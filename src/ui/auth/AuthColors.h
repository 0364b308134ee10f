#pragma once

#include "platform/graphics/UIColor.h"

namespace kestrin {

// The colours of the unlock screens: the lock door's dark background, the
// light background of dark mode and the main tint over it. The appearance
// settings will supply the tint once they exist.
struct AuthColors {
    static platform::UIColor doorBackground() { return platform::UIColor::colorWithRed(0.09, 0.13, 0.2, 1); }
    static platform::UIColor lightBackground() { return platform::UIColor::colorWithRed(0.95, 0.95, 0.97, 1); }
    static platform::UIColor mainTintForLightBackground() {
        return platform::UIColor::colorWithRed(0.0, 0.45, 0.8, 1);
    }
};

}  // namespace kestrin
