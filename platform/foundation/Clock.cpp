/*
 * Keeps one process-wide clock state behind a mutex and answers the time from the system clock or
 * from a stored virtual instant. Switching between the two leaves the listeners registered. Only
 * advance calls them, and only while the clock is virtual.
 */
#include "platform/foundation/Clock.h"

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>

namespace platform {
namespace {

struct ClockState {
    std::mutex mutex;
    bool isVirtual = false;
    double virtualNow = 0;
    // Counts up and is not reset, so a removed listener's token is not handed out again.
    int nextToken = 1;
    std::map<int, std::function<void()>> listeners;
};

ClockState& clockState() {
    static ClockState s;
    return s;
}

double realNow() {
    using namespace std::chrono;
    const auto micros = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    return static_cast<double>(micros) / 1e6;
}

}  // namespace

double Clock::now() {
    auto& s = clockState();
    std::lock_guard lock(s.mutex);
    return s.isVirtual ? s.virtualNow : realNow();
}

bool Clock::isVirtual() {
    auto& s = clockState();
    std::lock_guard lock(s.mutex);
    return s.isVirtual;
}

void Clock::useVirtual(double startSeconds) {
    auto& s = clockState();
    std::lock_guard lock(s.mutex);
    s.isVirtual = true;
    s.virtualNow = startSeconds;
}

void Clock::useReal() {
    auto& s = clockState();
    std::lock_guard lock(s.mutex);
    s.isVirtual = false;
}

void Clock::advance(double seconds) {
    auto& s = clockState();
    std::map<int, std::function<void()>> listeners;
    {
        std::lock_guard lock(s.mutex);
        if (!s.isVirtual) return;
        s.virtualNow += seconds;
        // Copied so that the listeners run without the mutex, which is not recursive: one that
        // calls now or removeAdvanceListener would otherwise deadlock. A listener removed during
        // the round is still called in it; one added waits for the next advance.
        listeners = s.listeners;
    }
    for (auto& [token, listener] : listeners) listener();
}

int Clock::addAdvanceListener(std::function<void()> listener) {
    auto& s = clockState();
    std::lock_guard lock(s.mutex);
    const int token = s.nextToken++;
    s.listeners.emplace(token, std::move(listener));
    return token;
}

void Clock::removeAdvanceListener(int token) {
    auto& s = clockState();
    std::lock_guard lock(s.mutex);
    s.listeners.erase(token);
}

}  // namespace platform
