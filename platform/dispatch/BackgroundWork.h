#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/Mutex.h"
#include "platform/foundation/ThreadAnnotations.h"

namespace platform {

// Counts the work queued or running on the workers (global and serial
// queues, operation queues) by the name of its queue, so that a scripted run
// can wait until the app has nothing left to do. Work that sleeps until a
// later instant of the virtual clock is not due and does not count until the
// clock reaches it. Callable from any thread.
class BackgroundWork {
public:
    using Work = std::function<void()>;

    // Wraps `work` so that it counts as busy under `label` from this call until
    // it has run, or until it is dropped without running. Empty work stays empty.
    static Work track(std::string label, Work work);

    // Items queued or running, less those asleep until a later virtual instant.
    static int busyCount();
    // The busy items by queue, "global-default (2), SearchManagerQueue (1)";
    // empty when none is busy.
    static std::string describeBusy();

    // Held by tracked work while it sleeps until `due` on the virtual clock:
    // meanwhile it is idle, not busy. Does nothing outside tracked work.
    class VirtualSleep {
    public:
        explicit VirtualSleep(double due);
        ~VirtualSleep();
        VirtualSleep(const VirtualSleep&) = delete;
        VirtualSleep& operator=(const VirtualSleep&) = delete;

    private:
        const std::string* label_;
        double due_;
    };

    // Held by tracked work while it waits for something no clock brings (the
    // user's answer to a dialog): meanwhile it is idle, not busy. Made on the
    // work's own thread; end() may come from any thread, and the work is busy
    // again from then on. Does nothing outside tracked work.
    class AnswerWait {
    public:
        AnswerWait();
        ~AnswerWait() { end(); }
        AnswerWait(const AnswerWait&) = delete;
        AnswerWait& operator=(const AnswerWait&) = delete;
        void end();

    private:
        Mutex mutex_;
        std::shared_ptr<void> idle_ KESTRIN_GUARDED_BY(mutex_);
    };
};

}  // namespace platform
