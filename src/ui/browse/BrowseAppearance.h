#pragma once

#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"

namespace kestrin {

// The tint colour and fonts of the browsing screens, in one place until the
// settings' appearance manager and text styles take them over.
class BrowseAppearance {
public:
    static platform::UIColor mainTintColor();
    static platform::UIFont bodyFont();
    static platform::UIFont captionFont();
};

}  // namespace kestrin
