#pragma once

#include "platform/foundation/SingletonGroup.h"

namespace kestrin {

// The shared instances of the synchronisation engines that tests start again from: those a
// launch makes afresh (process-long ones, such as the key holders, stay).
struct SyncLibrary;
using SyncSingletons = platform::LibrarySingletons<SyncLibrary>;

}  // namespace kestrin
