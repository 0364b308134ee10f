#pragma once

#include <functional>
#include <vector>

namespace platform {

// When view animations call their completion. Headless views have no frames to
// show, so an animation applies its end state at once; its completion runs
// either at once (the default, what the terminal and most tests want) or on the
// main queue once delay + duration have passed on platform::Clock (tests that
// follow an animation over time on the virtual clock, whose pictures then show
// the values in flight: UIViewAnimationFrames).
class UIViewAnimationTiming {
public:
    enum class Mode { Immediate, Clock };

    static Mode mode();
    static void setMode(Mode mode);
    // Runs the animations block now and the completion by the current mode.
    static void run(double delay, double duration, const std::function<void()>& animations,
                    std::function<void(bool)> completion);
    // Completions scheduled on the clock that have not run yet.
    static int pendingCompletions();

    // While a capture is open, completions are kept instead of run: an
    // interactive transition holds its animator's completions until the user
    // finishes or cancels it. Captures nest; endCapture answers the kept ones.
    static void beginCapture();
    static std::vector<std::function<void(bool)>> endCapture();
};

}  // namespace platform
