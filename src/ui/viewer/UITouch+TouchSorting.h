#pragma once

#include <memory>
#include <vector>

namespace platform {
class UITouch;
}

// A stable order of the fingers on the screen: by the identity (address) of
// their touch objects, which does not change while a finger is down.
namespace kestrin::TouchSorting {

// -1 when `touch` comes before `other`, 1 after, 0 for the same touch.
int compareAddress(const platform::UITouch* touch, const platform::UITouch* other);

// The touches in that order.
std::vector<std::shared_ptr<platform::UITouch>> sorted(std::vector<std::shared_ptr<platform::UITouch>> touches);

}  // namespace kestrin::TouchSorting
