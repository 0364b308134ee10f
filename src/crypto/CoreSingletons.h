#pragma once

#include "platform/foundation/SingletonGroup.h"

namespace kestrin {

// The shared instances of the core (keys, stores, items) that tests start again from: those a
// launch makes afresh (process-long ones, such as the key holders, stay).
struct CoreLibrary;
using CoreSingletons = platform::LibrarySingletons<CoreLibrary>;

}  // namespace kestrin
