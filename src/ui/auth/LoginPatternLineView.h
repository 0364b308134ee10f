#pragma once

#include "platform/uikit/UIView.h"

namespace kestrin {

// One connecting bar between two neighbouring dots of the pattern grid:
// horizontal (0), vertical (1), up diagonal (2) or down diagonal (3), a pill
// with a clear 2-point border, white at alpha 0.73 (or the tint over a light
// background). The diagonals are the horizontal bar turned by -/+ 45 degrees.
// Main thread.
class LoginPatternLineView : public platform::UIView {
public:
    enum LineType : long { Horizontal = 0, Vertical = 1, UpDiagonal = 2, DownDiagonal = 3 };
    using platform::UIView::UIView;

    long lineType() const { return lineType_; }
    // Redraws the bar for the type.
    void setLineType(long type);
    bool isDarkMode() const { return isDarkMode_; }
    void setIsDarkMode(bool on) { isDarkMode_ = on; }

private:
    long lineType_ = Horizontal;
    bool isDarkMode_ = false;
};

}  // namespace kestrin
