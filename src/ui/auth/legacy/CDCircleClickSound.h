#pragma once

#include "platform/media/AudioServices.h"

namespace kestrin {

// The rotary wheel's click ("wheel_click.aiff" of the bundle, as a system
// sound). A click starts only when none is playing; one flag serves every
// wheel and is cleared when the click has finished. Main thread.
class CDCircleClickSound {
public:
    static constexpr platform::SystemSoundID kSoundID = 0x57434C4B;  // the bundle's click, registered once
    static constexpr double kDuration = 0.03;

    // Plays the click unless one is playing; answers whether it started.
    static bool play();
    static bool isPlaying();
    // Forgets a playing click (tests).
    static void reset();
};

}  // namespace kestrin
