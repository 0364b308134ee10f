#pragma once

#include <string>

#include "platform/foundation/Value.h"

namespace platform {

// Posts a notification through the default center on the main queue, from any
// thread: observers run on the main thread, and notifications posted this way
// by one thread arrive in the order they were posted. Always queued, even on
// the main thread, so it never runs observers inside the call. `object` is
// only an identity and need not stay alive.
void postNotificationOnMainQueue(const std::string& name, const void* object = nullptr,
                                 const Value& userInfo = {});

}  // namespace platform
