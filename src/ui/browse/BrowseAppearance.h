#pragma once

#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"

namespace kestrin {

// Shorthands kept for the browsing screens that still call them: the app's
// tint from AppearanceManager and the body and caption 1 text styles of
// UIFont+kestrin. New code calls those directly.
class BrowseAppearance {
public:
    static platform::UIColor mainTintColor();
    static platform::UIFont bodyFont();
    static platform::UIFont captionFont();
};

}  // namespace kestrin
