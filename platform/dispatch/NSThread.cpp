#include "platform/dispatch/NSThread.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/dispatch/BackgroundWork.h"
#include "platform/dispatch/MainRunLoop.h"
#include "platform/foundation/Clock.h"

namespace platform {
namespace {

// Sleeps longer than this are cut: a longer wait is a fault, and the
// conversion to the thread library's duration must not overflow.
constexpr double kLongestSleep = 1.0e7;

// How often a sleeper on the virtual clock checks that the clock is still virtual.
constexpr auto kVirtualRecheck = std::chrono::milliseconds(50);

struct SleepState {
    std::mutex mutex;
    std::condition_variable wake;
    uint64_t clockMoves = 0;

    SleepState() {
        Clock::addAdvanceListener([this] {
            {
                std::lock_guard lock(mutex);
                ++clockMoves;
            }
            wake.notify_all();
        });
    }
};

SleepState& sleepState() {
    static SleepState s;
    return s;
}

}  // namespace

bool NSThread::isMainThread() { return MainRunLoop::isMainThread(); }

void NSThread::sleepForTimeInterval(double seconds) {
    if (!(seconds > 0)) return;
    seconds = std::min(seconds, kLongestSleep);
    if (!Clock::isVirtual()) {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        return;
    }
    auto& s = sleepState();
    const double due = Clock::now() + seconds;
    // Until the clock is moved on, the sleeper has nothing due.
    const BackgroundWork::VirtualSleep sleeping(due);
    std::unique_lock lock(s.mutex);
    while (Clock::isVirtual() && Clock::now() < due) {
        const uint64_t moves = s.clockMoves;
        s.wake.wait_for(lock, kVirtualRecheck, [&] { return s.clockMoves != moves; });
    }
}

}  // namespace platform
