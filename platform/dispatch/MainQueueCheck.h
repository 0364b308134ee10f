#pragma once

#include <functional>
#include <source_location>
#include <string>

namespace platform {

// Where a main-queue-only operation was called off the main queue.
struct MainQueueViolation {
    std::string function;
    std::string file;
    unsigned line = 0;
};

// The check behind assertMainQueue. On the main thread (or, while no thread
// is main yet, on the thread that thereby becomes it) it does nothing;
// elsewhere it reports the violation to the handler set for tests, or prints
// "<file>:<line>: <function> called off the main queue" to standard error
// and aborts. Callable from any thread.
void checkMainQueue(const std::source_location& where);

// For tests: `handler` gets each violation instead of the abort; an empty
// handler restores the abort. Callable from any thread.
void setMainQueueViolationHandler(std::function<void(const MainQueueViolation&)> handler);

// States that the calling function belongs to the main queue. Debug builds
// check it (checkMainQueue, naming the caller); release builds (NDEBUG)
// compile it to nothing.
#ifdef NDEBUG
inline void assertMainQueue(const std::source_location& = std::source_location::current()) {}
#else
inline void assertMainQueue(const std::source_location& where = std::source_location::current()) {
    checkMainQueue(where);
}
#endif

}  // namespace platform
