/*
 * Paints a bar from the size and dark flag it has at that moment, so both must be set before
 * setLineType is called.
 */
#include "ui/auth/LoginPatternLineView.h"

#include <numbers>

#include "platform/uikit/CALayer.h"
#include "ui/auth/AuthColors.h"

namespace kestrin {

void LoginPatternLineView::setLineType(long type) {
    lineType_ = type;
    const platform::CGRect b = bounds();
    layer()->borderWidth = 2;
    layer()->borderColor = platform::UIColor::clearColor();
    setBackgroundColor(isDarkMode_ ? AuthColors::mainTintForLightBackground() : platform::UIColor::colorWithWhite(1, 0.73));
    // Half the thin side gives round ends: the width for a vertical bar, the height for the
    // others, so a bar 8 points thick gets 4.
    layer()->cornerRadius = (type == Vertical ? b.size.width : b.size.height) / 2;
    if (type == UpDiagonal) setTransform(platform::CGAffineTransformMakeRotation(-std::numbers::pi / 4));
    else if (type == DownDiagonal) setTransform(platform::CGAffineTransformMakeRotation(std::numbers::pi / 4));
    else setTransform(platform::CGAffineTransformIdentity);
}

}  // namespace kestrin
