#include "platform/dispatch/MainRunLoop.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/dispatch/NSTimer.h"
#include "platform/dispatch/ProcessLifetime.h"
#include "platform/dispatch/Settling.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoopScheduler.h"

namespace platform {

// The run loop's access to the scheduling state of a timer.
struct NSTimerAccess {
    static void setFireDate(NSTimer& timer, double fireDate) { timer.fireDate_ = fireDate; }
    static void fire(NSTimer& timer) { timer.fireFromRunLoop(); }
};

namespace {

using SteadyClock = std::chrono::steady_clock;

// A timer is due when its fire date is reached; the tolerance absorbs the
// rounding of adding intervals to the clock in floating point.
constexpr double kDueTolerance = 1e-6;

// How long the loop sleeps at most before looking at the clock again. On the
// real clock it guards against wall-clock jumps; on the virtual clock against
// a switch back to real time (advances wake the loop at once).
constexpr double kRealClockRecheck = 1.0;
constexpr double kVirtualClockRecheck = 0.1;

// runUntil's condition may be changed by other threads without queuing
// anything on the main queue, so it is looked at this often as well.
constexpr auto kConditionRecheck = std::chrono::milliseconds(5);

struct TimerKey {
    double fireDate;
    uint64_t sequence;  // keeps timers of the same instant in scheduling order
    bool operator<(const TimerKey& o) const {
        return fireDate != o.fireDate ? fireDate < o.fireDate : sequence < o.sequence;
    }
};

struct LoopState {
    std::mutex mutex;
    std::condition_variable wake;
    std::optional<std::thread::id> mainThread;
    std::deque<MainRunLoop::Work> queue;
    std::map<TimerKey, std::shared_ptr<NSTimer>> timers;
    uint64_t nextSequence = 0;
    // Bumped on every clock advance and every new timer, so a waiter never
    // sleeps past a fire date it has not seen.
    uint64_t clockMoves = 0;
    uint64_t timersAdded = 0;
    bool stopRequested = false;

    LoopState() {
        Clock::addAdvanceListener([this] {
            {
                std::lock_guard lock(mutex);
                ++clockMoves;
            }
            wake.notify_all();
        });
    }

