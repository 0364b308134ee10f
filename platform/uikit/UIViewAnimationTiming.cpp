/*
 * Runs an animations block at once and decides when its completion is called. An open capture
 * keeps the completion, Immediate mode calls it before run returns, and otherwise it waits on the
 * main queue.
 */
#include "platform/uikit/UIViewAnimationTiming.h"

#include <algorithm>
#include <atomic>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/uikit/UIViewAnimationFrames.h"

namespace platform {

namespace {

std::atomic<UIViewAnimationTiming::Mode> currentMode{UIViewAnimationTiming::Mode::Immediate};
std::atomic<int> pending{0};
// Open captures, innermost last (main thread only, like the views).
std::vector<std::vector<std::function<void(bool)>>> captures;

}  // namespace

UIViewAnimationTiming::Mode UIViewAnimationTiming::mode() { return currentMode.load(); }

void UIViewAnimationTiming::setMode(Mode mode) { currentMode = mode; }

void UIViewAnimationTiming::run(double delay, double duration, const std::function<void()>& animations,
                                std::function<void(bool)> completion) {
    // On the clock, pictures show the animated values in flight.
    const bool followed = currentMode.load() == Mode::Clock && captures.empty();
    // The choice is made once, before the block runs, so begin and end stay paired even if the
    // block changes the mode or opens a capture.
    if (followed) UIViewAnimationFrames::begin(delay, duration);
    if (animations) animations();
    if (followed) UIViewAnimationFrames::end();
    if (!completion) return;
    // Tested before the mode, so a capture holds completions back in Immediate mode too.
    if (!captures.empty()) {
        captures.back().push_back(std::move(completion));
        return;
    }
    if (currentMode.load() == Mode::Immediate) {
        completion(true);
        return;
    }
    ++pending;
    // A delay of 0.2 and a duration of 0.3 wait 0.5; a negative value adds nothing.
    DispatchQueue::main()->after(std::max(0.0, delay) + std::max(0.0, duration),
                                 [completion = std::move(completion)] {
                                     // Lowered first, so a completion that reads
                                     // pendingCompletions doesn't count itself.
                                     --pending;
                                     completion(true);
                                 });
}

int UIViewAnimationTiming::pendingCompletions() { return pending.load(); }

void UIViewAnimationTiming::beginCapture() { captures.emplace_back(); }

std::vector<std::function<void(bool)>> UIViewAnimationTiming::endCapture() {
    // Without an open capture the result is empty; otherwise the innermost one's completions are
    // returned uncalled, in the order they were kept.
    if (captures.empty()) return {};
    auto kept = std::move(captures.back());
    captures.pop_back();
    return kept;
}

}  // namespace platform
