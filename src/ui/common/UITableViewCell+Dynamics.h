#pragma once

#include <memory>
#include <string>

namespace platform {
class UIView;
}

namespace Dynamics {

// The height of a cell showing the text word-wrapped in the font of the text
// style, in the view's frame width less 30: the text's height plus 24, never
// under 44. Any thread for views no other thread touches.
double titleCellHeightWithFontStyleAndText(const std::string& textStyle, const std::string& text,
                                           const std::shared_ptr<platform::UIView>& view);

}  // namespace Dynamics
