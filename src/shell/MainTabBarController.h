#pragma once

#include "platform/uikit/UITabBarController.h"

namespace kestrin {

// The phone's tab bar controller behind the door; nothing beyond its base.
class MainTabBarController : public platform::UITabBarController {};

}  // namespace kestrin
