#pragma once

#include "platform/foundation/SingletonGroup.h"

namespace zm {

// The shared instances of the shared UI library that tests start again from: those a
// launch makes afresh (process-long ones, such as the key holders, stay).
struct ZMExtensionsLibrary;
using ZMExtensionsSingletons = platform::LibrarySingletons<ZMExtensionsLibrary>;

}  // namespace zm
