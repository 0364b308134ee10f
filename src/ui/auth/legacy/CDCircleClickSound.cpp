/*
 * Starts the click unless one is sounding: play() claims an atomic flag, and a delayed main-queue
 * block frees it after kDuration.
 */
#include "ui/auth/legacy/CDCircleClickSound.h"

#include <atomic>

#include "platform/dispatch/DispatchQueue.h"

namespace kestrin {

namespace {

std::atomic<bool> playing{false};
// Each click's completion clears the flag only for its own click.
std::atomic<unsigned> generation{0};

}  // namespace

bool CDCircleClickSound::play() {
    bool expected = false;
    if (!playing.compare_exchange_strong(expected, true)) return false;
    const unsigned mine = ++generation;
    platform::AudioServicesPlaySystemSound(kSoundID);
    platform::DispatchQueue::main()->after(kDuration, [mine] {
        if (generation == mine) playing = false;
    });
    return true;
}

bool CDCircleClickSound::isPlaying() { return playing; }

void CDCircleClickSound::reset() {
    // The count moves on so that a pending block of the forgotten click cannot clear a later
    // click's flag.
    ++generation;
    playing = false;
}

}  // namespace kestrin