    // At the end of the process, what the pending timers and work hold is
    // released from containers of their own: a destructor on the way may
    // invalidate a timer or queue work, and finds the loop's own containers
    // whole (and empty) instead of half torn down. The loop itself stays:
    // work queued later by a thread still running is dropped with the process.
    void releasePending() {
        for (;;) {
            std::map<TimerKey, std::shared_ptr<NSTimer>> endingTimers;
            std::deque<MainRunLoop::Work> endingWork;
            {
                std::lock_guard lock(mutex);
                if (timers.empty() && queue.empty()) return;
                endingTimers.swap(timers);
                endingWork.swap(queue);
            }
        }
    }
};

// Never destroyed (see releasePending), and released when the process ends
// at the point where its destruction would have come.
LoopState& state() {
    static ProcessLifetime<LoopState> s;
    static const bool releasedAtExit = std::atexit([] { state().releasePending(); }) == 0;
    (void)releasedAtExit;
    return s.get();
}

// The next fire date of a repeating timer: one interval after the last, or,
// when the loop fell behind by more, the first step of its rhythm after now
// (missed fires are skipped, not caught up).
double nextFireDate(double fireDate, double interval, double now) {
    double next = fireDate + interval;
    if (next <= now + kDueTolerance) {
        const double missed = std::floor((now - fireDate) / interval);
        next = fireDate + (missed + 1) * interval;
        if (next <= now + kDueTolerance) next += interval;
    }
    return next;
}

// The main thread's loop is the one its foundation objects deliver on.
void installMainScheduler() {
    setCurrentRunLoopScheduler([](RunLoopWork work) { MainRunLoop::enqueue(std::move(work)); });
}

bool claimMainThread(LoopState& s) {
    std::lock_guard lock(s.mutex);
    if (!s.mainThread) {
        s.mainThread = std::this_thread::get_id();
        installMainScheduler();
    }
    return *s.mainThread == std::this_thread::get_id();
}

// Runs one due timer, or else one queued item. Answers false when there was
// nothing to do. Called on the main thread without the lock held.
bool runOneItem(LoopState& s) {
    std::unique_lock lock(s.mutex);
    const double now = Clock::now();
    if (!s.timers.empty() && s.timers.begin()->first.fireDate <= now + kDueTolerance) {
        auto node = s.timers.extract(s.timers.begin());
        std::shared_ptr<NSTimer> timer = std::move(node.mapped());
        if (timer->repeats()) {
            const double next = nextFireDate(node.key().fireDate, timer->timeInterval(), now);
            NSTimerAccess::setFireDate(*timer, next);
            s.timers.emplace(TimerKey{next, s.nextSequence++}, timer);
        }
        lock.unlock();
        NSTimerAccess::fire(*timer);
        return true;
    }
    if (!s.queue.empty()) {
        MainRunLoop::Work work = std::move(s.queue.front());
        s.queue.pop_front();
        lock.unlock();
        work();
        return true;
    }
    return false;
}

// Runs everything that can run now: due timers and queued work, looking at
// `done` (when given) after each item. Answers true, at once, when it holds.
bool drainUntil(LoopState& s, const std::function<bool()>& done) {
    while (runOneItem(s))
        if (done && done()) return true;
    return false;
}

// Sleeps until work arrives, a timer may be due, the clock moves, a stop is
// requested (when `wakeOnStop`) or `deadline` passes.
void waitForSomething(LoopState& s, std::optional<SteadyClock::time_point> deadline, bool wakeOnStop) {
    std::unique_lock lock(s.mutex);
    if (!s.queue.empty() || (wakeOnStop && s.stopRequested)) return;
    const bool isVirtual = Clock::isVirtual();
    double wait = isVirtual ? kVirtualClockRecheck : kRealClockRecheck;
    if (!s.timers.empty()) {
        const double untilDue = s.timers.begin()->first.fireDate - Clock::now();
        if (untilDue <= kDueTolerance) return;
        if (!isVirtual) wait = std::min(wait, untilDue);
    }
    auto until = SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(
                                          std::chrono::duration<double>(wait));
    if (deadline) until = std::min(until, *deadline);
    const uint64_t moves = s.clockMoves;
    const uint64_t added = s.timersAdded;
    s.wake.wait_until(lock, until, [&] {
        return !s.queue.empty() || (wakeOnStop && s.stopRequested) || s.clockMoves != moves ||
               s.timersAdded != added;
    });
}

}  // namespace

void MainRunLoop::makeCurrentThreadMain() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.mainThread = std::this_thread::get_id();
    installMainScheduler();
}

bool MainRunLoop::isMainThread() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.mainThread && *s.mainThread == std::this_thread::get_id();
}

bool MainRunLoop::isOrBecomesMainThread() { return claimMainThread(state()); }

void MainRunLoop::enqueue(Work work) {
    if (!work) return;
    auto& s = state();
    {
        std::lock_guard lock(s.mutex);
        s.queue.push_back(std::move(work));
    }
    s.wake.notify_all();
}

void MainRunLoop::run() {
    auto& s = state();
    const bool isMain = claimMainThread(s);
    assert(isMain && "the main run loop runs on the main thread only");
    if (!isMain) return;
    for (;;) {
        {
            std::lock_guard lock(s.mutex);
            if (s.stopRequested) {
                s.stopRequested = false;
                return;
            }
        }
        if (!runOneItem(s)) waitForSomething(s, std::nullopt, true);
    }
}

void MainRunLoop::stop() {
    auto& s = state();
    {
        std::lock_guard lock(s.mutex);
        s.stopRequested = true;
    }
    s.wake.notify_all();
}

