/*
 * Limits a button's touches to a zone whose top edge falls towards the right, built from 21
 * strips.
 */
#include "auth/legacy/TriPinLogoButton.h"

#include <algorithm>

namespace kestrin {

TriPinLogoButton::TriPinLogoButton() : platform::UIButton(platform::UIButtonType::Custom) {
    std::vector<platform::CGRect> rects;
    // Each strip ends at y = 150: the first starts at 22 with height 128, the last at 82 with
    // height 68.
    for (int i = 0; i <= 20; ++i) rects.push_back(platform::CGRectMake(15 + 5 * i, 22 + 3 * i, 5, 128 - 3 * i));
    targetAreaRects_ = std::move(rects);
}

bool TriPinLogoButton::pointInside(platform::CGPoint point, const platform::UIEvent*) const {
    return std::any_of(targetAreaRects_.begin(), targetAreaRects_.end(),
                       [point](const platform::CGRect& rect) { return platform::CGRectContainsPoint(rect, point); });
}

}  // namespace kestrin
