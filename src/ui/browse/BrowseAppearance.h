#pragma once

#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"

namespace kestrin {

// The colours and text fonts of the browsing screens, in one place until the
// app's appearance manager and text styles take them over: the main tint,
// the danger colour of delete buttons, theme colours 2 and 3, and the custom
// body and caption fonts. Main thread (fonts).
class BrowseAppearance {
public:
    static platform::UIColor mainTintColor();
    static platform::UIColor dangerColor();
    // Theme colours by number (2 and 3 are used here); the tint otherwise.
    static platform::UIColor colorForColorTheme(int theme);
    static platform::UIFont customBody();
    static platform::UIFont customCaption1();
};

}  // namespace kestrin
