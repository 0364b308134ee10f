/*
 * Limits a button's touches to a zone with a sloping top edge, tested strip by strip.
 */
#include "auth/legacy/TriPinKeyNumberButton.h"

#include <algorithm>

namespace kestrin {

TriPinKeyNumberButton::TriPinKeyNumberButton() : platform::UIButton(platform::UIButtonType::Custom) {
    std::vector<platform::CGRect> rects;
    // Top and height add up to 150 for each i, so the lower edge stays level while the top rises
    // from 82 to 22.
    for (int i = 0; i <= 20; ++i) rects.push_back(platform::CGRectMake(5 * i, 82 - 3 * i, 5, 68 + 3 * i));
    targetAreaRects_ = std::move(rects);
}

bool TriPinKeyNumberButton::pointInside(platform::CGPoint point, const platform::UIEvent*) const {
    return std::any_of(targetAreaRects_.begin(), targetAreaRects_.end(),
                       [point](const platform::CGRect& rect) { return platform::CGRectContainsPoint(rect, point); });
}

}  // namespace kestrin