bool MainRunLoop::runUntil(const std::function<bool()>& done, double timeoutSeconds) {
    auto& s = state();
    const bool isMain = claimMainThread(s);
    assert(isMain && "the main run loop runs on the main thread only");
    if (!isMain) return done();
    const auto deadline = SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(
                                                   std::chrono::duration<double>(std::max(0.0, timeoutSeconds)));
    for (;;) {
        if (done()) return true;
        if (runOneItem(s)) continue;
        const auto now = SteadyClock::now();
        if (now >= deadline) return done();
        waitForSomething(s, std::min(deadline, now + kConditionRecheck), false);
    }
}

void MainRunLoop::advanceVirtualClock(double seconds) { (void)advanceVirtualClockUntil(seconds, {}); }

bool MainRunLoop::advanceVirtualClockUntil(double seconds, const std::function<bool()>& done) {
    auto& s = state();
    const bool isMain = claimMainThread(s);
    assert(isMain && "the virtual clock is advanced from the main thread");
    const auto holds = [&done] { return done && done(); };
    if (!isMain) return holds();
    if (drainUntil(s, done)) return true;
    if (!Clock::isVirtual()) return holds();
    const double target = Clock::now() + std::max(0.0, seconds);
    for (;;) {
        std::optional<double> nextDue;
        {
            std::lock_guard lock(s.mutex);
            if (!s.timers.empty()) nextDue = s.timers.begin()->first.fireDate;
        }
        if (!nextDue || *nextDue > target + kDueTolerance) break;
        const double now = Clock::now();
        if (*nextDue > now) Clock::advance(*nextDue - now);
        if (drainUntil(s, done)) return true;
    }
    const double now = Clock::now();
    if (target > now) Clock::advance(target - now);
    return drainUntil(s, done) || holds();
}

// Settling's look at the loop, defined here where the loop's state is.
bool Settling::mainQueueHasDueWork() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return !s.queue.empty() ||
           (!s.timers.empty() && s.timers.begin()->first.fireDate <= Clock::now() + kDueTolerance);
}

std::optional<double> MainRunLoop::secondsUntilNextOneShotTimer() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    for (const auto& [key, timer] : s.timers) {
        if (!timer->repeats()) return std::max(0.0, key.fireDate - Clock::now());
    }
    return std::nullopt;
}

void MainRunLoop::reset() {
    auto& s = state();
    std::deque<Work> dropped;
    std::vector<std::shared_ptr<NSTimer>> timers;
    {
        std::lock_guard lock(s.mutex);
        dropped.swap(s.queue);
        for (auto& [key, timer] : s.timers) timers.push_back(timer);
        s.stopRequested = false;
    }
    for (auto& timer : timers) timer->invalidate();
    // Released outside the lock: a destructor may well queue new work.
    dropped.clear();
}

void MainRunLoop::addTimer(const std::shared_ptr<NSTimer>& timer) {
    if (!timer) return;
    auto& s = state();
    {
        std::lock_guard lock(s.mutex);
        s.timers.emplace(TimerKey{timer->fireDate().timeIntervalSince1970(), s.nextSequence++}, timer);
        ++s.timersAdded;
    }
    s.wake.notify_all();
}

void MainRunLoop::removeTimer(const NSTimer* timer) {
    auto& s = state();
    std::shared_ptr<NSTimer> removed;  // released after the lock
    std::lock_guard lock(s.mutex);
    for (auto it = s.timers.begin(); it != s.timers.end(); ++it) {
        if (it->second.get() == timer) {
            removed = std::move(it->second);
            s.timers.erase(it);
            break;
        }
    }
}

bool pumpMainQueueUntil(const std::function<bool()>& done, double timeoutSeconds) {
    return MainRunLoop::runUntil(done, timeoutSeconds);
}

}  // namespace platform
