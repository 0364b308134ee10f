#pragma once

#include "platform/foundation/SingletonGroup.h"

namespace kestrin {

struct ShellLibrary;
// The shared instances of the app shell's services; tests reset them together.
using ShellSingletons = platform::LibrarySingletons<ShellLibrary>;

}  // namespace kestrin
