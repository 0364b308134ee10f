#pragma once

#include <cstdint>
#include <vector>

namespace platform {

using SystemSoundID = uint32_t;
// The vibration of the device, as a system sound.
inline constexpr SystemSoundID kSystemSoundID_Vibrate = 4095;

// System sounds. Nothing is played: each request is recorded, so the
// terminal and tests can tell which sounds the app asked for. Thread-safe.
void AudioServicesPlaySystemSound(SystemSoundID sound);

class AudioServicesRecorder {
public:
    // The sounds asked for since the last reset, oldest first.
    static std::vector<SystemSoundID> playedSounds();
    static void reset();
};

}  // namespace platform
