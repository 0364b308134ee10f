/*
 * Takes the current instant from Clock, so dates follow virtual time.
 */
#include "platform/foundation/Date.h"

#include "platform/foundation/Clock.h"

namespace platform {

Date Date::now() { return Date(Clock::now()); }

}  // namespace platform
