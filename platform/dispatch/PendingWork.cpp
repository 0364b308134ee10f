#include "platform/dispatch/PendingWork.h"

#include <atomic>

namespace platform {

namespace {
std::atomic<int> inFlight{0};
}  // namespace

void PendingWork::begin() { inFlight.fetch_add(1); }

void PendingWork::end() {
    // Never below zero, even if an end comes without its begin.
    int now = inFlight.load();
    while (now > 0 && !inFlight.compare_exchange_weak(now, now - 1)) {
    }
}

int PendingWork::count() { return inFlight.load(); }

}  // namespace platform
