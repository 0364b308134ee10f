#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

using SystemSoundID = uint32_t;
// The vibration of the device, as a system sound.
inline constexpr SystemSoundID kSystemSoundID_Vibrate = 4095;

// System sounds. Nothing is played: each request is recorded, so the
// terminal and tests can tell which sounds the app asked for. Thread-safe.
void AudioServicesPlaySystemSound(SystemSoundID sound);
// A sound of the app's own from a resource file: the identifier names the
// file (its name without the extension), so that what was asked for can be
// told by name. The file is never read. Identifiers start at 0x10000.
SystemSoundID AudioServicesCreateSystemSoundID(const std::filesystem::path& file);
void AudioServicesDisposeSystemSoundID(SystemSoundID sound);

class AudioServicesRecorder {
public:
    // The sounds asked for since the last reset, oldest first.
    static std::vector<SystemSoundID> playedSounds();
    // The names of the app's own sounds asked for since the last reset (system sounds left out).
    static std::vector<std::string> playedSoundNames();
    static void reset();
};

}  // namespace platform
