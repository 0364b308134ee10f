#pragma once

#include <memory>

#include "platform/uikit/UIResponder.h"

// Finding the view that has the input focus. Main thread.
namespace FirstResponder {

// The first responder of the key window; null when no view has the focus or
// there is no key window.
std::shared_ptr<platform::UIResponder> currentFirstResponder();

}  // namespace FirstResponder
