#pragma once

#include "platform/foundation/SingletonGroup.h"

namespace kestrin {

// The shared instances of the activity-tracker lock (its central and manager).
struct TrackerLibrary;
using TrackerSingletons = platform::LibrarySingletons<TrackerLibrary>;

}  // namespace kestrin
