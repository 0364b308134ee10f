#pragma once

#include "platform/foundation/SingletonGroup.h"

namespace kestrin {

// The shared instances of the common helpers that tests start again from: those a
// launch makes afresh (process-long ones, such as the key holders, stay).
struct CommonLibrary;
using CommonSingletons = platform::LibrarySingletons<CommonLibrary>;

}  // namespace kestrin
