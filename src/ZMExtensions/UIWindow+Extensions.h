#pragma once

#include <memory>

namespace platform {
class UIViewController;
}

namespace zm {

// The controller at the end of the presentation chain of the key window's
// root: the root itself when it presents nothing. Containers are not entered
// (a navigation controller reached is itself the answer). Null without a key
// window or root controller. Main thread only.
std::shared_ptr<platform::UIViewController> topViewController();

}  // namespace zm
