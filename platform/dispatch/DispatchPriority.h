#pragma once

namespace platform {

// The three priorities of the global queues. Low-priority work (bulk thumbnail
// drawing, for instance) runs on threads the kernel schedules less eagerly.
enum class DispatchPriority { High, Default, Low };

}  // namespace platform
