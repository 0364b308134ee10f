#include "platform/dispatch/PendingWork.h"

#include <algorithm>
#include <atomic>

namespace platform {

namespace {
std::atomic<int> inFlight{0};
// Transfers in flight whose carrier waits for the user.
std::atomic<int> waitingForAnswer{0};
// Transfers the calling thread carries.
thread_local int carried = 0;
}  // namespace

void PendingWork::begin() { inFlight.fetch_add(1); }

void PendingWork::end() {
    // Never below zero, even if an end comes without its begin.
    int now = inFlight.load();
    while (now > 0 && !inFlight.compare_exchange_weak(now, now - 1)) {
    }
}

int PendingWork::count() { return std::max(0, inFlight.load() - waitingForAnswer.load()); }

PendingWork::Carrier::Carrier() { ++carried; }

PendingWork::Carrier::~Carrier() { --carried; }

PendingWork::AnswerWait::AnswerWait() {
    if (carried == 0) return;
    waiting_ = true;
    waitingForAnswer.fetch_add(1);
}

void PendingWork::AnswerWait::end() {
    if (waiting_.exchange(false)) waitingForAnswer.fetch_sub(1);
}

}  // namespace platform
