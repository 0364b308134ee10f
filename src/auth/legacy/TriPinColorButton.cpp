/*
 * Limits a button's touches to a triangle pointing down, approximated by forty strips that hang
 * from y = 10.
 */
#include "auth/legacy/TriPinColorButton.h"

#include <algorithm>

namespace kestrin {

TriPinColorButton::TriPinColorButton() : platform::UIButton(platform::UIButtonType::Custom) {
    std::vector<platform::CGRect> rects;
    // Heights grow from 3 to 60 between x = 20 and 120; the second loop shrinks them back to 3 by
    // x = 220.
    for (int i = 0; i < 20; ++i) rects.push_back(platform::CGRectMake(20 + 5 * i, 10, 5, 3 + 3 * i));
    for (int i = 0; i < 20; ++i) rects.push_back(platform::CGRectMake(120 + 5 * i, 10, 5, 60 - 3 * i));
    targetAreaRects_ = std::move(rects);
}

bool TriPinColorButton::pointInside(platform::CGPoint point, const platform::UIEvent*) const {
    return std::any_of(targetAreaRects_.begin(), targetAreaRects_.end(),
                       [point](const platform::CGRect& rect) { return platform::CGRectContainsPoint(rect, point); });
}

}  // namespace kestrin
