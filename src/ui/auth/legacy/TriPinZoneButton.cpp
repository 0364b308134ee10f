/*
 * Answers hit tests from the rectangle list, which is in the button's own coordinates, as is the
 * point given.
 */
#include "ui/auth/legacy/TriPinZoneButton.h"

#include <algorithm>

namespace kestrin {

bool TriPinZoneButton::pointInside(platform::CGPoint point, const platform::UIEvent*) const {
    return std::any_of(targetAreaRects_.begin(), targetAreaRects_.end(),
                       [point](const platform::CGRect& rect) { return platform::CGRectContainsPoint(rect, point); });
}

}  // namespace kestrin
