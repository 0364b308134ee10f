#pragma once

#include <functional>

namespace platform {

// The run loop of a thread, as the foundation objects that deliver later
// (folder watchers) see it: a function that queues work to run on that
// thread. The owner of a loop installs it for its own thread; a thread that
// runs no loop has none.
using RunLoopWork = std::function<void()>;
using RunLoopScheduler = std::function<void(RunLoopWork)>;

// The calling thread's scheduler; empty when the thread runs no loop.
RunLoopScheduler currentRunLoopScheduler();
// Installs (or, with an empty function, removes) the calling thread's scheduler.
void setCurrentRunLoopScheduler(RunLoopScheduler scheduler);

}  // namespace platform
