/*
 * Compares the calling thread with the run loop's main thread and, on a mismatch, passes the call
 * site to a replaceable handler or aborts. The handler sits in one slot shared by all threads
 * under its mutex.
 */
#include "platform/dispatch/MainQueueCheck.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "platform/dispatch/MainRunLoop.h"

namespace platform {

namespace {

using Handler = std::function<void(const MainQueueViolation&)>;

struct HandlerSlot {
    std::mutex mutex;
    std::shared_ptr<const Handler> handler;
};

HandlerSlot& slot() {
    static HandlerSlot s;
    return s;
}

}  // namespace

void checkMainQueue(const std::source_location& where) {
    if (MainRunLoop::isOrBecomesMainThread()) return;
    MainQueueViolation violation{where.function_name(), where.file_name(), static_cast<unsigned>(where.line())};
    std::shared_ptr<const Handler> handler;
    {
        // Copied under the lock but called outside it, so a handler may itself set another, and a
        // replaced one lives until its call ends.
        auto& s = slot();
        std::lock_guard lock(s.mutex);
        handler = s.handler;
    }
    if (handler) {
        (*handler)(violation);
        return;
    }
    std::fprintf(stderr, "%s:%u: %s called off the main queue\n", violation.file.c_str(), violation.line,
                 violation.function.c_str());
    std::fflush(stderr);
    std::abort();
}

void setMainQueueViolationHandler(std::function<void(const MainQueueViolation&)> handler) {
    auto& s = slot();
    std::lock_guard lock(s.mutex);
    // An empty function is stored as null, so the check goes on to the abort instead of calling
    // it.
    s.handler = handler ? std::make_shared<const Handler>(std::move(handler)) : nullptr;
}

}  // namespace platform
