#include "platform/foundation/RunLoopScheduler.h"

namespace platform {

namespace {

// One slot per thread: each loop belongs to the thread that runs it.
RunLoopScheduler& slot() {
    thread_local RunLoopScheduler scheduler;
    return scheduler;
}

}  // namespace

RunLoopScheduler currentRunLoopScheduler() { return slot(); }

void setCurrentRunLoopScheduler(RunLoopScheduler scheduler) { slot() = std::move(scheduler); }

}  // namespace platform
