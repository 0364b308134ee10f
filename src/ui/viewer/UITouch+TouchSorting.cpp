/*
 * Orders touches by address, so repeated calls on the same set name the same first two fingers
 * whatever order they arrive in. The list is taken by value, which leaves the caller's own order
 * as it was.
 */
#include "ui/viewer/UITouch+TouchSorting.h"

#include <algorithm>
#include <functional>

#include "platform/uikit/UITouch.h"

namespace kestrin::TouchSorting {

int compareAddress(const platform::UITouch* touch, const platform::UITouch* other) {
    // std::less gives pointers a total order, which the built-in < does not promise.
    if (std::less<const platform::UITouch*>()(touch, other)) return -1;
    if (std::less<const platform::UITouch*>()(other, touch)) return 1;
    return 0;
}

std::vector<std::shared_ptr<platform::UITouch>> sorted(std::vector<std::shared_ptr<platform::UITouch>> touches) {
    std::sort(touches.begin(), touches.end(),
              [](const auto& a, const auto& b) { return compareAddress(a.get(), b.get()) < 0; });
    return touches;
}

}  // namespace kestrin::TouchSorting
