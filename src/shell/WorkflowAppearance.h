#pragma once

#include <memory>

#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"

namespace platform {
class UINavigationBar;
}

namespace kestrin {

// The looks shared by the first-launch screens: their tint, their fonts and
// a navigation bar that draws no bar of its own. Main thread.
class WorkflowAppearance {
public:
    static platform::UIColor mainTintColor();
    static platform::UIColor backgroundColor();
    // White at 0.8: the cells and the table header over the background.
    static platform::UIColor cellBackgroundColor();
    static platform::UIFont headlineFont();
    static platform::UIFont bodyFont();
    static platform::UIFont captionFont();
    // Translucent, with empty background and shadow images; tinted when asked.
    static void makeBarTransparent(platform::UINavigationBar& bar, bool tinted);
    // Whether the main screen is 480 points high (the smallest phone).
    static bool isSmallScreen();
};

}  // namespace kestrin
