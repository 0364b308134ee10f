#pragma once

#include "platform/foundation/SingletonGroup.h"

namespace platform {

// The shared instances of the toolkit that tests start again from: those a
// launch makes afresh (process-long ones, such as the key holders, stay).
struct UIKitLibrary;
using UIKitSingletons = platform::LibrarySingletons<UIKitLibrary>;

}  // namespace platform
