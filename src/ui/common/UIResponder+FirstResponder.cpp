#include "ui/common/UIResponder+FirstResponder.h"

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIWindow.h"

namespace FirstResponder {

std::shared_ptr<platform::UIResponder> currentFirstResponder() {
    // An action sent to no particular target reaches the key window's first
    // responder; asking the key window gives the same answer directly.
    auto application = platform::UIApplication::sharedApplication();
    auto window = application ? application->keyWindow() : nullptr;
    return window ? window->firstResponder() : nullptr;
}

}  // namespace FirstResponder
